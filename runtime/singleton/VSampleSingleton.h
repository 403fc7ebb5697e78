#pragma once

#include "runtime/singleton/ISingleton.h"

namespace vorn::runtime {

// A lazy instance of T made with its public parameterless constructor; the init hook is never
// called. Creation is once even under racing first use; the instance lives until the process
// ends (never destroyed, so late users at exit still find it).
template <class T>
class VSampleSingleton : public ISingleton {
public:
    static T& Instance() {
        static T* _instance = new T();
        return *_instance;
    }

    void OnSingletonInit() override {}

protected:
    VSampleSingleton() = default;
};

}  // namespace vorn::runtime

#pragma once

namespace vorn::runtime {

// A lazy instance of T made with its public parameterless constructor, no init hook. Creation
// is once even under racing first use; the instance lives until the process ends (never
// destroyed, so late users at exit still find it).
template <class T>
class VSampleSingleton {
public:
    static T& Instance() {
        static T* _instance = new T();
        return *_instance;
    }

protected:
    VSampleSingleton() = default;
};

}  // namespace vorn::runtime

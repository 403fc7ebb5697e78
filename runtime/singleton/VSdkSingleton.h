#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "runtime/singleton/ISingleton.h"
#include "runtime/singleton/SingletonSlot.h"

namespace vorn::runtime {

// The SDK facade's singleton base: created as VLockSingleton creates (T's non-public
// parameterless constructor, the base befriended), with its own lock, a version and the
// concrete class's namespace and simple name.
template <class T>
class VSdkSingleton : public ISingleton {
public:
    static std::shared_ptr<T> Instance() {
        static_assert(!std::is_default_constructible_v<T>,
                      "Non-Public Constructor() not found! in ");
        static_assert(
            requires { new T(); }, "Non-Public Constructor() not found! in ");
        return mInstance.Get([] { return std::shared_ptr<T>(new T()); },
                             [](T& t) { static_cast<ISingleton&>(t).OnSingletonInit(); });
    }

    virtual void OnGUI() = 0;
    virtual void OnDestroy() = 0;
    // Runs OnDestroy, then forgets the instance.
    virtual void Dispose() {
        OnDestroy();
        mInstance.Forget(static_cast<const T*>(this));
    }
    void OnSingletonInit() override {}
    virtual std::string SetVersion() = 0;

    std::string Version() { return SetVersion(); }
    const std::string& SelfNamespace() const { return selfNamespace_; }
    const std::string& SelfName() const { return selfName_; }

protected:
    VSdkSingleton() {
        std::string full = SingletonTypeName(typeid(T).name());
        auto sep = full.rfind("::");
        selfNamespace_ = sep == std::string::npos ? "" : full.substr(0, sep);
        selfName_ = sep == std::string::npos ? full : full.substr(sep + 2);
    }

private:
    std::string selfNamespace_;
    std::string selfName_;
    static inline SingletonSlot<T> mInstance;
};

}  // namespace vorn::runtime

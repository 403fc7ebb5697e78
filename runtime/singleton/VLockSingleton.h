#pragma once

#include <atomic>
#include <memory>
#include <type_traits>

#include "runtime/singleton/ISingleton.h"
#include "runtime/singleton/SingletonSlot.h"

namespace vorn::runtime {

// One process-wide instance of T, created lazily under T's own lock through T's non-public
// parameterless constructor. T declares that constructor private or protected and befriends
// the base:
//
//   class VCEventCenter : public VLockSingleton<VCEventCenter> {
//       friend class VLockSingleton<VCEventCenter>;
//       VCEventCenter() = default;
//   };
//
// A T with a public parameterless constructor, or none the base can reach, does not compile
// ("Non-Public Constructor() not found! in " and T's name in the instantiation note).
template <class T>
class VLockSingleton : public ISingleton {
public:
    // Any thread. OnSingletonInit runs once per instance, inside the lock; a hook that reads
    // its own Instance fails with std::logic_error. A failing hook leaves no instance.
    static std::shared_ptr<T> Instance() {
        static_assert(!std::is_default_constructible_v<T>,
                      "Non-Public Constructor() not found! in ");
        static_assert(
            requires { new T(); }, "Non-Public Constructor() not found! in ");
        return mInstance.Get([] { return std::shared_ptr<T>(new T()); },
                             [](T& t) { static_cast<ISingleton&>(t).OnSingletonInit(); });
    }

    // Runs OnSingletonDestroy (outside the lock: it may stop threads that read Instance), then
    // forgets the instance so that the next Instance makes a new one.
    virtual void Dispose() {
        OnSingletonDestroy();
        mInstance.Forget(static_cast<const T*>(this));
    }

    void OnSingletonInit() override {}
    // An explicit start step that derived services call themselves.
    virtual void OnStart() {}
    virtual void OnSingletonDestroy() {}

    // A mode flag per concrete type; the base does not read it.
    static bool IsUnitTestMode() { return s_isUnitTestMode.load(); }
    static void IsUnitTestMode(bool on) { s_isUnitTestMode = on; }

protected:
    VLockSingleton() = default;

private:
    static inline SingletonSlot<T> mInstance;
    static inline std::atomic<bool> s_isUnitTestMode{false};
};

}  // namespace vorn::runtime

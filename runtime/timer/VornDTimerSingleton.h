#pragma once

#include <memory>
#include <mutex>

namespace vorn::runtime {

// The timer service's lazy singleton: made on first access with T's parameterless
// constructor (which makes a scene object, so the first access belongs to the main thread);
// Release forgets it so the next access makes a new one. The reference is guarded by a lock
// so that other threads may read it while the main thread replaces it.
template <class T>
class VornDTimerSingleton {
public:
    static std::shared_ptr<T> Instance() {
        std::lock_guard lock(s_mutex);
        if (!_instance) _instance = std::shared_ptr<T>(new T());
        return _instance;
    }
    // The instance if there is one; never creates.
    static std::shared_ptr<T> Existing() {
        std::lock_guard lock(s_mutex);
        return _instance;
    }
    static void Release() {
        std::shared_ptr<T> gone;  // destroyed outside the lock
        std::lock_guard lock(s_mutex);
        gone.swap(_instance);
    }

protected:
    VornDTimerSingleton() = default;

private:
    static inline std::recursive_mutex s_mutex;
    static inline std::shared_ptr<T> _instance;
};

}  // namespace vorn::runtime

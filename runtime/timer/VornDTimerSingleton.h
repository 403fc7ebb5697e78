#pragma once

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// The timer service's lazy singleton: made on first access with T's parameterless
// constructor (which makes a scene object, so the first access belongs to the main thread: off
// it, with no service yet, Instance answers null with a console error and makes nothing);
// Release forgets it so the next access makes a new one. The reference is guarded by a lock
// so that other threads may read it while the main thread replaces it.
template <class T>
class VornDTimerSingleton {
public:
    static std::shared_ptr<T> Instance() {
        vorn::RecursiveMutexLock lock(s_mutex);
        if (_instance) return _instance;
        if (engine::Engine::Current() && !engine::Engine::IsMainThread()) {
            engine::Debug::LogError(
                "VornDTimerSingleton.Instance: the first access must be on the main thread; no "
                "service is made");
            return nullptr;
        }
        _instance = std::shared_ptr<T>(new T());
        return _instance;
    }
    // The instance if there is one; never creates.
    static std::shared_ptr<T> Existing() {
        vorn::RecursiveMutexLock lock(s_mutex);
        return _instance;
    }
    static void Release() {
        std::shared_ptr<T> gone;  // destroyed outside the lock
        vorn::RecursiveMutexLock lock(s_mutex);
        gone.swap(_instance);
    }

protected:
    VornDTimerSingleton() = default;

private:
    // Re-entrant: T's constructor adds components whose hooks may come back to Existing().
    static inline vorn::RecursiveMutex s_mutex;
    static inline std::shared_ptr<T> _instance GUARDED_BY(s_mutex);
};

}  // namespace vorn::runtime

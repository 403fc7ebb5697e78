/*
 * Holds the process-wide crash-report implementation behind static methods. Create builds and
 * initialises an implementation of the chosen type, then publishes it under the lock; from then on
 * the static operations reach it through adapter().
 */
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/ThreadSafety.h"
#include "platform/crash/IBuglyAdapter.h"

namespace vorn::platform {

// The crash-report facade: forwards to the one implementation once Create has made it.
// Any thread; the implementation pointer sits behind a lock.
class BuglyAdapter {
public:
    // T needs a default constructor and must derive from IBuglyAdapter. Init runs outside the
    // lock, so other threads are not held up by it, and their calls are dropped until the pointer
    // is stored.
    template <class T>
    static void Create() {
        {
            vorn::MutexLock lock(mutex_);
            if (_adapter) return;
        }
        auto impl = std::make_shared<T>();
        impl->Init(engine::Application::version(), std::nullopt,
                   engine::DeviceInfo::deviceUniqueIdentifier(), engine::DeviceInfo::deviceModel(),
                   engine::Application::identifier());
        vorn::MutexLock lock(mutex_);
        // Checked a second time because two threads can both pass the first check and build an
        // implementation. The first to get here wins, and the other's object is released.
        if (!_adapter) _adapter = std::move(impl);
    }

    static void SetUserSceneTag(int tagId);
    static void PutUserData(const std::string& key, const std::string& value);
    static void SetIsDevelopmentDevice(bool isDevelopmentDevice);
    static void SetUserId(const std::string& userId);
    static void PostCatchedException(std::exception_ptr exception);
    static void SetLogCache(int byteSize);
    static void LogVerbose(const std::string& tag, const std::string& log);
    static void LogDebug(const std::string& tag, const std::string& log);
    static void LogInfo(const std::string& tag, const std::string& log);
    static void LogWarning(const std::string& tag, const std::string& log);
    static void LogError(const std::string& tag, const std::string& log);

    static std::shared_ptr<IBuglyAdapter> adapter();
    static void ResetForTests();

private:
    static vorn::Mutex mutex_;
    static std::shared_ptr<IBuglyAdapter> _adapter GUARDED_BY(mutex_);
};

}  // namespace vorn::platform

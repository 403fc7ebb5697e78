#pragma once

#include <atomic>
#include <optional>

#include "engine/java/JavaBridge.h"
#include "platform/crash/IBuglyAdapter.h"

namespace vorn::platform {

// The crash-report SDK reached through the Java bridge. Nothing is sent before a successful
// Init or for empty arguments, and every failure of the Java side is swallowed: crash
// reporting never stops the client. The Java handles are written once by Init (main thread)
// before the flag that lets other threads use them.
class AndroidBuglyImpl final : public IBuglyAdapter {
public:
    static constexpr const char* kCrashReport = "com.tencent.bugly.crashreport.CrashReport";
    static constexpr const char* kBuglyLog = "com.tencent.bugly.crashreport.BuglyLog";

    void Init(const std::string& appVersion, const std::optional<std::string>& channel,
              const std::string& deviceId, const std::string& deviceModel,
              const std::string& packageName) override;
    void SetUserSceneTag(int tagId) override;
    void PutUserData(const std::string& key, const std::string& value) override;
    void SetIsDevelopmentDevice(bool isDevelopmentDevice) override;
    void SetUserId(const std::string& userId) override;
    void PostCatchedException(std::exception_ptr exception) override;
    void SetLogCache(int byteSize) override;
    void LogVerbose(const std::string& tag, const std::string& log) override;
    void LogDebug(const std::string& tag, const std::string& log) override;
    void LogInfo(const std::string& tag, const std::string& log) override;
    void LogWarning(const std::string& tag, const std::string& log) override;
    void LogError(const std::string& tag, const std::string& log) override;

    bool isInitialized() const { return _isInitialized; }

private:
    void Log(const char* method, const std::string& tag, const std::string& log);
    template <class F>
    void Guarded(F&& f);

    std::optional<engine::java::JavaClassRef> _crashReportClass;
    engine::java::JavaObjectRef _context;
    std::atomic<bool> _isInitialized{false};
    std::optional<engine::java::JavaClassRef> _buglyLogClass;
};

}  // namespace vorn::platform

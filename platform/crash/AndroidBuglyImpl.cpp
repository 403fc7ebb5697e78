/*
 * Turns crash-report calls into static calls on two Java classes, one for identity values, tags
 * and exceptions, the other for log lines. Init looks up both classes and the current activity,
 * hands over the identity values and then starts the SDK. The other operations check their
 * arguments where needed and run through Guarded, which tests the flag that Init sets last. The
 * five log levels share Log and differ only in the Java method name they pass.
 */
#include "platform/crash/AndroidBuglyImpl.h"

#include "engine/core/Debug.h"
#include "platform/crash/CrashReportSettings.h"

namespace vorn::platform {

using engine::java::JavaClassRef;
using engine::java::JavaObjectRef;
using engine::java::JavaVM;

// The flag is tested before f runs because the callers' lambdas dereference the optional class
// handles, which are empty until Init has filled them.
template <class F>
void AndroidBuglyImpl::Guarded(F&& f) {
    if (!_isInitialized) return;
    try {
        f();
    } catch (...) {
        // Dropped on purpose: the crash reporter must never disturb the game.
    }
}

void AndroidBuglyImpl::Init(const std::string& appVersion,
                            const std::optional<std::string>& channel, const std::string& deviceId,
                            const std::string& deviceModel, const std::string& packageName) {
    // A call after a success does nothing. A call after a failure starts again from the first
    // step, and emplace then replaces any handle the earlier try left behind.
    if (_isInitialized) return;
    try {
        {
            JavaClassRef player(JavaVM::kPlayerClass);  // released at the end of the step
            _context = player.GetStatic<JavaObjectRef>(JavaVM::kCurrentActivity);
        }
        _crashReportClass.emplace(kCrashReport);
        _buglyLogClass.emplace(kBuglyLog);
        auto& report = *_crashReportClass;
        auto set = [&](const char* method, const std::string& value) {
            // Empty values skip their setter, so an absent channel, turned into an empty text
            // below, makes no Java call.
            if (!value.empty()) report.CallStatic(method, _context, value);
        };
        set("setDeviceId", deviceId);
        set("setDeviceModel", deviceModel);
        set("setAppVersion", appVersion);
        set("setAppChannel", channel.value_or(""));
        set("setAppPackage", packageName);
        // Comes after the setters, so the SDK already holds the identity values when it starts.
        report.CallStatic("initCrashReport", _context, CrashReportSettings::AppId(), false);
        _isInitialized = true;
    } catch (...) {
        // Stays uninitialised; every later operation does nothing.
    }
}

void AndroidBuglyImpl::SetUserSceneTag(int tagId) {
    // Only positive tags go through: 0 and -1 return here, 1 reaches the SDK.
    if (tagId <= 0) return;
    Guarded([&] { _crashReportClass->CallStatic("setUserSceneTag", _context, tagId); });
}

void AndroidBuglyImpl::PutUserData(const std::string& key, const std::string& value) {
    if (key.empty() || value.empty()) return;
    Guarded([&] { _crashReportClass->CallStatic("putUserData", _context, key, value); });
}

void AndroidBuglyImpl::SetIsDevelopmentDevice(bool isDevelopmentDevice) {
    Guarded([&] {
        _crashReportClass->CallStatic("setIsDevelopmentDevice", _context, isDevelopmentDevice);
    });
}

void AndroidBuglyImpl::SetUserId(const std::string& userId) {
    if (userId.empty()) return;
    Guarded([&] { _crashReportClass->CallStatic("setUserId", _context, userId); });
}

void AndroidBuglyImpl::PostCatchedException(std::exception_ptr exception) {
    if (!exception) return;
    Guarded([&] {
        // The Java side takes a throwable: the failure's kind and message travel in one.
        auto throwable = JavaVM::NewThrowable(engine::Debug::Describe(exception));
        _crashReportClass->CallStatic("postCatchedException", JavaObjectRef(throwable));
    });
}

void AndroidBuglyImpl::SetLogCache(int byteSize) {
    Guarded([&] { _buglyLogClass->CallStatic("setCache", byteSize); });
}

// The method is the Java method's name, a single letter for the level, so a warning arrives as
// "w". A line with an empty tag or empty text is dropped.
void AndroidBuglyImpl::Log(const char* method, const std::string& tag, const std::string& log) {
    if (tag.empty() || log.empty()) return;
    Guarded([&] { _buglyLogClass->CallStatic(method, tag, log); });
}

void AndroidBuglyImpl::LogVerbose(const std::string& tag, const std::string& log) {
    Log("v", tag, log);
}
void AndroidBuglyImpl::LogDebug(const std::string& tag, const std::string& log) {
    Log("d", tag, log);
}
void AndroidBuglyImpl::LogInfo(const std::string& tag, const std::string& log) {
    Log("i", tag, log);
}
void AndroidBuglyImpl::LogWarning(const std::string& tag, const std::string& log) {
    Log("w", tag, log);
}
void AndroidBuglyImpl::LogError(const std::string& tag, const std::string& log) {
    Log("e", tag, log);
}

}  // namespace vorn::platform

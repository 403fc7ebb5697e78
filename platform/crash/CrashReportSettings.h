#pragma once

#include <string>

namespace vorn::platform {

// The crash-report application id: a build setting (CMake VORN_CRASH_REPORT_APP_ID, default
// "7b31d94f02") that a start-up may replace before the binding starts. Any thread.
class CrashReportSettings {
public:
    static std::string AppId();
    static void SetAppId(const std::string& appId);
    // Back to the build's value.
    static void Reset();
};

}  // namespace vorn::platform

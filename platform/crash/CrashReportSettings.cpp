#include "platform/crash/CrashReportSettings.h"

#include <mutex>

#ifndef VORN_CRASH_REPORT_APP_ID
#define VORN_CRASH_REPORT_APP_ID "7b31d94f02"
#endif

namespace vorn::platform {
namespace {
std::mutex g_mutex;  // guards g_appId
std::string g_appId = VORN_CRASH_REPORT_APP_ID;
}  // namespace

std::string CrashReportSettings::AppId() {
    std::lock_guard lock(g_mutex);
    return g_appId;
}

void CrashReportSettings::SetAppId(const std::string& appId) {
    std::lock_guard lock(g_mutex);
    g_appId = appId;
}

void CrashReportSettings::Reset() {
    SetAppId(VORN_CRASH_REPORT_APP_ID);
}

}  // namespace vorn::platform

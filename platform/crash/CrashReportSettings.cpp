/*
 * Keeps the application id in one locked string that starts with the build's value.
 * AndroidBuglyImpl::Init reads it when starting the SDK, so a later SetAppId does not change a
 * running reporter.
 */
#include "platform/crash/CrashReportSettings.h"

#include "engine/core/ThreadSafety.h"

#ifndef VORN_CRASH_REPORT_APP_ID
#define VORN_CRASH_REPORT_APP_ID "7b31d94f02"
#endif

namespace vorn::platform {
namespace {
vorn::Mutex g_mutex;
std::string g_appId GUARDED_BY(g_mutex) = VORN_CRASH_REPORT_APP_ID;
}  // namespace

std::string CrashReportSettings::AppId() {
    vorn::MutexLock lock(g_mutex);
    return g_appId;
}

void CrashReportSettings::SetAppId(const std::string& appId) {
    vorn::MutexLock lock(g_mutex);
    g_appId = appId;
}

void CrashReportSettings::Reset() {
    SetAppId(VORN_CRASH_REPORT_APP_ID);
}

}  // namespace vorn::platform

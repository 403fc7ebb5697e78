/*
 * Keeps one optional settings value for the whole process; Set replaces it whole and Current
 * copies it under the same mutex, so no reader sees a half-written value.
 */
#include "tools/demogame/LoginChatSettings.h"

#include <utility>

#include "engine/core/ThreadSafety.h"

namespace vorn::tools {
namespace {

Mutex settingsMutex;
std::optional<LoginChatSettings> settings GUARDED_BY(settingsMutex);

}  // namespace

void LoginChatSettings::Set(std::optional<LoginChatSettings> next) {
    MutexLock lock(settingsMutex);
    settings = std::move(next);
}

std::optional<LoginChatSettings> LoginChatSettings::Current() {
    MutexLock lock(settingsMutex);
    return settings;
}

}  // namespace vorn::tools

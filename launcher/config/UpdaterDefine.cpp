/*
 * Keeps the update settings in one process-wide Settings object that the accessors reach through
 * Current. Getters read it at the moment of the call and ConfigUrls assembles its URLs then, so a
 * changed setting shows at the next call while URLs already handed out stay as they were.
 */
#include "launcher/config/UpdaterDefine.h"

#include "engine/core/MainThreadCheck.h"

#ifndef VORN_CONFIG_PRIMARY_HOST
#define VORN_CONFIG_PRIMARY_HOST "config-cdn.vorn.example"
#endif
#ifndef VORN_CONFIG_BACKUP_HOST
#define VORN_CONFIG_BACKUP_HOST "config.vorn.example"
#endif

#ifndef VORN_STORE_WEB_URL
#define VORN_STORE_WEB_URL "https://store.vorn.example/apps/details?id="
#endif

namespace vorn::launcher {
namespace {

// Main thread only.
struct Settings {
    std::string primary, backup;
    double timeoutSeconds = 10;
    std::string storeWebUrl = VORN_STORE_WEB_URL;
};
Settings& Current() {
    static Settings settings;
    return settings;
}

}  // namespace

std::array<std::string, 2> UpdaterDefine::ConfigUrls() {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::ConfigUrls");
    const auto& s = Current();
    const std::string primary =
        s.primary.empty() ? std::string("https://") + VORN_CONFIG_PRIMARY_HOST : s.primary;
    const std::string backup =
        s.backup.empty() ? std::string("https://") + VORN_CONFIG_BACKUP_HOST : s.backup;
    return {primary + ConfigPath, backup + ConfigPath};
}

void UpdaterDefine::SetConfigHosts(const std::string& primaryBase, const std::string& backupBase) {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::SetConfigHosts");
    Current().primary = primaryBase;
    Current().backup = backupBase;
}

double UpdaterDefine::ConfigTimeoutSeconds() {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::ConfigTimeoutSeconds");
    return Current().timeoutSeconds;
}

void UpdaterDefine::SetConfigTimeoutSeconds(double seconds) {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::SetConfigTimeoutSeconds");
    Current().timeoutSeconds = seconds;
}

std::string UpdaterDefine::StoreWebUrl() {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::StoreWebUrl");
    return Current().storeWebUrl;
}

void UpdaterDefine::SetStoreWebUrl(const std::string& url) {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::SetStoreWebUrl");
    Current().storeWebUrl = url;
}

void UpdaterDefine::Reset() {
    VORN_MAIN_THREAD_ONLY("UpdaterDefine::Reset");
    // A fresh Settings brings back the default initialisers, so a field added there with one is
    // reset without a change here.
    Current() = Settings{};
}

}  // namespace vorn::launcher

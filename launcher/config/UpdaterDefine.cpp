#include "launcher/config/UpdaterDefine.h"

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
    const auto& s = Current();
    const std::string primary =
        s.primary.empty() ? std::string("https://") + VORN_CONFIG_PRIMARY_HOST : s.primary;
    const std::string backup =
        s.backup.empty() ? std::string("https://") + VORN_CONFIG_BACKUP_HOST : s.backup;
    return {primary + ConfigPath, backup + ConfigPath};
}

void UpdaterDefine::SetConfigHosts(const std::string& primaryBase, const std::string& backupBase) {
    Current().primary = primaryBase;
    Current().backup = backupBase;
}

double UpdaterDefine::ConfigTimeoutSeconds() {
    return Current().timeoutSeconds;
}

void UpdaterDefine::SetConfigTimeoutSeconds(double seconds) {
    Current().timeoutSeconds = seconds;
}

std::string UpdaterDefine::StoreWebUrl() {
    return Current().storeWebUrl;
}

void UpdaterDefine::SetStoreWebUrl(const std::string& url) {
    Current().storeWebUrl = url;
}

void UpdaterDefine::Reset() {
    Current() = Settings{};
}

}  // namespace vorn::launcher

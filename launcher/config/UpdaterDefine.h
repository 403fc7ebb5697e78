#pragma once

#include <array>
#include <string>

namespace vorn::launcher {

// Built-in values of the update: the two configuration URLs, "https" on the primary host (a
// content delivery network) and on the backup host, with one fixed path. The hosts are
// build settings (VORN_CONFIG_PRIMARY_HOST, VORN_CONFIG_BACKUP_HOST) that a run may replace
// (tests point them at a local content host). The fetch's own time-out is a setting too.
// Main thread.
class UpdaterDefine {
public:
    static constexpr const char* ConfigPath =
        "/prod/kelvo-Android-usdk-cn-production-external-production.json";

    // Index 0: the primary configuration URL; index 1: the backup one.
    static std::array<std::string, 2> ConfigUrls();
    // Bases with their scheme ("https://host" or "http://127.0.0.1:port"); empty: built-in.
    static void SetConfigHosts(const std::string& primaryBase, const std::string& backupBase);

    // Seconds one configuration request may take before the next host is tried.
    static double ConfigTimeoutSeconds();
    static void SetConfigTimeoutSeconds(double seconds);

    // The store's web page for the app, opened when the store's own link cannot be: this text
    // followed by the app's identifier. A build setting (VORN_STORE_WEB_URL) a run may replace.
    static std::string StoreWebUrl();
    static void SetStoreWebUrl(const std::string& url);

    // Back to the built-in values.
    static void Reset();
};

}  // namespace vorn::launcher

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ResourceDownloaderOperation.h"
#include "engine/assets/ResourcePackage.h"
#include "engine/core/Result.h"

namespace vorn::engine::assets {

// The asset-package system: packages by name, the settings of its downloads, and the factory
// that makes its resource downloaders (a platform may put its own download service in place
// of the built-in downloader). Main thread.
class AssetPackages {
public:
    struct Settings {
        // A transfer slower than this over the window is stalled and tried again.
        double stallWindowSeconds = 15;
        int64_t stallMinBytesPerSecond = 1024;
        // Pause before a failed file is tried again, on the engine's clock.
        double retryDelaySeconds = 1;
    };
    using DownloaderFactory = std::function<std::shared_ptr<ResourceDownloaderOperation>(
        const std::string& packageName, std::vector<BundleInfo> downloadList,
        int downloadingMaxNumber, int failedTryAgain, int timeout)>;

    // Puts the system's driver on the current engine (again after a new engine was made).
    static void Initialize();
    // Removes every package, forgets running operations and the factory (a new run).
    static void Destroy();

    // An error for a name in use or one that is not a safe name.
    static Result<std::shared_ptr<ResourcePackage>> CreatePackage(const std::string& name);
    // Throws for an unknown name.
    static std::shared_ptr<ResourcePackage> GetPackage(const std::string& name);
    static std::shared_ptr<ResourcePackage> TryGetPackage(const std::string& name);
    static bool ContainsPackage(const std::string& name);
    static bool RemovePackage(const std::string& name);

    // Null: the built-in downloader.
    static void SetDownloaderFactory(DownloaderFactory factory);
    static const DownloaderFactory& downloaderFactory();

    static const Settings& settings();
    static void SetSettings(Settings settings);
};

}  // namespace vorn::engine::assets

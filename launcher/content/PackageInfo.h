#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/ResourceDownloaderOperation.h"
#include "engine/assets/ResourcePackage.h"
#include "engine/core/Task.h"
#include "launcher/content/PackageType.h"

namespace vorn::launcher {

// One content package as the package manager keeps it: its base URLs on the main and the
// fallback host, its type, and the asset-package system's package once initialised. Every
// network step (version, manifest, download) retries each second without limit. Main
// thread; its steps hold the record, so it outlives them.
class PackageInfo : public std::enable_shared_from_this<PackageInfo> {
public:
    using ErrorCallback = engine::assets::ResourceDownloaderOperation::ErrorCallback;

    PackageInfo(std::string name, std::string mainUrl, std::string fallbackUrl, PackageType type);

    const std::string& Name() const { return name_; }
    const std::string& MainUrl() const { return mainUrl_; }
    void SetMainUrl(std::string url) { mainUrl_ = std::move(url); }
    const std::string& FallbackUrl() const { return fallbackUrl_; }
    void SetFallbackUrl(std::string url) { fallbackUrl_ = std::move(url); }
    PackageType Type() const { return type_; }
    void SetType(PackageType type) { type_ = type; }
    const std::shared_ptr<engine::assets::ResourcePackage>& ResourcePackage() const {
        return package_;
    }
    // Initialised, and its package still known to the asset-package system (one removed since
    // is made again by the next Initialize).
    bool IsInitialized() const;
    // No URLs: the package is built into the app; its version is the shipped one and nothing
    // is ever due for it.
    bool IsBuiltIn() const { return mainUrl_.empty() && fallbackUrl_.empty(); }
    // False until a version check ran; then whether it could read the local version.
    bool IsPackageVersionValid() const { return versionValid_; }
    int64_t TotalDownloadBytes() const {
        return downloader_ ? downloader_->TotalDownloadBytes() : 0;
    }
    int64_t CurrentDownloadBytes() const {
        return downloader_ ? downloader_->CurrentDownloadBytes() : 0;
    }
    const std::shared_ptr<engine::assets::ResourceDownloaderOperation>& downloader() const {
        return downloader_;
    }

    // Handed to the downloader made by PrepareDownloader.
    ErrorCallback DownloadErrorCallback;

    engine::Task<bool> Initialize();
    engine::Task<bool> CheckVersion();
    engine::Task<bool> CheckManifest();
    void PrepareDownloader();
    engine::Task<bool> CanUpdate();
    engine::Task<bool> Download();

private:
    using Self = std::shared_ptr<PackageInfo>;
    static engine::Coroutine InitializeSteps(Self self, engine::Task<bool> result);
    static engine::Coroutine CheckVersionSteps(Self self, engine::Task<bool> result);
    static engine::Coroutine CheckManifestSteps(Self self, engine::Task<bool> result);
    static engine::Coroutine CanUpdateSteps(Self self, engine::Task<bool> result);
    static engine::Coroutine DownloadSteps(Self self, engine::Task<bool> result);

    std::string name_;
    std::string mainUrl_;
    std::string fallbackUrl_;
    PackageType type_;
    std::shared_ptr<engine::assets::ResourcePackage> package_;
    bool initialized_ = false;
    bool versionValid_ = false;
    std::shared_ptr<engine::assets::ResourceDownloaderOperation> downloader_;
    std::shared_ptr<engine::assets::RequestPackageVersionOperation> versionOperation_;
    std::shared_ptr<engine::assets::UpdatePackageManifestOperation> manifestOperation_;
};

}  // namespace vorn::launcher

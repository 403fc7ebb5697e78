#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/assets/AssetOperation.h"
#include "engine/assets/BuiltinFileSystem.h"
#include "engine/assets/CacheFileSystem.h"
#include "engine/assets/PackageManifest.h"
#include "engine/assets/ResourceDownloaderOperation.h"
#include "engine/core/Engine.h"

namespace vorn::engine::assets {

// Host mode: files shipped with the app, and a cache filled from the content hosts.
struct HostPlayModeParameters {
    BuiltinFileSystemParameters builtinFileSystemParameters;
    CacheFileSystemParameters cacheFileSystemParameters;
};

class ResourcePackage;

namespace detail {
struct CacheVerification;
struct TextFetch;
}  // namespace detail

class InitializationOperation : public AssetOperation {
public:
    explicit InitializationOperation(std::shared_ptr<ResourcePackage> package)
        : package_(std::move(package)) {}

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::shared_ptr<ResourcePackage> package_;
    std::shared_ptr<detail::CacheVerification> work_;
};

class RequestPackageVersionOperation : public AssetOperation {
public:
    RequestPackageVersionOperation(std::shared_ptr<ResourcePackage> package, bool appendTimeTicks,
                                   int timeout)
        : package_(std::move(package)), appendTimeTicks_(appendTimeTicks), timeout_(timeout) {}
    // The newest version the host names, once succeeded.
    const std::string& PackageVersion() const { return version_; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;

private:
    std::shared_ptr<ResourcePackage> package_;
    bool appendTimeTicks_;
    int timeout_;
    std::shared_ptr<detail::TextFetch> fetch_;
    std::string version_;
};

class UpdatePackageManifestOperation : public AssetOperation {
public:
    UpdatePackageManifestOperation(std::shared_ptr<ResourcePackage> package, std::string version,
                                   int timeout)
        : package_(std::move(package)), version_(std::move(version)), timeout_(timeout) {}

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override;

private:
    void Activate(PackageManifest manifest, bool save);
    std::shared_ptr<ResourcePackage> package_;
    std::string version_;
    int timeout_;
    std::shared_ptr<detail::TextFetch> fetch_;
    std::shared_ptr<detail::CacheVerification> verifying_;
    std::optional<PackageManifest> pending_;
};

// Loads a scene kept in the package: the scene file's text names the scene (as registered
// with the engine); an empty file names the scene by its location.
class SceneLoadOperation : public AssetOperation {
public:
    SceneLoadOperation(std::shared_ptr<ResourcePackage> package, std::string location,
                       SceneLoadKind mode)
        : package_(std::move(package)), location_(std::move(location)), mode_(mode) {}

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::shared_ptr<ResourcePackage> package_;
    std::string location_;
    SceneLoadKind mode_;
    std::shared_ptr<LoadOperation> load_;
};

class UnloadAllAssetsOperation : public AssetOperation {
public:
    explicit UnloadAllAssetsOperation(std::shared_ptr<ResourcePackage> package)
        : package_(std::move(package)) {}

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::shared_ptr<ResourcePackage> package_;
};

// A named package of the asset-package system. After InitializeAsync it knows its active
// manifest (the cached one whose files are all present, else the shipped one, else none),
// asks the host for the newest version, moves to a version's manifest, makes a downloader
// for every file neither shipped (intact) nor cached, and loads assets, texts, raw bytes and
// scenes.
// The version whose files are all present is written down only once its downloader has
// succeeded, so an interrupted update leaves the old content loadable. Main thread.
class ResourcePackage : public std::enable_shared_from_this<ResourcePackage> {
public:
    explicit ResourcePackage(std::string name) : name_(std::move(name)) {}

    const std::string& PackageName() const { return name_; }
    bool IsInitialized() const { return initialized_; }

    std::shared_ptr<InitializationOperation> InitializeAsync(HostPlayModeParameters parameters);
    std::shared_ptr<RequestPackageVersionOperation> RequestPackageVersionAsync(
        bool appendTimeTicks = true, int timeout = 60);
    std::shared_ptr<UpdatePackageManifestOperation> UpdatePackageManifestAsync(
        const std::string& packageVersion, int timeout = 60);
    // The active manifest's version; throws when the package has none.
    std::string GetPackageVersion() const;

    // A downloader (not started) for every file of the active manifest that is neither
    // shipped nor cached; made by the factory of AssetPackages when one is set.
    std::shared_ptr<ResourceDownloaderOperation> CreateResourceDownloader(int downloadingMaxNumber,
                                                                          int failedTryAgain,
                                                                          int timeout = 60);

    // A missing or damaged asset answers an invalid handle with the reason (also logged).
    std::shared_ptr<AssetHandle> LoadAssetSync(const std::string& location);
    std::shared_ptr<AssetHandle> LoadRawFileSync(const std::string& location);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& location,
                                                       SceneLoadKind mode = SceneLoadKind::Replace);
    // Releases every handle the package gave out.
    std::shared_ptr<UnloadAllAssetsOperation> UnloadAllAssetsAsync();
    size_t LoadedAssetCount() const;

    const std::shared_ptr<BuiltinFileSystem>& builtinFileSystem() const { return builtin_; }
    const std::shared_ptr<CacheFileSystem>& cacheFileSystem() const { return cache_; }
    const std::optional<PackageManifest>& activeManifest() const { return manifest_; }

private:
    friend class InitializationOperation;
    friend class UpdatePackageManifestOperation;
    friend class SceneLoadOperation;
    friend class UnloadAllAssetsOperation;
    friend class RequestPackageVersionOperation;

    // The files of the active manifest that the package cannot read without a download.
    std::vector<BundleInfo> MissingBundles() const;
    void KeepVersionIfComplete();
    Result<std::string> ReadBundle(const std::string& location) const;
    std::vector<std::string> RemoteUrls(const std::string& fileName) const;
    void ReleaseAll();

    std::string name_;
    bool initialized_ = false;
    std::shared_ptr<BuiltinFileSystem> builtin_;
    std::shared_ptr<CacheFileSystem> cache_;
    std::optional<PackageManifest> manifest_;
    std::vector<std::weak_ptr<AssetHandle>> handles_;
};

}  // namespace vorn::engine::assets

#include "engine/assets/BuiltinFileSystem.h"

#include <algorithm>
#include <filesystem>

#include "engine/io/AtomicFile.h"

namespace vorn::engine::assets {
namespace fs = std::filesystem;

BuiltinFileSystem::BuiltinFileSystem(std::string packageName,
                                     BuiltinFileSystemParameters parameters)
    : packageName_(std::move(packageName)), root_(std::move(parameters.rootDirectory)) {}

std::string BuiltinFileSystem::DefaultRoot(const std::string& streamingAssetsPath,
                                           const std::string& packageName) {
    return streamingAssetsPath + "/Packages/" + packageName;
}

Result<std::optional<PackageManifest>> BuiltinFileSystem::LoadManifest() {
    const std::string versionPath = root_ + "/" + PackageManifest::VersionFileName(packageName_);
    std::error_code ec;
    if (!fs::exists(versionPath, ec)) return std::optional<PackageManifest>();
    auto text = AtomicFile::Read(versionPath);
    if (!text) return text.error();
    auto version = PackageManifest::ParseVersion(*text);
    if (!version) return version.error();
    auto json =
        AtomicFile::Read(root_ + "/" + PackageManifest::ManifestFileName(packageName_, *version));
    if (!json) return json.error();
    auto manifest = PackageManifest::Parse(*json);
    if (!manifest) return manifest.error();
    if (manifest->packageName != packageName_ || manifest->packageVersion != *version)
        return Error{-1, "built-in manifest names another package or version"};
    MutexLock lock(mutex_);
    manifest_ = *manifest;
    return std::optional<PackageManifest>(std::move(*manifest));
}

std::optional<PackageManifest> BuiltinFileSystem::manifest() const {
    MutexLock lock(mutex_);
    return manifest_;
}

bool BuiltinFileSystem::Exists(const ManifestBundle& bundle) const {
    {
        // Any shipped bundle with the same bytes serves.
        MutexLock lock(mutex_);
        if (!manifest_ ||
            std::none_of(manifest_->bundles.begin(), manifest_->bundles.end(),
                         [&](const ManifestBundle& b) { return b.fileHash == bundle.fileHash; }))
            return false;
    }
    std::error_code ec;
    return fs::is_regular_file(root_ + "/" + bundle.StoredName(), ec);
}

Result<std::string> BuiltinFileSystem::ReadFile(const ManifestBundle& bundle) const {
    if (!Exists(bundle)) return Error{-1, "bundle " + bundle.bundleName + " is not built in"};
    return ReadVerified(root_ + "/" + bundle.StoredName(), bundle);
}

}  // namespace vorn::engine::assets

/*
 * Serves bundles from a folder shipped with the app and remembers which of them turned out
 * damaged. LoadManifest comes first: until it has stored a manifest, Exists answers false for
 * every bundle, and ReadFile relies on Exists. Both pass a mismatch to MarkDamaged, after which
 * the bundle counts as missing. The manifest and the damaged ids share one mutex, because the
 * queries may come from several threads.
 */
#include "engine/assets/BuiltinFileSystem.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/ContentNames.h"
#include "engine/core/Debug.h"
#include "engine/io/AtomicFile.h"

namespace vorn::engine::assets {
namespace fs = std::filesystem;

BuiltinFileSystem::BuiltinFileSystem(std::string packageName,
                                     BuiltinFileSystemParameters parameters)
    : packageName_(std::move(packageName)),
      root_(std::move(parameters.rootDirectory)),
      damagedListPath_(std::move(parameters.damagedListPath)) {}

std::string BuiltinFileSystem::DefaultRoot(const std::string& streamingAssetsPath,
                                           const std::string& packageName) {
    return streamingAssetsPath + "/Packages/" + packageName;
}

Result<std::optional<PackageManifest>> BuiltinFileSystem::LoadManifest() {
    // Read before the manifest, so the ids are known even when the folder ships no version file. A
    // list that cannot be read is passed over.
    if (!damagedListPath_.empty()) {
        if (auto list = AtomicFile::Read(damagedListPath_)) {
            MutexLock lock(mutex_);
            for (size_t start = 0; start < list->size();) {
                // A last line without a line feed still counts: in "ab\ncd" the first pass ends at
                // 2, and the second starts at 3, where the missing feed is cut to the size, 5.
                const size_t end = std::min(list->find('\n', start), list->size());
                const std::string id = list->substr(start, end - start);
                if (ContentNames::IsHexId(id)) damaged_.insert(id);
                start = end + 1;
            }
        }
    }
    const std::string versionPath = root_ + "/" + PackageManifest::VersionFileName(packageName_);
    std::error_code ec;
    // No version file means nothing was shipped, which is a success with an empty value. From here
    // on, a file that is missing or does not parse is an error.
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
    // The file was found by a name built from package and version, so its contents must agree with
    // that name before it is kept.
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
        if (!manifest_ || damaged_.count(bundle.CacheId()) ||
            std::none_of(manifest_->bundles.begin(), manifest_->bundles.end(),
                         [&](const ManifestBundle& b) {
                             return b.fileHash == bundle.fileHash && b.fileSize == bundle.fileSize;
                         }))
            return false;
    }
    // The lock has ended by here: MarkDamaged below takes the same mutex, and the disk is queried
    // without holding up other threads.
    const std::string path = root_ + "/" + bundle.StoredName();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const auto size = fs::file_size(path, ec);
    if (ec) return false;
    // Only the size is compared, which keeps this query cheap; a file of the right size with wrong
    // bytes is caught in ReadFile.
    if (static_cast<int64_t>(size) != bundle.fileSize) {
        MarkDamaged(bundle, path + ": size " + std::to_string(size) + " instead of " +
                                std::to_string(bundle.fileSize));
        return false;
    }
    return true;
}

Result<std::string> BuiltinFileSystem::ReadFile(const ManifestBundle& bundle) const {
    if (!Exists(bundle)) return Error{-1, "bundle " + bundle.bundleName + " is not built in"};
    const std::string path = root_ + "/" + bundle.StoredName();
    auto bytes = AtomicFile::Read(path);
    if (!bytes) return bytes;  // unreadable now is not yet damaged
    if (auto verified = VerifyBytes(*bytes, bundle, path); !verified) {
        MarkDamaged(bundle, verified.message());
        return verified.error();
    }
    return bytes;
}

void BuiltinFileSystem::MarkDamaged(const ManifestBundle& bundle, const std::string& reason) const {
    Result<void> kept;
    {
        MutexLock lock(mutex_);
        // The insert decides which caller is first, so two threads finding the same damage give
        // one warning and one write.
        if (!damaged_.insert(bundle.CacheId()).second) return;
        if (!damagedListPath_.empty()) {
            std::string list;
            for (const auto& id : damaged_) list += id + "\n";
            // The whole set is written anew while the lock is held, so writes from several threads
            // follow one another and the last one contains all ids.
            kept = AtomicFile::Write(damagedListPath_, list);
        }
    }
    Debug::LogWarning("[" + packageName_ + "] shipped bundle " + bundle.bundleName +
                      " is damaged (" + reason + "): it is fetched like a missing one" +
                      (kept ? "" : "; not kept for later starts: " + kept.message()));
}

}  // namespace vorn::engine::assets

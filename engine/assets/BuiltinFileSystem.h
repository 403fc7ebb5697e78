#pragma once

#include <optional>
#include <set>
#include <string>

#include "engine/assets/IFileSystem.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine::assets {

struct BuiltinFileSystemParameters {
    // Empty: DefaultRoot of the folder of files shipped with the app.
    std::string rootDirectory;
    // A writable file keeping the ids of shipped bundles found damaged, so that later starts
    // fetch them too (the shipped folder itself is never written). Empty: known for this run
    // only.
    std::string damagedListPath;
};

// A package folder shipped with the app (the layout of PackageManifest: version file,
// manifest, files by stored name). Its files are never downloaded. A shipped file that does
// not match the manifest (its size, looked at each time; its hash, checked as it is read) is
// damaged from then on: one warning, and it counts as missing, so the package fetches it into
// its cache like any other missing bundle. An intact file is hashed only when it is read,
// never at start. Any thread.
class BuiltinFileSystem : public IFileSystem {
public:
    BuiltinFileSystem(std::string packageName, BuiltinFileSystemParameters parameters);

    static std::string DefaultRoot(const std::string& streamingAssetsPath,
                                   const std::string& packageName);
    const std::string& root() const { return root_; }

    // The shipped manifest: nothing when the folder has none; an error when it is unreadable.
    // Also reads the ids found damaged on earlier starts.
    Result<std::optional<PackageManifest>> LoadManifest();
    // The manifest loaded last, if any.
    std::optional<PackageManifest> manifest() const;

    bool Exists(const ManifestBundle& bundle) const override;
    Result<std::string> ReadFile(const ManifestBundle& bundle) const override;

private:
    // The first time for a bundle: records it (and keeps the list), then warns.
    void MarkDamaged(const ManifestBundle& bundle, const std::string& reason) const;

    const std::string packageName_;
    const std::string root_;
    const std::string damagedListPath_;
    mutable Mutex mutex_;
    std::optional<PackageManifest> manifest_ GUARDED_BY(mutex_);
    mutable std::set<std::string> damaged_ GUARDED_BY(mutex_);  // cache ids
};

}  // namespace vorn::engine::assets

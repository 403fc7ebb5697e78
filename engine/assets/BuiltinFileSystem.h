#pragma once

#include <optional>
#include <string>

#include "engine/assets/IFileSystem.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine::assets {

struct BuiltinFileSystemParameters {
    // Empty: DefaultRoot of the folder of files shipped with the app.
    std::string rootDirectory;
};

// A package folder shipped with the app (the layout of PackageManifest: version file,
// manifest, files by stored name). Its files are never downloaded. Any thread.
class BuiltinFileSystem : public IFileSystem {
public:
    BuiltinFileSystem(std::string packageName, BuiltinFileSystemParameters parameters);

    static std::string DefaultRoot(const std::string& streamingAssetsPath,
                                   const std::string& packageName);
    const std::string& root() const { return root_; }

    // The shipped manifest: nothing when the folder has none; an error when it is unreadable.
    Result<std::optional<PackageManifest>> LoadManifest();
    // The manifest loaded last, if any.
    std::optional<PackageManifest> manifest() const;

    bool Exists(const ManifestBundle& bundle) const override;
    Result<std::string> ReadFile(const ManifestBundle& bundle) const override;

private:
    const std::string packageName_;
    const std::string root_;
    mutable Mutex mutex_;
    std::optional<PackageManifest> manifest_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::assets

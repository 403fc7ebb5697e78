#pragma once

#include <memory>
#include <string>

#include "engine/assets/IRemoteServices.h"
#include "engine/assets/PackageManifest.h"
#include "engine/core/Result.h"

namespace vorn::engine::assets {

// A place a package's files are read from: built into the app, or the cache that downloads
// fill. Any thread.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // The service that locates this file system's files on the content hosts; null when its
    // files are never downloaded.
    virtual std::shared_ptr<IRemoteServices> GetRemoteServices() const { return nullptr; }
    // Whether the bundle can be read from here without a download.
    virtual bool Exists(const ManifestBundle& bundle) const = 0;
    // The bundle's bytes, checked against the manifest's size and hash.
    virtual Result<std::string> ReadFile(const ManifestBundle& bundle) const = 0;
};

// A bundle to fetch and the file system that will hold it.
struct BundleInfo {
    ManifestBundle bundle;
    std::shared_ptr<IFileSystem> fileSystem;
};

// Checks a file's bytes against the bundle's size and SHA-256; `path` names it in the error.
Result<void> VerifyBytes(const std::string& bytes, const ManifestBundle& bundle,
                         const std::string& path);
// Reads a whole file and checks it as VerifyBytes does.
Result<std::string> ReadVerified(const std::string& path, const ManifestBundle& bundle);

}  // namespace vorn::engine::assets

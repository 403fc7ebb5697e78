#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/IFileSystem.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine::assets {

struct CacheFileSystemParameters {
    std::shared_ptr<IRemoteServices> remoteServices;
    // Keep the file extension on the data file ("__data.scene" instead of "__data").
    bool appendFileExtension = false;
    // Empty: DefaultRoot of the persistent data folder.
    std::string rootDirectory;
};

// One row of the cache's record table: a bundle that is present and checked.
struct CacheRecord {
    std::string infoFilePath;
    std::string dataFilePath;
    std::string dataFileCRC;
    int64_t dataFileSize = 0;
};

// What an "__info" file says.
struct CacheInfo {
    std::string crc;
    int64_t size = 0;
};

// The downloaded files of one package, laid out under its root as
//
//   <root>/CacheFiles/<first two characters of the id>/<id>/__data[<extension>]
//   <root>/CacheFiles/<first two characters of the id>/<id>/__info
//   <root>/Manifests/<package>_<version>.json      manifests fetched from the host
//   <root>/Manifests/<package>.version             the version whose files are all present
//   <root>/damaged_shipped.txt                     ids of shipped files found damaged, one a
//                                                  line (kept by the BuiltinFileSystem)
//
// where the id is the bundle's SHA-256 (its cache identifier). "__info" is UTF-8 text of two
// lines, each ending in a line feed: the data file's CRC as the manifest states it, then its
// size in bytes in decimal.
//
// The record table lists the bundles that are present and were checked: at start it is
// rebuilt from the disk, admitting only files whose size and hash match the manifest (so a
// half-written or foreign file is never loaded, and a resumed update fetches only what is
// missing). Any thread: the table has its own lock; file writes go through temporary names.
class CacheFileSystem : public IFileSystem {
public:
    CacheFileSystem(std::string packageName, CacheFileSystemParameters parameters);

    static std::string DefaultRoot(const std::string& persistentDataPath,
                                   const std::string& packageName);
    static std::string DamagedShippedListPath(const std::string& root);
    static std::string DataFileName(const std::string& extension, bool appendExtension);
    static std::string InfoText(const std::string& crc, int64_t size);
    static Result<CacheInfo> ParseInfo(const std::string& text);

    const std::string& packageName() const { return packageName_; }
    const std::string& root() const { return root_; }
    bool appendFileExtension() const { return appendExtension_; }
    std::shared_ptr<IRemoteServices> GetRemoteServices() const override { return remote_; }

    std::string GetBundleFolder(const std::string& cacheId) const;
    std::string GetDataFilePath(const ManifestBundle& bundle) const;
    std::string GetInfoFilePath(const ManifestBundle& bundle) const;

    // Records a bundle; false (and the existing record left as it is) when the id is known.
    bool RecordFile(const std::string& cacheId, CacheRecord record);
    bool IsRecorded(const std::string& cacheId) const;
    std::optional<CacheRecord> GetRecord(const std::string& cacheId) const;
    size_t RecordCount() const;

    // Checks the data file in place against the manifest (its info file too, when one is
    // there), writes its info file and records it; a file that does not match is deleted and
    // nothing is recorded.
    Result<void> AdmitFile(const ManifestBundle& bundle);
    // Writes the info file of a data file whose bytes were checked as they arrived, and
    // records it.
    Result<void> CommitVerified(const ManifestBundle& bundle);
    // Removes the bundle's files and its record.
    void DiscardFile(const ManifestBundle& bundle);
    // Admits every bundle of the manifest found whole on the disk (records of bundles checked
    // earlier are kept); clears leftovers of interrupted writes in the folders it visits.
    // Answers the number of bundles recorded for the manifest.
    size_t RebuildRecords(const PackageManifest& manifest);

    Result<void> SaveManifest(const PackageManifest& manifest);
    // The manifest of a version saved earlier; an error when missing or unreadable.
    Result<PackageManifest> LoadManifest(const std::string& version) const;
    Result<void> SaveActiveVersion(const std::string& version);
    Result<std::string> LoadActiveVersion() const;

    bool Exists(const ManifestBundle& bundle) const override;
    Result<std::string> ReadFile(const ManifestBundle& bundle) const override;

private:
    std::string ManifestsFolder() const;
    // Size, info and hash of a bundle on the disk; ok when it may be recorded.
    Result<CacheRecord> Check(const ManifestBundle& bundle) const;

    const std::string packageName_;
    const std::string root_;
    const bool appendExtension_;
    const std::shared_ptr<IRemoteServices> remote_;

    mutable Mutex mutex_;
    std::map<std::string, CacheRecord> records_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::assets

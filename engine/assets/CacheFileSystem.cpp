/*
 * Stores a package's downloaded bundles on disk and keeps a locked table of those that may be
 * loaded. AdmitFile and RebuildRecords check size and hash on the disk before they record a
 * bundle, while CommitVerified relies on its caller having checked the bytes. Exists asks only the
 * table; ReadFile takes the path from it and verifies the bytes once more. Manifests and the
 * active version are saved beside the bundles and do not touch the table.
 */
#include "engine/assets/CacheFileSystem.h"

#include <filesystem>
#include <fstream>

#include "engine/assets/FileDigest.h"
#include "engine/io/AtomicFile.h"

namespace vorn::engine::assets {
namespace fs = std::filesystem;

Result<void> VerifyBytes(const std::string& bytes, const ManifestBundle& bundle,
                         const std::string& path) {
    // The size is compared first because it costs nothing, while the hash has to go over all the
    // bytes.
    if (static_cast<int64_t>(bytes.size()) != bundle.fileSize)
        return Error{-1, path + ": size " + std::to_string(bytes.size()) + " instead of " +
                             std::to_string(bundle.fileSize)};
    if (FileDigest::Of(bytes).sha256 != bundle.fileHash)
        return Error{-1, path + ": the hash does not match the manifest"};
    return Ok();
}

Result<std::string> ReadVerified(const std::string& path, const ManifestBundle& bundle) {
    auto bytes = AtomicFile::Read(path);
    if (!bytes) return bytes;
    // Checks the very bytes that are returned, so a change to the file after the read cannot slip
    // in between check and use.
    if (auto verified = VerifyBytes(*bytes, bundle, path); !verified) return verified.error();
    return bytes;
}

CacheFileSystem::CacheFileSystem(std::string packageName, CacheFileSystemParameters parameters)
    : packageName_(std::move(packageName)),
      root_(parameters.rootDirectory),
      appendExtension_(parameters.appendFileExtension),
      remote_(std::move(parameters.remoteServices)) {}

std::string CacheFileSystem::DefaultRoot(const std::string& persistentDataPath,
                                         const std::string& packageName) {
    return persistentDataPath + "/Packages/" + packageName;
}

std::string CacheFileSystem::DamagedShippedListPath(const std::string& root) {
    return root + "/damaged_shipped.txt";
}

std::string CacheFileSystem::DataFileName(const std::string& extension, bool appendExtension) {
    // The extension must bring its own dot, as nothing is put between the two parts.
    return appendExtension ? "__data" + extension : std::string("__data");
}

std::string CacheFileSystem::InfoText(const std::string& crc, int64_t size) {
    return crc + "\n" + std::to_string(size) + "\n";
}

Result<CacheInfo> CacheFileSystem::ParseInfo(const std::string& text) {
    const auto end = text.find('\n');
    // With no first line feed, sizeEnd becomes npos too and the next check refuses the text. For
    // "ab12\n2048\n" end is 4 and sizeEnd is 9, so the crc is the first 4 characters and the size
    // the 4 from position 5. Anything after the second feed is ignored.
    const auto sizeEnd = end == std::string::npos ? end : text.find('\n', end + 1);
    if (end == std::string::npos || sizeEnd == std::string::npos)
        return Error{-1, "info: not two lines"};
    CacheInfo info;
    info.crc = text.substr(0, end);
    const std::string size = text.substr(end + 1, sizeEnd - end - 1);
    // Eighteen digits stay below the largest int64_t, about 9.22e18, so stoll cannot throw for
    // range. Allowing digits alone also rules out signs and spaces.
    if (size.empty() || size.size() > 18 || size.find_first_not_of("0123456789") != size.npos)
        return Error{-1, "info: the size is not a number"};
    info.size = std::stoll(size);
    return info;
}

std::string CacheFileSystem::GetBundleFolder(const std::string& cacheId) const {
    // An id starting with "3fa9" lies under CacheFiles/3f, which spreads the bundles over many
    // folders instead of one huge one.
    return root_ + "/CacheFiles/" + cacheId.substr(0, 2) + "/" + cacheId;
}

std::string CacheFileSystem::GetDataFilePath(const ManifestBundle& bundle) const {
    return GetBundleFolder(bundle.CacheId()) + "/" +
           DataFileName(bundle.fileExtension, appendExtension_);
}

std::string CacheFileSystem::GetInfoFilePath(const ManifestBundle& bundle) const {
    return GetBundleFolder(bundle.CacheId()) + "/__info";
}

std::string CacheFileSystem::ManifestsFolder() const {
    return root_ + "/Manifests";
}

bool CacheFileSystem::RecordFile(const std::string& cacheId, CacheRecord record) {
    MutexLock lock(mutex_);
    return records_.emplace(cacheId, std::move(record)).second;
}

bool CacheFileSystem::IsRecorded(const std::string& cacheId) const {
    MutexLock lock(mutex_);
    return records_.count(cacheId) > 0;
}

std::optional<CacheRecord> CacheFileSystem::GetRecord(const std::string& cacheId) const {
    MutexLock lock(mutex_);
    auto it = records_.find(cacheId);
    if (it == records_.end()) return std::nullopt;
    // Hands out a copy, which stays valid after the lock ends even if another thread discards the
    // bundle.
    return it->second;
}

size_t CacheFileSystem::RecordCount() const {
    MutexLock lock(mutex_);
    return records_.size();
}

Result<CacheRecord> CacheFileSystem::Check(const ManifestBundle& bundle) const {
    CacheRecord record{GetInfoFilePath(bundle), GetDataFilePath(bundle), bundle.fileCrc,
                       bundle.fileSize};
    std::error_code ec;
    // The checks run from cheap to costly: size, then the info file, then the hash, which needs
    // the whole data file.
    const auto size = fs::file_size(record.dataFilePath, ec);
    if (ec) return Error{-1, "no data file " + record.dataFilePath};
    if (static_cast<int64_t>(size) != bundle.fileSize)
        return Error{-1, record.dataFilePath + ": size " + std::to_string(size) + " instead of " +
                             std::to_string(bundle.fileSize)};
    // A missing info file is no failure, because the hash decides; the callers write it
    // afterwards. One that is there must parse and agree with the manifest.
    if (fs::exists(record.infoFilePath, ec)) {
        auto text = AtomicFile::Read(record.infoFilePath);
        auto info = text ? ParseInfo(*text) : Result<CacheInfo>(text.error());
        if (!info) return Error{-1, record.infoFilePath + ": " + info.message()};
        if (info->crc != bundle.fileCrc || info->size != bundle.fileSize)
            return Error{-1, record.infoFilePath + ": does not match the manifest"};
    }
    auto digest = FileDigest::OfFile(record.dataFilePath);
    if (!digest) return digest.error();
    if (digest->sha256 != bundle.fileHash)
        return Error{-1, record.dataFilePath + ": the hash does not match the manifest"};
    return record;
}

Result<void> CacheFileSystem::AdmitFile(const ManifestBundle& bundle) {
    auto checked = Check(bundle);
    if (!checked) {
        // Clears the whole bundle folder, so a later download does not start from bytes already
        // known to be wrong.
        DiscardFile(bundle);
        return checked.error();
    }
    return CommitVerified(bundle);
}

Result<void> CacheFileSystem::CommitVerified(const ManifestBundle& bundle) {
    CacheRecord record{GetInfoFilePath(bundle), GetDataFilePath(bundle), bundle.fileCrc,
                       bundle.fileSize};
    // The info file comes before the record, so a failed write leaves the bundle unrecorded. Its
    // data file stays, and a later RebuildRecords can still admit it, since Check does without an
    // info file.
    auto written =
        AtomicFile::Write(record.infoFilePath, InfoText(bundle.fileCrc, bundle.fileSize));
    if (!written) return written;
    RecordFile(bundle.CacheId(), std::move(record));
    return Ok();
}

void CacheFileSystem::DiscardFile(const ManifestBundle& bundle) {
    {
        // The record goes before the files, so Exists already answers false while they are being
        // deleted. The lock covers only the table, and errors of the removal are ignored.
        MutexLock lock(mutex_);
        records_.erase(bundle.CacheId());
    }
    std::error_code ec;
    fs::remove_all(GetBundleFolder(bundle.CacheId()), ec);
}

size_t CacheFileSystem::RebuildRecords(const PackageManifest& manifest) {
    size_t recorded = 0;
    for (const auto& bundle : manifest.bundles) {
        // Spares bundles checked earlier a second hashing. Two manifest entries with the same
        // cache id both count, so the result is compared with the number of bundles, not of
        // folders.
        if (IsRecorded(bundle.CacheId())) {
            ++recorded;
            continue;
        }
        const std::string folder = GetBundleFolder(bundle.CacheId());
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        // Temporary names of writes that never finished.
        for (auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                fs::remove(entry.path(), ec);
        auto checked = Check(bundle);
        // Unlike AdmitFile, a bundle that fails the check is only skipped and its files stay on
        // the disk.
        if (!checked) continue;
        // Check has already matched an existing info file, so only a missing one is written. If
        // that fails, the bundle is neither recorded nor counted.
        if (!fs::exists(checked->infoFilePath, ec) &&
            !AtomicFile::Write(checked->infoFilePath, InfoText(bundle.fileCrc, bundle.fileSize)))
            continue;
        RecordFile(bundle.CacheId(), std::move(*checked));
        ++recorded;
    }
    return recorded;
}

Result<void> CacheFileSystem::SaveManifest(const PackageManifest& manifest) {
    return AtomicFile::Write(
        ManifestsFolder() + "/" +
            PackageManifest::ManifestFileName(packageName_, manifest.packageVersion),
        manifest.ToJson());
}

Result<PackageManifest> CacheFileSystem::LoadManifest(const std::string& version) const {
    auto text = AtomicFile::Read(ManifestsFolder() + "/" +
                                 PackageManifest::ManifestFileName(packageName_, version));
    if (!text) return text.error();
    auto manifest = PackageManifest::Parse(*text);
    if (!manifest) return manifest;
    // Guards against a manifest saved or copied under the wrong file name.
    if (manifest->packageName != packageName_ || manifest->packageVersion != version)
        return Error{-1, "manifest: names another package or version"};
    return manifest;
}

Result<void> CacheFileSystem::SaveActiveVersion(const std::string& version) {
    // LoadManifest opens its file by version, so the manifest of this version has to be saved as
    // well before a later start can use the version read back here.
    return AtomicFile::Write(
        ManifestsFolder() + "/" + PackageManifest::VersionFileName(packageName_), version + "\n");
}

Result<std::string> CacheFileSystem::LoadActiveVersion() const {
    auto text =
        AtomicFile::Read(ManifestsFolder() + "/" + PackageManifest::VersionFileName(packageName_));
    if (!text) return text;
    return PackageManifest::ParseVersion(*text);
}

bool CacheFileSystem::Exists(const ManifestBundle& bundle) const {
    // Does not look at the disk: after a start, files from earlier runs count as missing until
    // RebuildRecords has admitted them.
    return IsRecorded(bundle.CacheId());
}

Result<std::string> CacheFileSystem::ReadFile(const ManifestBundle& bundle) const {
    auto record = GetRecord(bundle.CacheId());
    if (!record) return Error{-1, "bundle " + bundle.bundleName + " is not in the cache"};
    // The record only says the file was whole when it was recorded, so size and hash are checked
    // again on each read.
    return ReadVerified(record->dataFilePath, bundle);
}

}  // namespace vorn::engine::assets

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::engine::assets {

// One file of a package. A bundle holds one asset; its bytes are the asset's bytes.
struct ManifestBundle {
    std::string bundleName;  // unique in the package; a safe name (ContentNames)
    std::string asset;       // the asset's location, as loaders ask for it
    int64_t fileSize = 0;
    std::string fileHash;       // SHA-256, 64 lower-case hex digits; also the cache identifier
    std::string fileCrc;        // CRC-32, 8 lower-case hex digits
    std::string fileExtension;  // "" or "." and letters or digits

    // The file's name on the content host and in a built-in package folder.
    std::string StoredName() const { return fileHash + fileExtension; }
    const std::string& CacheId() const { return fileHash; }
};

// The list of a package version's files, in our own format: a JSON document
//
//   {
//     "FileVersion": 1,
//     "PackageName": "login",
//     "PackageVersion": "2026.01.05-1",
//     "Bundles": [
//       { "BundleName": "assets_login_login.scene", "Asset": "Assets/Login/Login.scene",
//         "FileSize": 812, "FileHash": "<64 hex>", "FileCRC": "<8 hex>",
//         "FileExtension": ".scene" }
//     ]
//   }
//
// A package folder (on the content host, or built into the app) holds, side by side:
//   "<PackageName>.version"                      the newest version, a plain token
//   "<PackageName>_<PackageVersion>.json"        this document
//   "<FileHash><FileExtension>"                  each bundle's bytes
// Every text that later names a file, a folder, a URL or a field of the download list is
// checked when the document is read; a document with one bad entry is refused whole.
struct PackageManifest {
    static constexpr int kFileVersion = 1;

    std::string packageName;
    std::string packageVersion;
    std::vector<ManifestBundle> bundles;

    static Result<PackageManifest> Parse(std::string_view json);
    std::string ToJson() const;

    static std::string VersionFileName(const std::string& packageName);
    static std::string ManifestFileName(const std::string& packageName, const std::string& version);
    // A version file's text: the token, surrounding blanks and line ends cut; anything that is
    // not a plain token is an error.
    static Result<std::string> ParseVersion(std::string_view text);

    const ManifestBundle* FindByAsset(std::string_view location) const;
    const ManifestBundle* FindByBundle(std::string_view bundleName) const;
};

// A total of declared sizes (bytes, never negative): held at the largest 64-bit count instead
// of wrapping. A manifest whose sizes do not add up within 64 bits is refused when read, but
// totals over several packages can still reach the limit; they then read as more than can
// ever be fetched, never as nothing due.
int64_t AddSizes(int64_t total, int64_t size);

}  // namespace vorn::engine::assets

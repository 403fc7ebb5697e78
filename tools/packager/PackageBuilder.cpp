/*
 * Packs a set of assets into a folder of bundle files with a manifest and a version file. Build()
 * reads a directory into a map from location to bytes and passes it to BuildFromAssets(), which
 * also takes maps made in memory. That method checks the names, stores each asset as one bundle
 * and writes the manifest and then the version file last, so a failure on the way does not
 * announce a version whose files are incomplete.
 */
#include "tools/packager/PackageBuilder.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "engine/assets/ContentNames.h"
#include "engine/assets/FileDigest.h"
#include "engine/io/AtomicFile.h"

namespace vorn::tools {
namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::assets::ContentNames;
using engine::assets::FileDigest;
using engine::assets::ManifestBundle;
using engine::assets::PackageManifest;

// Flattens a location into a single lower-case file name: "Assets/Launcher/LauncherShip.scene"
// becomes "assets_launcher_launchership.scene". Different locations can give the same name, such
// as "a/b" and "a_b", so the caller has to resolve clashes.
std::string PackageBuilder::BundleNameFor(const std::string& asset) {
    std::string name;
    // Unsigned, because the character functions are undefined for negative values, which bytes
    // beyond ASCII can have as plain char.
    for (unsigned char c : asset) {
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.')
            name.push_back(static_cast<char>(std::tolower(c)));
        else
            name.push_back('_');
    }
    // Each pass shortens the name by one, so the loop ends; "a...b" becomes "a_.b".
    for (size_t at; (at = name.find("..")) != std::string::npos;) name.replace(at, 2, "_");
    // Keeps the tail, where the file name and extension are.
    if (name.size() > 180) name = name.substr(name.size() - 180);
    return name.empty() ? std::string("_") : name;
}

Result<PackageManifest> PackageBuilder::BuildFromAssets(
    const std::string& packageName, const std::string& version,
    const std::map<std::string, std::string>& assets, const std::string& outputFolder) {
    if (!ContentNames::IsSafeName(packageName))
        return Error{-1, "refused package name \"" + packageName + "\""};
    if (!ContentNames::IsPlainToken(version))
        return Error{-1, "refused version \"" + version + "\""};
    PackageManifest manifest;
    manifest.packageName = packageName;
    manifest.packageVersion = version;
    std::set<std::string> names;
    for (const auto& [asset, bytes] : assets) {
        if (!ContentNames::IsListField(asset) || asset.empty())
            return Error{-1, "refused asset location \"" + asset + "\""};
        ManifestBundle bundle;
        bundle.asset = asset;
        std::string name = BundleNameFor(asset);
        // The first asset keeps the plain name, the next ones get "_2", "_3" and so on. As the map
        // is sorted, the same set of assets gets the same suffixes each time.
        for (int n = 2; !names.insert(name).second; ++n)
            name = BundleNameFor(asset) + "_" + std::to_string(n);
        bundle.bundleName = name;
        auto digest = FileDigest::Of(bytes);
        bundle.fileSize = digest.size;
        bundle.fileHash = digest.sha256;
        bundle.fileCrc = digest.crc;
        std::string extension = fs::path(asset).extension().string();
        bundle.fileExtension = ContentNames::IsExtension(extension) ? extension : "";
        // Asked for only after the digest and extension have been filled in.
        const std::string stored = outputFolder + "/" + bundle.StoredName();
        std::error_code ec;
        // A file already under this name is kept and not compared with the bytes. If the check
        // itself fails, it counts as absent and the file is written.
        if (!fs::exists(stored, ec)) {
            auto written = AtomicFile::Write(stored, bytes);
            if (!written) return written.error();
        }
        manifest.bundles.push_back(std::move(bundle));
    }
    auto written = AtomicFile::Write(
        outputFolder + "/" + PackageManifest::ManifestFileName(packageName, version),
        manifest.ToJson());
    if (!written) return written.error();
    written = AtomicFile::Write(outputFolder + "/" + PackageManifest::VersionFileName(packageName),
                                version + "\n");
    if (!written) return written.error();
    return manifest;
}

// Holds all files in memory before anything is written, so an unreadable file stops the build with
// the output untouched. An empty folder still yields a manifest, with no bundles.
Result<PackageManifest> PackageBuilder::Build(const std::string& packageName,
                                              const std::string& version,
                                              const std::string& inputFolder,
                                              const std::string& outputFolder) {
    std::error_code ec;
    if (!fs::is_directory(inputFolder, ec)) return Error{-1, "no folder " + inputFolder};
    std::map<std::string, std::string> assets;
    for (auto it = fs::recursive_directory_iterator(inputFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        auto bytes = AtomicFile::Read(it->path().string());
        if (!bytes) return bytes.error();
        // Locations are relative to the input folder with forward slashes on every platform, for
        // example "ui/logo.png".
        assets[fs::relative(it->path(), inputFolder).generic_string()] = std::move(*bytes);
    }
    // A failed step also ends the loop, so this check keeps a partial listing from being packed as
    // if it were whole.
    if (ec) return Error{-1, "cannot walk " + inputFolder + ": " + ec.message()};
    return BuildFromAssets(packageName, version, assets, outputFolder);
}

}  // namespace vorn::tools

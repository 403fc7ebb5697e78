#pragma once

#include <map>
#include <string>

#include "engine/assets/PackageManifest.h"
#include "engine/core/Result.h"

namespace vorn::tools {

// Builds a package folder in the layout of engine::assets::PackageManifest from a folder of
// files: every file below the input folder becomes one bundle whose asset is its path
// relative to that folder ("Assets/Login/Login.scene"); its bytes are stored under their
// SHA-256 and extension, beside the version's manifest and the version file. Building another
// version into the same folder keeps the files of earlier versions, so a host can serve both.
class PackageBuilder {
public:
    static Result<engine::assets::PackageManifest> Build(const std::string& packageName,
                                                         const std::string& version,
                                                         const std::string& inputFolder,
                                                         const std::string& outputFolder);
    // The same from assets given by location and bytes.
    static Result<engine::assets::PackageManifest> BuildFromAssets(
        const std::string& packageName, const std::string& version,
        const std::map<std::string, std::string>& assets, const std::string& outputFolder);

    // A safe bundle name for an asset location: lower case, every character other than a
    // letter, a digit, "." , "_" or "-" (and every "..") turned into "_".
    static std::string BundleNameFor(const std::string& asset);
};

}  // namespace vorn::tools

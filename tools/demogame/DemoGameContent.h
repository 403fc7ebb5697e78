#pragma once

#include <map>
#include <string>

#include "engine/assets/PackageManifest.h"
#include "engine/core/Result.h"

namespace vorn::tools {

// The demo game's content packages as a content host serves them: "dlls" (the code list
// "dep.txt" naming the code package Game.Shared and the metadata supplement Game.Meta, and
// their files), "login" (the login code package and the login scene) and "default" (the
// return-to-login prompt's template asset), and the remote launcher configuration naming
// them. The code packages' bytes are the built shared libraries.
class DemoGameContent {
public:
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kReturnToLoginPath = "Assets/Templates/ReturnToLogin.template";

    struct Packages {
        std::map<std::string, std::string> dlls, login, defaults;
    };
    // The assets of each package; Game.Shared and Login.Runtime read from their built files.
    static Result<Packages> Assets();
    // Builds the three package folders below `hostFolder` ("<hostFolder>/<name>").
    static Result<void> Build(const std::string& hostFolder);
    // The configuration document: every package on `baseUrl` ("http://127.0.0.1:port"), the
    // minimum app version and page, and no extern package.
    static std::string ConfigJson(const std::string& baseUrl,
                                  const std::string& appVersion = "1.0");
    // The metadata supplement the code list names.
    static std::string MetadataSupplementBytes();
};

}  // namespace vorn::tools

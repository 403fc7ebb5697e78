#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::launcher {

struct AppConfig {
    // The lowest app version that may run ("1.2.3"); empty: no check.
    std::string Version;
    // The page opened when the installed app is older; empty: the app's store page.
    std::string Url;
};

struct PackageConfig {
    std::string PackageName;
    // Base URLs of the package's files, without a trailing "/".
    std::string DefaultURL;
    std::string FallBackURL;
};

struct ParsedUpdaterConfig;

// The remote launcher configuration: a JSON object with the keys "App" {"Version", "Url"},
// "Packages" and "Extern" (lists of {"PackageName", "DefaultURL", "FallBackURL"}). Every
// member may be absent and then stays empty (an absent list is not an empty one).
struct UpdaterConfig {
    std::optional<AppConfig> App;
    std::optional<std::vector<PackageConfig>> Packages;
    std::optional<std::vector<PackageConfig>> Extern;

    // The JSON literal null reads as no configuration. A text that is not JSON, or a member
    // of the wrong kind, is an error. A package entry whose name is not a safe name (it would
    // name another folder) is left out and named in `refused`.
    static Result<ParsedUpdaterConfig> Parse(const std::string& text);
};

struct ParsedUpdaterConfig {
    std::optional<UpdaterConfig> config;
    std::vector<std::string> refused;
};

}  // namespace vorn::launcher

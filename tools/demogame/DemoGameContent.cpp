/*
 * Gathers the demo's three packages in memory, writes them out as package folders and produces the
 * JSON that points a launcher at them. Build takes its files from Assets and stops at the first
 * error, so no package is built unless both library files could be opened. Build and ConfigJson
 * each spell out the same package names, and these must stay in step for the URLs to match the
 * folders.
 */
#include "tools/demogame/DemoGameContent.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/codeload/MetadataSupplement.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::tools {

namespace {

// Binary mode keeps the library's bytes unchanged; an empty file gives an empty string, not an
// error.
Result<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{-1, "cannot read " + path};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string DemoGameContent::MetadataSupplementBytes() {
    return engine::codeload::MetadataSupplement{
        .imageName = "vorn-client", .entries = {"List<ShipRecord>", "Map<RoleId, ChatSession>"}}
        .Serialize();
}

Result<DemoGameContent::Packages> DemoGameContent::Assets() {
    auto shared = ReadFile(VORN_GAME_SHARED_PACKAGE);
    if (!shared) return shared.error();
    auto login = ReadFile(VORN_LOGIN_RUNTIME_PACKAGE);
    if (!login) return login.error();
    Packages packages;
    // Each dep.txt line matches a .bytes file beside it; the star stands before the code package
    // and is not part of its file name.
    packages.dlls = {{"Assets/Pack/Dlls/dep.txt", "*Game.Shared\nGame.Meta"},
                     {"Assets/Pack/Dlls/Game.Shared.bytes", *shared},
                     {"Assets/Pack/Dlls/Game.Meta.bytes", MetadataSupplementBytes()}};
    packages.login = {{"Assets/Login/Bytes/Login.Runtime.dll.bytes", *login},
                      {"Assets/Login/Login.scene", "Login"}};
    packages.defaults = {{kReturnToLoginPath, "ReturnToLogin"}};
    return packages;
}

Result<void> DemoGameContent::Build(const std::string& hostFolder) {
    auto assets = Assets();
    if (!assets) return assets.error();
    // The pointers spare copying the library bytes and stay valid because assets outlives the
    // loop.
    const std::pair<const char*, const std::map<std::string, std::string>*> packages[] = {
        {"dlls", &assets->dlls}, {"login", &assets->login}, {"default", &assets->defaults}};
    for (const auto& [name, files] : packages) {
        auto built =
            PackageBuilder::BuildFromAssets(name, kVersion, *files, hostFolder + "/" + name);
        if (!built) return built.error();
    }
    return Ok();
}

std::string DemoGameContent::ConfigJson(const std::string& baseUrl, const std::string& appVersion) {
    nlohmann::ordered_json packages = nlohmann::ordered_json::array();
    // Both URLs are the same, so falling back leads to the same host. baseUrl must come without a
    // trailing slash, as one is added here.
    for (const char* name : {"dlls", "login", "default"})
        packages.push_back({{"PackageName", name},
                            {"DefaultURL", baseUrl + "/" + name},
                            {"FallBackURL", baseUrl + "/" + name}});
    nlohmann::ordered_json config = {{"App", {{"Version", appVersion}, {"Url", ""}}},
                                     {"Packages", packages},
                                     {"Extern", nlohmann::ordered_json::array()}};
    return config.dump(2);
}

}  // namespace vorn::tools

/*
 * Gives download tests real packages to fetch from the local host and the known answers to check
 * them against. SetUp first lets the base fixture start the host, then builds each entry of the
 * contents map into a folder of its own under the served root and keeps the resulting manifest.
 * The helpers derive configurations, sizes and request paths from those same two maps, so
 * expectations follow the contents without hand-written numbers.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/assets/PackageManifest.h"
#include "launcher/config/UpdaterConfig.h"
#include "launcher/download/AndroidNativeDownloader.h"
#include "launcher/network/NetworkChecker.h"
#include "launcher/tests/LauncherFixture.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::launcher::testing {

// Two content packages ("dlls" and "login") built on the content host, the speed test
// pointed at it, and the configuration entries that name them.
struct ContentFixture : LauncherFixture {
    // Read once, in SetUp: a change made in a test body alters what Bytes() reports but not the
    // packages already built.
    std::map<std::string, std::map<std::string, std::string>> contents = {
        {"dlls",
         {{"Assets/Pack/Dlls/dep.txt", "*Game\nMeta"},
          {"Assets/Pack/Dlls/Game.bytes", std::string(150000, 'g')},
          {"Assets/Pack/Dlls/Meta.bytes", std::string(40000, 'm')}}},
        {"login",
         {{"Assets/Login/Login.scene", "LoginScene"},
          {"Assets/Login/Bytes/Login.Runtime.dll.bytes", std::string(90000, 'l')}}},
    };
    std::map<std::string, engine::assets::PackageManifest> manifests;

    void SetUp() override {
        LauncherFixture::SetUp();
        AndroidNativeDownloader::ResetForTests();
        // Needs the host that the base SetUp has just created, so it cannot move above that call.
        NetworkChecker::SetSpeedTestBase(host->baseUrl());
        Serve("favicon.ico", std::string(2048, 'f'));
        for (auto& [name, assets] : contents) {
            auto built = tools::PackageBuilder::BuildFromAssets(name, "v1", assets,
                                                                (served / name).string());
            ASSERT_TRUE(built) << built.message();
            manifests[name] = *built;
        }
    }
    void TearDown() override {
        // The speed test base is process-wide, so it is turned away from this host before the base
        // TearDown destroys it.
        NetworkChecker::SetSpeedTestBase("");
        AndroidNativeDownloader::ResetForTests();
        LauncherFixture::TearDown();
    }

    PackageConfig Config(const std::string& name) const {
        return {name, host->baseUrl() + "/" + name, host->baseUrl() + "/" + name};
    }
    std::vector<PackageConfig> Configs() const { return {Config("dlls"), Config("login")}; }
    // The sum of the plain asset sizes: "login" gives 10 + 90000 = 90010, "dlls" gives 10 + 150000
    // + 40000 = 190010. An unknown name throws from at().
    int64_t Bytes(const std::string& name) const {
        int64_t total = 0;
        for (auto& [asset, bytes] : contents.at(name)) total += static_cast<int64_t>(bytes.size());
        return total;
    }
    // The request path as the host counts it, built from the stored name in the manifest. The
    // asset must be in the package, as the lookup is dereferenced unchecked.
    std::string FilePath(const std::string& package, const std::string& asset) const {
        return "/" + package + "/" + manifests.at(package).FindByAsset(asset)->StoredName();
    }
};

}  // namespace vorn::launcher::testing

// The content update (package manager, asset packages and their downloader) against the
// content host through the fault proxy, one row per fault: while a fault breaks downloads no
// file loads with other bytes than the package's, the next attempt of a broken file
// completes once the fault is gone, and no temporary file stays behind. Time-outs run on the
// engine's manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/AssetPackages.h"
#include "engine/testing/WaitUntil.h"
#include "launcher/content/PackageManager.h"
#include "launcher/tests/LauncherFixture.h"
#include "tools/faultproxy/FaultProxy.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;
using faultproxy::FaultProxy;
using faultproxy::FaultSettings;
using faultproxy::LinkEnd;

constexpr int kAssets = 4;
constexpr size_t kAssetBytes = 100000;

enum class During {
    WholeRun,           // the settings hold for the first update run
    StallThenReset,     // one file stops part-way, then every link is reset
    StallThenHalfOpen,  // one file stops part-way, the links go half-open, the file goes on
};

struct ContentFault {
    const char* name;
    FaultSettings settings;
    During during;
};

// Test names and failure messages show the row by its name.
void PrintTo(const ContentFault& row, std::ostream* out) {
    *out << row.name;
}

struct ContentUpdateThroughProxyTest : testing::LauncherFixture,
                                       ::testing::WithParamInterface<ContentFault> {
    std::map<std::string, std::string> assets;
    engine::assets::PackageManifest manifest;
    std::unique_ptr<FaultProxy> proxy;

    void SetUp() override {
        LauncherFixture::SetUp();
        engine::Application::SetPlatform(engine::PlatformKind::LinuxApp);
        NetworkChecker::SetSpeedTestBase(host->baseUrl());
        for (int i = 0; i < kAssets; ++i)
            assets[Asset(i)] = std::string(kAssetBytes, static_cast<char>('a' + i));
        auto built =
            tools::PackageBuilder::BuildFromAssets("big", "v1", assets, (served / "big").string());
        ASSERT_TRUE(built);
        manifest = *built;
        proxy = std::make_unique<FaultProxy>("127.0.0.1", host->port());
        ASSERT_TRUE(proxy->Start().ok());
    }
    void TearDown() override {
        NetworkChecker::SetSpeedTestBase("");
        proxy.reset();
        LauncherFixture::TearDown();
    }
    static std::string Asset(int i) { return "Assets/Big/Part" + std::to_string(i) + ".bytes"; }
    std::string Path(int i) const { return "/big/" + manifest.FindByAsset(Asset(i))->StoredName(); }
    std::string ProxyBase() const { return "http://127.0.0.1:" + std::to_string(proxy->Port()); }

    static std::vector<fs::path> TemporaryFiles(const fs::path& root) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename().string().find(".tmp-") != std::string::npos)
                found.push_back(it->path());
        return found;
    }
    // Each asset either loads with exactly its bytes or does not load; answers how many load.
    int LoadableAndWhole(const std::shared_ptr<engine::assets::ResourcePackage>& package) {
        int loadable = 0;
        for (int i = 0; i < kAssets; ++i) {
            auto handle = package->LoadAssetSync(Asset(i));
            if (!handle->IsValid()) continue;
            ++loadable;
            EXPECT_EQ(handle->GetRawFileData(), assets[Asset(i)]) << Asset(i);
        }
        return loadable;
    }
};

TEST_P(ContentUpdateThroughProxyTest, ABrokenDownloadNeverLoadsAPartAndTheNextAttemptCompletes) {
    const ContentFault& fault = GetParam();
    PackageManager manager(nullptr);
    const std::vector<PackageConfig> configs = {
        {"big", ProxyBase() + "/big", ProxyBase() + "/big"}};
    auto init = manager.InitializePackages(configs, PackageType::Normal);
    ASSERT_TRUE(Pump([&] { return init->isDone(); }));
    ASSERT_TRUE(init->value());
    auto package = engine::assets::AssetPackages::GetPackage("big");
    auto check = manager.CheckUpdates(PackageType::Normal);
    ASSERT_TRUE(Pump([&] { return check->isDone(); }));
    ASSERT_EQ(check->value(), static_cast<int64_t>(kAssets * kAssetBytes));

    if (fault.during == During::WholeRun)
        proxy->SetSettings(fault.settings);
    else
        host->Stall(Path(2), 30000, 1);
    auto run = manager.DownloadPackages(PackageType::Normal, nullptr);
    const bool breaks = fault.during != During::WholeRun || fault.settings.cutAfterBytes;
    if (fault.during == During::WholeRun && breaks) {
        ASSERT_TRUE(Pump([&] { return proxy->Stats().cuts >= 1; }));
    } else if (fault.during != During::WholeRun) {
        ASSERT_TRUE(Pump([&] { return host->stalled() >= 1; }));
        if (fault.during == During::StallThenReset) {
            proxy->EndLinks(LinkEnd::Reset);
            ASSERT_TRUE(vorn::testing::WaitUntil([&] { return proxy->Stats().resets >= 1; }));
        } else {
            proxy->HalfOpenLinks();
            // The rest of the file is dropped: only the time-out without data can end it.
            host->ReleaseStalls();
            ASSERT_TRUE(vorn::testing::WaitUntil([&] { return proxy->Stats().dropped > 0; }));
        }
        host->ReleaseStalls();
    }
    if (breaks) {
        // A file the fault broke is under way again or waiting: nothing loads but whole
        // files; while the cut holds no file can arrive whole (each is longer than the cut).
        const int loadable = LoadableAndWhole(package);
        if (fault.settings.cutAfterBytes) {
            EXPECT_EQ(loadable, 0);
        }
        proxy->SetSettings({});
    }
    // A half-open link ends only by the time-out without data, so that row moves the clock: a
    // second per tenth of a real second, which leaves a retry on a sound link six real seconds
    // for its first bytes on a loaded machine (a retry may also meet a pooled half-open link and
    // time out once more). The other rows keep the clock still.
    auto lastMove = std::chrono::steady_clock::now();
    ASSERT_TRUE(Pump(
        [&] {
            if (run->isDone()) return true;
            const auto now = std::chrono::steady_clock::now();
            if (fault.during == During::StallThenHalfOpen &&
                now - lastMove >= std::chrono::milliseconds(100)) {
                clock->Advance(1.0);
                lastMove = now;
            }
            return false;
        },
        0, 120));
    EXPECT_TRUE(run->value());
    EXPECT_EQ(LoadableAndWhole(package), kAssets);
    EXPECT_TRUE(TemporaryFiles(dir / "app").empty());
    if (fault.during != During::WholeRun) {
        EXPECT_EQ(host->Hits(Path(2)), 2);
    }
    int fileHits = 0;
    for (int i = 0; i < kAssets; ++i) fileHits += host->Hits(Path(i));
    if (breaks) {
        EXPECT_GT(fileHits, kAssets) << "the broken files were asked again";
    } else {
        EXPECT_EQ(fileHits, kAssets);
    }

    auto again = manager.CheckUpdates(PackageType::Normal);
    ASSERT_TRUE(Pump([&] { return again->isDone(); }));
    EXPECT_EQ(again->value(), 0) << "nothing left to fetch";
}

FaultSettings CutAfter(uint64_t bytes, LinkEnd end) {
    FaultSettings s;
    s.cutAfterBytes = bytes;
    s.cutEnd = end;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ContentUpdateThroughProxyTest,
    ::testing::Values(
        ContentFault{"Latency", {.latency = std::chrono::milliseconds(30)}, During::WholeRun},
        ContentFault{"SlicesOf512Bytes", {.sliceBytes = 512}, During::WholeRun},
        ContentFault{"Bandwidth", {.bytesPerSecond = 400000}, During::WholeRun},
        ContentFault{"CutAfter50000Bytes", CutAfter(50000, LinkEnd::Close), During::WholeRun},
        ContentFault{"CutAfter50000BytesWithReset", CutAfter(50000, LinkEnd::Reset),
                     During::WholeRun},
        ContentFault{"ResetMidFile", {}, During::StallThenReset},
        ContentFault{"HalfOpenMidFile", {}, During::StallThenHalfOpen}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::launcher

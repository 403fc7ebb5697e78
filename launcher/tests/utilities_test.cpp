/*
 * Checks the launcher's small helpers: size formatting, the singletons and their destroy register,
 * reading shipped files, and loading quality settings from a package. The singleton tests share
 * one static register, so they empty it with DestroyAll when they finish. The last test makes a
 * full round trip: it writes records as JSON, packs them, initializes the package and loads them
 * back. Damaged and absent assets go through the same loaders.
 */
#include <gtest/gtest.h>

#include "launcher/Define.h"
#include "launcher/quality/DeviceGPUAsset.h"
#include "launcher/quality/QualityConfigAsset.h"
#include "launcher/tests/LauncherFixture.h"
#include "launcher/util/ComponentCreateSwitch.h"
#include "launcher/util/FileSize.h"
#include "launcher/util/LauncherComponentSingleton.h"
#include "launcher/util/LauncherLoadMgr.h"
#include "launcher/util/ShippedFileLoader.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::launcher {
namespace {

using testing::LauncherFixture;
namespace fs = std::filesystem;

TEST(FileSizeTest, FormatsWithTheLargestUnitBelow1024) {
    // The unit is chosen before rounding to two decimals: 1048575 is below 1 MB, so it is divided
    // by 1024 and 1023.999 prints as 1024 KB. 1234567 / 1048576 = 1.177 prints as 1.18 MB, and
    // trailing zeros are dropped. TB is the last unit, so 2048 TB goes no higher. Negative lengths
    // count as 0.
    const std::pair<float, const char*> cases[] = {
        {0, "0 B"},
        {-5, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {1234567, "1.18 MB"},
        {52428800, "50 MB"},
        {1073741824.0f * 3.25f, "3.25 GB"},
        {1099511627776.0f * 2048, "2048 TB"},
    };
    for (auto& [len, text] : cases) EXPECT_EQ(FileSize::Get(len), text) << len;
}

struct Probe : LauncherComponentSingleton<Probe> {};
struct Other : LauncherComponentSingleton<Other> {};

using SingletonTest = LauncherFixture;

TEST_F(SingletonTest, TheRegisterDestroysEveryInstanceLastFirstAndInstComesBack) {
    // The register is static and may hold entries from earlier work. Emptying it makes the count
    // of 3 below exact.
    ComponentCreateSwitch::DestroyAll();
    auto first = Probe::Inst();
    EXPECT_TRUE(Probe::IsCreated());
    EXPECT_EQ(Probe::Inst(), first);
    EXPECT_TRUE(first->sceneObject()->IsPersistent());
    auto replaced = Probe::CreateInst();  // a second creation: two register entries
    EXPECT_NE(replaced, first);
    Other::Inst();
    // Two entries come from Probe, whose replaced instance keeps its own, and one from Other.
    EXPECT_EQ(ComponentCreateSwitch::Count(), 3u);
    ComponentCreateSwitch::DestroyAll();
    EXPECT_FALSE(Probe::IsCreated());
    EXPECT_FALSE(Other::IsCreated());
    EXPECT_EQ(ComponentCreateSwitch::Count(), 0u);
    Probe::DestroyInst();  // nothing left: nothing happens
    EXPECT_NE(Probe::Inst(), nullptr);
    EXPECT_TRUE(Probe::IsCreated());
    ComponentCreateSwitch::DestroyAll();
}

TEST_F(SingletonTest, ShippedFilesAreReadOnTheCallingThreadWithoutAFrame) {
    auto shipped = fs::path(engine::Application::streamingAssetsPath());
    fs::create_directories(shipped / "cfg");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader reads it.
    std::ofstream(shipped / "cfg" / "a.txt") << "shipped";
    // This file exists outside the shipped folder. The loader is later asked for it through a path
    // with two dots and must return nothing and log an error.
    std::ofstream(dir / "app" / "secret.txt") << "no";
    auto loader = ShippedFileLoader::Inst();
    const int frame = engine->frameCount();
    EXPECT_EQ(loader->LoadText("cfg/a.txt"), "shipped");
    EXPECT_EQ(loader->LoadBinary("cfg/a.txt"), std::optional<std::string>("shipped"));
    EXPECT_EQ(engine->frameCount(), frame);
    EXPECT_EQ(loader->LoadText("cfg/none.txt"), "");
    EXPECT_EQ(loader->LoadBinary("../secret.txt"), std::nullopt);
    EXPECT_EQ(log->Count(engine::LogKind::Error, "cfg/none.txt"), 1);
    EXPECT_EQ(log->Count(engine::LogKind::Error, "secret.txt"), 1);
    ComponentCreateSwitch::DestroyAll();
}

// The quality records keep their member names in the stored form, so authored files read
// back whole, and a member that is absent keeps its default.
TEST_F(SingletonTest, QualityAssetsLoadFromTheLauncherPackageInTheirStoredForm) {
    // The values set here differ from the defaults, such as 30, 45, 60, 90 for m_FrameInfos, so a
    // load that fell back to defaults would fail.
    QualityConfigAsset config;
    config.m_FrameInfos = {24, 30, 60, 120};
    config.m_ShadowInfos[2].m_ShadowCascades = ShadowCascadesOption::FourCascades;
    config.m_WaterInfos[0].m_Caustics = false;
    DeviceGPUAsset gpu;
    gpu.AdrnoModelNames = {"640", "730"};
    gpu.AdrnoQuality.resize(2);
    gpu.AdrnoQuality[1].RecValues = {2, 1, 1, 1, 1, 1, 1, 1};
    gpu.AndroidCommonQuality.LowValues = {0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(tools::PackageBuilder::BuildFromAssets(
        Define::PackageName, "1",
        {{"Assets/Launcher/Configs/QualityConfigAsset.data", config.ToJson()},
         {"Assets/Launcher/Configs/DeviceGPUAsset.data", gpu.ToJson()},
         {"Assets/Launcher/Configs/Partial.data", R"({"m_FrameTypes": [3, 2]})"},
         {"Assets/Launcher/Configs/Broken.data", R"({"m_FrameInfos": "fast"})"},
         {"Assets/Launcher/Configs/localization.txt", "str1=hello"}},
        engine::Application::streamingAssetsPath() + "/Packages/launcher"));
    auto package = *engine::assets::AssetPackages::CreatePackage(Define::PackageName);
    // The package has to be built on disk before this starts, and loading waits until frames have
    // carried the initialization through.
    auto init = package->InitializeAsync({});
    ASSERT_TRUE(Pump([&] { return init->IsDone(); }));

    auto loadedConfig =
        LauncherLoadMgr::LoadConfigAsset("Assets/Launcher/Configs/QualityConfigAsset.data");
    ASSERT_NE(loadedConfig, nullptr);
    EXPECT_EQ(loadedConfig->m_FrameInfos, (std::vector<int>{24, 30, 60, 120}));
    EXPECT_EQ(loadedConfig->m_ShadowInfos[2].m_ShadowCascades, ShadowCascadesOption::FourCascades);
    EXPECT_FALSE(loadedConfig->m_WaterInfos[0].m_Caustics);
    // Each entry is a running total of the cascade shares, so the third is 0.067 + 0.2 + 0.467 =
    // 0.734.
    EXPECT_EQ(loadedConfig->m_ShadowInfos[0].ConversionCascade4()[2], 0.067f + 0.2f + 0.467f);
    auto loadedGpu = LauncherLoadMgr::LoadGpuAsset("Assets/Launcher/Configs/DeviceGPUAsset.data");
    ASSERT_NE(loadedGpu, nullptr);
    EXPECT_EQ(loadedGpu->AdrnoModelNames[1], "730");
    EXPECT_EQ(loadedGpu->AdrnoQuality[1].RecValues[0], 2);
    // This member was not set above, so the 3 is a default that survived being written and read
    // back.
    EXPECT_EQ(loadedGpu->AndroidDefaultQualitys[2][6], 3);

    auto partial = LauncherLoadMgr::LoadConfigAsset("Assets/Launcher/Configs/Partial.data");
    ASSERT_NE(partial, nullptr);
    // Enums are stored as numbers: 3 reads as NoLimit and 2 as High. The listed values replace the
    // default list as a whole.
    EXPECT_EQ(partial->m_FrameTypes,
              (std::vector<FrameQualityType>{FrameQualityType::NoLimit, FrameQualityType::High}));
    EXPECT_EQ(partial->m_FrameInfos, (std::vector<int>{30, 45, 60, 90}));
    EXPECT_EQ(partial->m_TextureInfos.size(), 3u);
    // A member of the wrong kind fails the whole asset, whereas an absent one just keeps its
    // default.
    EXPECT_EQ(LauncherLoadMgr::LoadConfigAsset("Assets/Launcher/Configs/Broken.data"), nullptr);
    EXPECT_EQ(LauncherLoadMgr::LoadGpuAsset("Assets/Launcher/Configs/None.data"), nullptr);
    EXPECT_EQ(LauncherLoadMgr::LoadTextAsset("Assets/Launcher/Configs/localization.txt"),
              std::optional<std::string>("str1=hello"));
}

}  // namespace
}  // namespace vorn::launcher

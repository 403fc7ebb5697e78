/*
 * These tests follow a graphics quality choice from the device to the screen. AnalysisGameQuality
 * matches the GPU or device name to a table row and fills the preset lists; CustomQualityManager
 * holds those lists, the current preset and the stored settings; its change callbacks lead to
 * QualitySetEffective and the scene setting, which write engine values. The manager's state is
 * static and shared, so order matters: Process comes before UpdateQuality, and LoadQualityManager
 * before presets are applied. Preset lists are indexed 0 Low, 1 Middle, 2 High, 3 Recommend, 4
 * Custom and 5 maximum, and each list holds one level per aspect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DeviceInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/SceneObject.h"
#include "engine/rendering/OceanSettings.h"
#include "engine/rendering/RenderSettingsAsset.h"
#include "engine/rendering/RenderingValues.h"
#include "launcher/quality/AnalysisGameQuality.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/DeviceGPUAsset.h"
#include "launcher/quality/DeviceGpuInfoType.h"
#include "launcher/quality/QualityConfigAsset.h"
#include "launcher/quality/QualitySetEffective.h"
#include "launcher/quality/QualityStartup.h"
#include "launcher/quality/SceneQualityConfigSetting.h"
#include "launcher/tests/LaunchScreenFixture.h"

using namespace vorn;
using namespace vorn::launcher;
using engine::LogKind;
using engine::PlayerPreferences;
using Q = CustomQualityManager;
using Preset = CustomQualityManager::ConfigQuality;

namespace {

// A list of eight equal levels, so every preset of the test table reads as one number.
std::vector<int> L(int v) {
    return std::vector<int>(8, v);
}

// Fills the recommended and maximum values and leaves the other three lists empty, so a test can
// see Low, Middle and High coming from the common row even when a model matches.
DeviceGpuInfo Model(int rec, int max) {
    DeviceGpuInfo row;
    row.RecValues = L(rec);
    row.MaxValues = L(max);
    return row;
}

// Rows whose numbers tell which one was taken: the common row gives 1..5 for Low, Middle,
// High, recommended and maximum; each family's models give their own.
std::shared_ptr<DeviceGPUAsset> TestTable() {
    auto t = std::make_shared<DeviceGPUAsset>();
    DeviceGpuInfo common;
    common.LowValues = L(1);
    common.MiddleValues = L(2);
    common.HighValues = L(3);
    common.RecValues = L(4);
    common.MaxValues = L(5);
    t->AndroidCommonQuality = common;
    t->IosCommonQuality = common;
    // Names and rows are paired by index: "640" at 0 belongs to Model(12, 13) and "(tm)" at 2 to
    // Model(10, 11). Inserting a name without its row shifts every later pair.
    t->AdrnoModelNames = {"640", "730", "(tm)"};
    t->AdrnoQuality = {Model(12, 13), Model(14, 15), Model(10, 11)};
    t->TegraModelNames = {"x1"};
    t->TegraQuality = {Model(20, 21)};
    t->PowerVRModelNames = {"ge8320"};
    t->PowerVRQuality = {Model(30, 31)};
    t->PowerVR_SGXModelNames = {"544mp"};
    t->PowerVR_SGXQuality = {Model(32, 33)};
    // The last two names are deliberate misfits: "short" points to a row with two recommended
    // values instead of eight, and "orphan" at index 3 has no row.
    t->MaliModelNames = {"g76 mc4", "g57", "short", "orphan"};
    t->MaliQuality = {Model(40, 41), Model(42, 43), {{}, {}, {}, {1, 2}, L(9)}};  // no 4th row
    t->SamsungXclipseModelNames = {"920"};
    t->SamsungXclipseQuality = {Model(50, 51)};
    t->IOSModelNames = {"iPhone14,2"};
    t->IOSQuality = {Model(60, 61)};
    return t;
}

// Reads the first value, which stands for the whole row because L makes all eight equal. The list
// must not be empty, which is why the test that runs before Process examines the list itself.
int Rec() {
    return Q::GetQualityValueListByQuality(3)->front();
}
// Maximum for aspect 0, or -1 when no maximum list has been set.
int Max() {
    return Q::GetMaxQuality(0).value_or(-1);
}

struct QualityTest : vorn::launcher::testing::LaunchScreenFixture {};

TEST_F(QualityTest, GpuNamesToRows) {
    struct Case {
        const char* gpu;
        int rec, max;
        const char* logged;
    } cases[] = {
        {"Adreno (TM) 640", 12, 13, "AnalysisAdreno"},
        {"Adreno (TM) 999", 10, 11, "AnalysisAdreno"},  // the listed bracketed mark matches
        {"Adreno 999", 2, 5, nullptr},                  // unlisted model: common Middle and max
        {"adreno 730", 14, 15, "AnalysisAdreno"},
        {"Adreno(TM) 640", 2, 5, nullptr},  // the mark glued on: no token "640"
        {"NVIDIA Tegra X1", 20, 21, "AnalysisTegra"},
        {"Tegra X1", 20, 21, "AnalysisTegra"},
        {"PowerVR Rogue GE8320", 30, 31, "AnalysisPowerVR"},
        {"Imagination 544MP", 32, 33, "AnalysisPowerVR_SGX"},  // then the SGX list
        {"Mali-G76 MC4", 40, 41, "AnalysisMali"},              // the whole token after "-"
        {"ARM-Mali-G57", 42, 43, "AnalysisMali"},              // first token not a family word
        {"Some Mali-G76 MC4", 40, 41, "AnalysisMali"},         // "mali" anywhere enters the search
        {"Mali-G710", 2, 5, nullptr},
        {"Vivante GC7000UL", 1, 5, "AnalysisVivante"},  // Recommend = the common Low row
        {"Samsung Xclipse 920", 2, 5, nullptr},         // listed, but no search reads it
        {"", 2, 5, nullptr},
    };
    // The table is handed over once; after that, each case changes the device name and calls
    // UpdateQuality, which reads the name afresh and replaces the lists of the previous case.
    AnalysisGameQuality::Process(TestTable());
    for (auto& c : cases) {
        engine::DeviceInfo::SetGraphicsDeviceName(c.gpu);
        // Clearing the log per case keeps the count of 1 below from including earlier names.
        log->Clear();
        AnalysisGameQuality::UpdateQuality();
        EXPECT_EQ(Rec(), c.rec) << c.gpu;
        EXPECT_EQ(Max(), c.max) << c.gpu;
        // Low, Middle and High come from the common row for every GPU in the list; a matching
        // model changes the recommended and maximum values.
        EXPECT_EQ(Q::GetQualityValueListByQuality(0)->front(), 1) << c.gpu;
        EXPECT_EQ(Q::GetQualityValueListByQuality(1)->front(), 2) << c.gpu;
        EXPECT_EQ(Q::GetQualityValueListByQuality(2)->front(), 3) << c.gpu;
        EXPECT_EQ(log->Count(LogKind::Error, std::string("::::") + c.gpu), 1) << c.gpu;
        if (c.logged) {
            EXPECT_TRUE(log->Contains(c.logged)) << c.gpu;
        }
    }
}

TEST_F(QualityTest, MaliPairRuleAndAdrenoTrace) {
    auto table = TestTable();
    // The pair "g78 mp20" sits at index 0 and the bare "mp20" at index 2. No case expects 74, the
    // value of the bare name's row, so a name with both parts has to resolve to the pair.
    table->MaliModelNames = {"g78 mp20", "", "mp20"};
    table->MaliQuality = {Model(70, 71), Model(72, 73), Model(74, 75)};
    struct Case {
        const char* gpu;
        int rec;
    } cases[] = {
        {"Mali-G78-MP20", 70},  // the pair of the second token and the next
        {"Mali-G78 MP20", 70},  // the whole second token
        {"Mali-T880", 72},      // two tokens: the pair is empty and the empty name matches
        {"Mali-G78-MP20-X", 70},
    };
    AnalysisGameQuality::Process(table);
    for (auto& c : cases) {
        engine::DeviceInfo::SetGraphicsDeviceName(c.gpu);
        AnalysisGameQuality::UpdateQuality();
        EXPECT_EQ(Rec(), c.rec) << c.gpu;
    }

    engine::DeviceInfo::SetGraphicsDeviceName("Adreno 640");
    log->Clear();
    AnalysisGameQuality::UpdateQuality();
    // "640" is at index 0 of the list, which is the number traced here. Each of the two following
    // traces prints one line for each of the row's eight recommended values, all 12.
    EXPECT_EQ(log->Count(LogKind::Error, "::::0"), 1);
    EXPECT_EQ(log->Count(LogKind::Error, "aaa:::12"), 8);
    EXPECT_EQ(log->Count(LogKind::Error, "bbb:::12"), 8);
}

TEST_F(QualityTest, MissingOrShortRowsFallBackToTheCommonRows) {
    AnalysisGameQuality::Process(TestTable());
    for (const char* gpu : {"Mali-short", "Mali-orphan"}) {
        engine::DeviceInfo::SetGraphicsDeviceName(gpu);
        log->Clear();
        AnalysisGameQuality::UpdateQuality();
        // The "short" row has a full maximum list of 9s, yet 5 is expected: a row with one
        // incomplete list is dropped as a whole, so recommended and maximum values never come from
        // different sources. The name without a row ends the same way, with Middle (2) as
        // recommendation.
        EXPECT_EQ(Rec(), 2) << gpu;
        EXPECT_EQ(Max(), 5) << gpu;
        EXPECT_EQ(log->Count(LogKind::Error, "the common rows are used"), 1) << gpu;
    }
}

TEST_F(QualityTest, BeforeProcessAndIos) {
    // Without a table the call logs an error and leaves the recommended list empty.
    AnalysisGameQuality::UpdateQuality();
    EXPECT_EQ(log->Count(LogKind::Error, "no device table before Process"), 1);
    EXPECT_TRUE(Q::GetQualityValueListByQuality(3)->empty());
    AnalysisGameQuality::Process(nullptr);
    // The count is 2 because the earlier message, "no device table before Process", also contains
    // this text.
    EXPECT_EQ(log->Count(LogKind::Error, "no device table"), 2);

    AnalysisGameQuality::Process(TestTable());
    // The blanks around the model name must be trimmed for it to match the listed "iPhone14,2".
    engine::DeviceInfo::SetDeviceModel("  iPhone14,2 ");
    AnalysisGameQuality::AnalysisIOSGpuDevice();
    EXPECT_EQ(Rec(), 60);
    engine::DeviceInfo::SetDeviceModel("iPhone99,1");
    AnalysisGameQuality::AnalysisIOSGpuDevice();
    // An unlisted iOS model is recommended the High row, whereas an unlisted Android GPU gets
    // Middle.
    EXPECT_EQ(Rec(), 3);  // the common High row
    EXPECT_EQ(Max(), 5);
    EXPECT_EQ(ToString(DeviceGpuInfoType::Frame), "帧率");
    // The maximum has no label of its own and yields an empty text.
    EXPECT_EQ(ToString(DeviceGpuInfoType::Max), "");
}

TEST_F(QualityTest, AuthoringHelpersStartRowsFromTheDefaultRows) {
    const auto row = [](int r) {
        const auto& d = DeviceGPUAsset::kDefaultRows[static_cast<size_t>(r)];
        return std::vector<int>(d.begin(), d.end());
    };
    DeviceGPUAsset table = *TestTable();
    // The helper appends the new row to the list it is given and also returns it, so the list
    // grows from 3 to 4.
    const DeviceGpuInfo android = table.InitAndroidData(table.AdrnoQuality);
    EXPECT_EQ(table.AdrnoQuality.size(), 4u);
    EXPECT_EQ(android.RecValues, row(1));
    EXPECT_EQ(android.MaxValues, row(2));
    EXPECT_TRUE(android.LowValues.empty());
    const DeviceGpuInfo ios = table.InitIosData(table.IOSQuality);
    // iOS rows start with the third default row as both recommendation and maximum; Android rows
    // start with the second as recommendation.
    EXPECT_EQ(ios.RecValues, row(2));
    EXPECT_EQ(ios.MaxValues, row(2));
    DeviceGpuInfo kept;
    kept.RecValues = L(7);
    // The three common rows share the same Low, Middle, High and maximum defaults. The Android and
    // iOS helpers take an existing row as their start, the PC one takes none.
    for (const auto& common : {table.InitAndroidCommonDatas(kept), table.InitIosCommonDatas(kept),
                               table.InitPcCommonDatas()}) {
        EXPECT_EQ(common.LowValues, row(0));
        EXPECT_EQ(common.MiddleValues, row(1));
        EXPECT_EQ(common.HighValues, row(2));
        EXPECT_EQ(common.MaxValues, row(2));
    }
    EXPECT_EQ(table.InitAndroidCommonDatas(kept).RecValues, L(7));  // a given row keeps the rest
    // Clearing empties model names, model rows and common rows, but not the default rows that new
    // rows are started from.
    table.ClearAll();
    EXPECT_TRUE(table.AdrnoModelNames.empty() && table.MaliQuality.empty() &&
                table.IOSQuality.empty() && table.AndroidCommonQuality.LowValues.empty() &&
                table.IosCommonQuality.MaxValues.empty());
    EXPECT_EQ(table.AndroidDefaultQualitys, DeviceGPUAsset::kDefaultRows);  // defaults stay
}

// --- presets and stored settings ------------------------------------------------------------

struct Counter {
    std::vector<int> calls = std::vector<int>(8, 0);
    // Registers one callback for each aspect slot from 0 to 7. The callbacks capture this, so the
    // Counter must stay alive and in place while presets are switched, and hooking it twice would
    // count each change double.
    void Hook() {
        for (int i = 0; i < 8; ++i)
            Q::AddQualityChange(i, [this, i] { ++calls[static_cast<size_t>(i)]; });
    }
    bool AllOnce() const { return calls == std::vector<int>(8, 1); }
    bool None() const { return calls == std::vector<int>(8, 0); }
    void Clear() { calls.assign(8, 0); }
};

TEST_F(QualityTest, PresetsToStoredSettingsWithTheirKeys) {
    Q::LoadQualityManager();
    // Recommend and Custom get lists while Low, Middle and High stay empty. Both facts matter
    // below: Custom must be seen to empty, and the fixed presets must run no callbacks.
    Q::InitQuality(L(1), 3);
    Q::InitQuality(L(1), 4);
    Counter counter;
    counter.Hook();
    // Each row gives the value expected under a key after switching to Low, Middle or High.
    // RenderScale follows the level as 0, 1, 2, while Bloom is 0, 1, 1 and HDR is 1 throughout.
    struct Stored {
        const char* key;
        float level0, level1, level2;
    } keys[] = {
        {"CustomQualityManager.AQuality_GameQuality", 0, 1, 2},
        {"CustomQualityManager.AQuality_HDR", 1, 1, 1},
        {"CustomQualityManager.AQuality_TextureHighQuality", 1, 1, 1},
        {"CustomQualityManager.AQuality_RenderScale", 0, 1, 2},
        {"CustomQualityManager.AQuality_Bloom", 0, 1, 1},
        {"CustomQualityManager.AQuality_SSAO", 0, 0, 1},
        {"CustomQualityManager.AQuality_MotionBlur", 0, 0, 0},
        {"CustomQualityManager.AQuality_VolumeLight", 0, 0, 1},
        {"CustomQualityManager.AQuality_AntiAliasting", 0, 0, 0},
        {"CustomQualityManager.AQuality_ModelHighQuality", 0, 1, 1},
        {"CustomQualityManager.AQuality_ShadowQuality", 0, 1, 2},
        {"CustomQualityManager.AQuality_RenderQuality", 0, 1, 2},
        {"CustomQualityManager.ACustomQuality_DOF", 0, 0, 1},
        {"CustomQualityManager.ACustomQuality_SCREEN_MODE", 0, 0, 0},
        {"CustomQualityManager.ACustomQuality_Custom", 0, 0, 0},
    };
    for (Preset p : {Preset::Low, Preset::Middle, Preset::High}) {
        // Set to true before each switch so that the false expected afterwards proves the preset
        // cleared it.
        Q::SetCustomQuality(true);
        counter.Clear();
        Q::SetCurQuality(p);
        EXPECT_EQ(Q::CurQuality(), p);
        EXPECT_TRUE(Q::GetQualityValueListByQuality(4)->empty());  // Custom emptied
        EXPECT_FALSE(Q::CustomQuality());
        for (auto& k : keys) {
            const float want = p == Preset::Low      ? k.level0
                               : p == Preset::Middle ? k.level1
                                                     : k.level2;
            // The default of -1 tells a key that was never written from one holding 0.
            EXPECT_EQ(PlayerPreferences::GetFloat(k.key, -1), want)
                << k.key << " preset " << int(p);
        }
        // The Low..High lists are empty here, so the callbacks follow the game quality's own run
        // over the current preset: none.
        EXPECT_TRUE(counter.None());
    }

    // Recommend leaves the settings as they are and runs every aspect once.
    Q::InitQuality(L(1), 1);
    Q::SetCustomQuality(true);
    counter.Clear();
    Q::SetCurQuality(Preset::Recommend);
    EXPECT_TRUE(Q::CustomQuality());
    // The value 2 is left over from High, the last preset of the loop, since Recommend writes no
    // game quality.
    EXPECT_EQ(PlayerPreferences::GetFloat("CustomQualityManager.AQuality_GameQuality"), 2);
    EXPECT_TRUE(counter.AllOnce());
    counter.Clear();
    Q::SetCurQuality(Preset::Middle);
    // Middle was given a list just above, so switching to it now runs each aspect once, where the
    // loop saw none.
    EXPECT_TRUE(counter.AllOnce());
    EXPECT_EQ(PlayerPreferences::GetFloat("CustomQualityManager.AQuality_Bloom"), 1);
    counter.Clear();
    // While this flag is set, presets can be switched without running change callbacks. It is
    // static state, so it has to be switched off again afterwards.
    Q::SetSetQualityWithoutChange(true);
    Q::SetCurQuality(Preset::Recommend);
    Q::SetCurQuality(Preset::Middle);
    EXPECT_TRUE(counter.None());
    Q::SetSetQualityWithoutChange(false);

    Q::SaveCurQuality();
    EXPECT_EQ(PlayerPreferences::GetInt("CurQuality"), 1);
    Q::InitQuality({2, 0, 1}, 4);
    Q::SaveCustomQualityValueList();
    EXPECT_EQ(PlayerPreferences::GetString("CustomQualityValueList"), "2,0,1");
    Q::InitQuality({}, 4);
    // The key is deleted first, so its absence after the save shows that nothing was written, not
    // that an old text was removed.
    PlayerPreferences::DeleteKey("CustomQualityValueList");
    Q::SaveCustomQualityValueList();  // an empty list stores nothing
    EXPECT_FALSE(PlayerPreferences::HasKey("CustomQualityValueList"));
}

TEST_F(QualityTest, OutOfRangeLevelsAreLoggedAndLeaveTheValue) {
    Q::LoadQualityManager();
    Q::InitQuality(L(1), 3);
    Q::SetCurQuality(Preset::Recommend);
    Q::SetCurQuality(9);
    // A refused preset number leaves the previous choice in place.
    EXPECT_EQ(Q::CurQuality(), Preset::Recommend);
    EXPECT_EQ(log->Count(LogKind::Error, "no preset 9"), 1);
    // Valid preset indices run from 0 to 5, so 6 is the first one refused.
    Q::InitQuality(L(7), 6);
    EXPECT_EQ(log->Count(LogKind::Error, "InitQuality: no preset 6"), 1);
    EXPECT_EQ(Q::GetQualityByType(12), 0);
    EXPECT_EQ(log->Count(LogKind::Error, "aspect 12 is outside"), 1);
    EXPECT_FALSE(Q::GetMaxQuality(0).has_value());  // no maximum list yet
    Q::SetGameQuality(-1);
    EXPECT_EQ(log->Count(LogKind::Error, "game quality -1"), 1);
    // There are eight callback slots, 0 to 7; registering for slot 8 returns 0.
    EXPECT_EQ(Q::AddQualityChange(8, [] {}), 0);

    // A preset longer than the aspect slots runs only the 8 slots.
    Counter counter;
    counter.Hook();
    Q::InitQuality(L(1), 4);
    Q::InitQuality(std::vector<int>(12, 1), 4);
    Q::SetCurQuality(Preset::Custom);
    EXPECT_TRUE(counter.AllOnce());

    // A stored level outside the tables reads the nearest row, logged once per table.
    Q::SetSettingValue(CustomQualitySetting::CustomQuality_RenderQuality, 7, false);
    EXPECT_EQ(Q::lodBias(), 1.0f);
    // The repeated read returns the same clamped row without a second log line, which the count of
    // 1 below checks.
    EXPECT_EQ(Q::lodBias(), 1.0f);
    EXPECT_EQ(log->Count(LogKind::Error, "level 7 is outside the table LodBiasValues"), 1);
    Q::SetSettingValue(CustomQualitySetting::CustomQuality_RenderQuality, 1e30f, false);
    // 1e30 does not fit into an int, and a plain cast of such a value would be undefined in C++,
    // so the conversion has to clamp.
    EXPECT_EQ(Q::RenderQuality(), INT32_MAX);  // saturates
}

TEST_F(QualityTest, SettingsLoadFromPreferencesWithLevelDefaults) {
    // Preferences are written before LoadQualityManager because settings are read from them at
    // that moment, and a second load does nothing.
    PlayerPreferences::SetFloat("CustomQualityManager.AQuality_GameQuality", 0);
    PlayerPreferences::SetFloat("CustomQualityManager.AQuality_TargetFPS", 60);
    PlayerPreferences::SetFloat("CustomQualityManager.AQuality_SSAO", 1);
    Q::LoadQualityManager();
    Q::LoadQualityManager();  // once per process
    EXPECT_TRUE(Q::QualityManagerInited());
    // The repeated load must not register the aspects again, so the count stays at 8.
    EXPECT_EQ(Q::QualityChangeCount(), 8);
    EXPECT_EQ(Q::GameQuality(), 0);
    EXPECT_TRUE(Q::FPS_60());
    // Level 0 would give SSAO off; the stored 1 takes precedence.
    EXPECT_TRUE(Q::SSAO());               // stored beats the level default
    EXPECT_FALSE(Q::Bloom() == false);    // always on
    EXPECT_FALSE(Q::ModelHighQuality());  // level 0 default
    EXPECT_TRUE(Q::enableModelLODSimple());
    EXPECT_FALSE(Q::enableLightFlare());  // render quality 0
    EXPECT_EQ(Q::GetScreenBase(), (std::pair{1920, 1080}));
    Q::SetOverrideQuality(2);
    // The override changes what GameQuality reports while DefaultQuality still returns the loaded
    // 0. Settings then read from level 2, until -1 removes the override.
    EXPECT_EQ(Q::GameQuality(), 2);
    EXPECT_EQ(Q::DefaultQuality(), 0);
    EXPECT_TRUE(Q::ModelHighQuality());  // the override's table, not the stored value
    EXPECT_TRUE(Q::DOF());
    Q::SetOverrideQuality(-1);
    Q::SetDOF(true);  // marks the choice custom, committed at once
    EXPECT_TRUE(Q::CustomQuality());
    EXPECT_EQ(PlayerPreferences::GetFloat("CustomQualityManager.ACustomQuality_DOF"), 1);
    Q::SetScreenMode(EScreenMode::ScreenMode_HD);
    EXPECT_EQ(Q::GetScreenBase(), (std::pair{2400, 1080}));
}

TEST_F(QualityTest, StoredGameQualityOutsideTheLevelsUsesTheDefaultLevel) {
    PlayerPreferences::SetFloat("CustomQualityManager.AQuality_GameQuality", 7);
    Q::LoadQualityManager();
    EXPECT_EQ(log->Count(LogKind::Error, "stored game quality 7 is not a level"), 1);
    // SSAO is on by default at level 2 but off at levels 0 and 1, so true shows which level
    // replaced the invalid 7.
    EXPECT_TRUE(Q::SSAO());  // level 2 default
}

// --- effects --------------------------------------------------------------------------------

TEST_F(QualityTest, EffectsFollowTheCurrentPreset) {
    Q::LoadQualityManager();
    // The configuration is supplied before the preset is chosen, so the effects have their tables
    // when the callbacks run.
    QualitySetEffective::Inst().Init(std::make_shared<QualityConfigAsset>());
    // shadow, water, environment, model, particle, render scale, frame, texture
    Q::InitQuality({2, 1, 1, 2, 0, 1, 3, 0}, 3);
    Q::SetCurQuality(Preset::Recommend);
    // Frame level 3 selects a cap of 90, and render scale level 1 selects 1.0.
    EXPECT_EQ(engine->frameRateCap(), 90);
    EXPECT_EQ(Q::renderScale(), 1.0f);
    EXPECT_EQ(engine::RenderingValues::globalTextureMipmapLimit(), 2);  // low texture: limit 2
    EXPECT_EQ(QualitySetEffective::Inst().GetSceneMeshQuality(), 2);

    // The scene's own table is altered in row 2 for shadows and water, so the values read back
    // below can be told from the defaults.
    QualityBaseConfigAsset scene;
    scene.m_ShadowInfos[2].m_ShadowCascades = ShadowCascadesOption::FourCascades;
    scene.m_ShadowInfos[2].m_ShadowDistance = 80;
    scene.m_ShadowInfos[2].m_SoftShadowsSupported = true;
    scene.m_WaterInfos[2].m_Caustics = false;
    scene.m_WaterInfos[2].m_EnvironmentIntensityMultiplier = 0.5f;
    QualitySetEffective::Inst().EffectiveSub(&scene);
    auto pipeline = engine::RenderSettingsAsset::Current();
    EXPECT_EQ(pipeline->shadowCascadeCount, 4);
    EXPECT_EQ(pipeline->shadowDistance, 80);
    EXPECT_NEAR(pipeline->cascade4Split.z, 0.734f, 1e-5);
    EXPECT_EQ(pipeline->mainLightShadowmapResolution, 2048);
    EXPECT_EQ(Q::mainLightShadowmapResolution(), 2048);
    EXPECT_TRUE(Q::supportsSoftShadows());
    EXPECT_TRUE(Q::supportsMainLightShadows());
    EXPECT_FALSE(engine::OceanSettings::Global().caustics);  // water level 1: row 2
    EXPECT_EQ(engine::RenderingValues::reflectionIntensity(), 0.5f);
    EXPECT_EQ(Q::bloomSkipIteraions(), 2);
    EXPECT_TRUE(Q::bloomHighQuality());

    // Levels that index no row are logged and change nothing.
    Q::InitQuality({9, -2, 1, 2, 0, 5, 7, 4}, 3);
    // Callbacks are held back during the switch so that the bad levels are not applied and logged
    // early. The log is then cleared, and the two explicit calls account for all the errors
    // counted.
    Q::SetSetQualityWithoutChange(true);
    Q::SetCurQuality(Preset::Recommend);
    Q::SetSetQualityWithoutChange(false);
    // The scene's water row holds false, so a value that remains true shows that no row was
    // applied.
    engine::OceanSettings::Global().caustics = true;
    log->Clear();
    QualitySetEffective::Inst().EffectiveAll();
    QualitySetEffective::Inst().EffectiveSub(&scene);
    EXPECT_EQ(engine->frameRateCap(), 90);
    EXPECT_EQ(Q::renderScale(), 1.0f);
    EXPECT_EQ(pipeline->shadowDistance, 80);
    EXPECT_TRUE(engine::OceanSettings::Global().caustics);  // water -2: no row
    EXPECT_EQ(Q::bloomSkipIteraions(), 2);
    // Five levels lie outside their tables: shadow 9, water -2, render scale 5, frame 7 and
    // texture 4. The environment, model and particle levels are valid and add no error.
    EXPECT_EQ(log->Count(LogKind::Error, "QualitySetEffective: index"), 5);
}

TEST_F(QualityTest, SceneSettingFollowsShadowAndWaterAndLetsGo) {
    Q::LoadQualityManager();
    Q::InitQuality({1, 2, 0, 0, 0, 1, 0, 0}, 3);
    Q::SetCurQuality(Preset::Recommend);
    auto table = std::make_shared<QualityBaseConfigAsset>();
    table->m_ShadowInfos[1].m_ShadowDistance = 33;
    auto object = engine::SceneObject::Create("scene quality");
    // The object is inactive while its component is attached and filled, so activation finds both
    // tables and the index already set.
    object->SetActivated(false);
    auto setting = object->Attach<SceneQualityConfigSetting>();
    setting->QualityBaseConfigAssets = {std::make_shared<QualityBaseConfigAsset>(), table};
    setting->curIndex = 1;
    object->SetActivated(true);
    EXPECT_EQ(SceneQualityConfigSetting::Inst(), setting.get());
    // Index 1 picks the second table and shadow level 1 picks its second row, which holds the
    // distance 33.
    EXPECT_EQ(engine::RenderSettingsAsset::Current()->shadowDistance, 33);
    EXPECT_EQ(Q::mainLightShadowmapResolution(), 1024);

    setting->EffectiveSub(5);  // ignored
    setting->EffectiveSub(-1);
    // With two tables, 5 and -1 are both outside the list; the index stays at 1.
    EXPECT_EQ(setting->GetCurIndex(), 1);
    table->m_ShadowInfos[1].m_ShadowDistance = 44;
    Q::SetCurQuality(Preset::Recommend);  // aspects 0 and 1 run: the table again
    EXPECT_EQ(engine::RenderSettingsAsset::Current()->shadowDistance, 44);

    // Destroying the object clears the shared instance and detaches it from quality changes. The
    // later edit to 55 is therefore not picked up, and the pipeline keeps 44.
    engine->DestroyAtOnce(object.get());
    EXPECT_EQ(SceneQualityConfigSetting::Inst(), nullptr);
    table->m_ShadowInfos[1].m_ShadowDistance = 55;
    Q::SetCurQuality(Preset::Recommend);
    EXPECT_EQ(engine::RenderSettingsAsset::Current()->shadowDistance, 44);
}

// --- start-up restore -----------------------------------------------------------------------

TEST_F(QualityTest, CurQualityRestoresTheStoredChoice) {
    // Each case stores a preset number and a list text, then states what start-up should make of
    // them. In the capped case the second value, 9, exceeds the maximum of 2 for that aspect and
    // becomes 2, while the last value, -1, is below its maximum and stays.
    struct Case {
        const char* name;
        int cur;            // -1: none stored
        const char* saved;  // nullptr: none stored
        Preset preset;
        // Expected content of the Custom list after the restore. It stays empty when another
        // preset was stored, even if a valid list text exists.
        std::vector<int> custom;
        // False where the stored text is dropped: a list of another length or with a value that is
        // not an integer is erased, not kept for the next start.
        bool listKept;
        const char* logged;
    } cases[] = {
        {"nothing stored", -1, nullptr, Preset::Recommend, {}, false, nullptr},
        {"custom capped at the maximum",
         4,
         "3,9,0,0,0,0,0,-1",
         Preset::Custom,
         {3, 2, 0, 0, 0, 0, 0, -1},
         true,
         nullptr},
        {"another length", 4, "1,2,3", Preset::Recommend, {}, false, nullptr},
        {"not an integer",
         4,
         "1,2,x,0,0,0,0,0",
         Preset::Recommend,
         {},
         false,
         "\"x\" is not an integer"},
        {"a decimal", 4, "1,2,1.5,0,0,0,0,0", Preset::Recommend, {}, false, "is not an integer"},
        {"blanks and signs",
         4,
         " 1,+2 ,0,0,0,0,0,0",
         Preset::Custom,
         {1, 2, 0, 0, 0, 0, 0, 0},
         true,
         nullptr},
        {"list kept, other preset", 1, "1,1,1,1,1,1,1,1", Preset::Middle, {}, true, nullptr},
        {"preset outside the list", 9, nullptr, Preset::Recommend, {}, false, "no preset 9"},
    };
    for (auto& c : cases) {
        // The manager loads once, so it must be reset before each case; otherwise a later case
        // would run on the state of the one before.
        CustomQualityManager::Reset();
        PlayerPreferences::DeleteAll();
        Q::LoadQualityManager();
        Q::InitQuality(L(1), 3);
        // This is the maximum list that a restored Custom list is capped against, aspect by
        // aspect.
        Q::InitQuality({3, 2, 2, 2, 2, 2, 3, 2}, 5);
        if (c.cur >= 0) PlayerPreferences::SetInt("CurQuality", c.cur);
        if (c.saved) PlayerPreferences::SetString("CustomQualityValueList", c.saved);
        log->Clear();
        // Lists and preferences must be in place before this call, which reads the stored preset
        // and, for Custom, the stored text.
        QualityStartup::InitCurQuality();
        EXPECT_EQ(Q::CurQuality(), c.preset) << c.name;
        EXPECT_EQ(*Q::GetQualityValueListByQuality(4), c.custom) << c.name;
        EXPECT_EQ(PlayerPreferences::HasKey("CustomQualityValueList"), c.listKept) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log->Contains(c.logged)) << c.name;
        }
    }
}

TEST_F(QualityTest, QualityConfigFromTheLauncherPackage) {
    engine::DeviceInfo::SetGraphicsDeviceName("Adreno (TM) 740");
    // One call does the whole start-up: it reads the device table, fills the lists, and applies
    // the preset. With no stored choice the result is Recommend.
    QualityStartup::InitQualityConfig();
    EXPECT_TRUE(Q::QualityManagerInited());
    EXPECT_EQ(Q::CurQuality(), Preset::Recommend);
    EXPECT_EQ(*Q::GetQualityValueListByQuality(3), (std::vector<int>{3, 3, 2, 2, 2, 2, 3, 2}));
    // Aspect 6 is the frame rate; its maximum of 3 allows the recommended level 3.
    EXPECT_EQ(Q::GetMaxQuality(6), 3);
    EXPECT_EQ(engine->frameRateCap(), 90);  // frame level 3 with the default tables
    ASSERT_TRUE(QualitySetEffective::Inst().runtimeData().has_value());
}

// The stored tables: members read by name, a missing one keeps its default, a text that is not
// an object or holds a member of the wrong kind is refused with the table's name.
TEST(StoredQualityTables, ReadAndWriteByMemberName) {
    QualityConfigAsset config;
    config.m_FrameInfos = {24, 30};
    config.m_ShadowInfos[2].m_ShadowDistance = 120;
    // Writing and reading back must preserve both a replaced list and a single changed member
    // inside a row.
    auto again = QualityConfigAsset::FromJson(config.ToJson());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->m_FrameInfos, (std::vector<int>{24, 30}));
    EXPECT_EQ(again->m_ShadowInfos[2].m_ShadowDistance, 120);

    auto partial = QualityConfigAsset::FromJson(R"({"m_ShadowInfos":[{"m_ShadowDepthBias":2}]})");
    ASSERT_TRUE(partial.ok());
    // A list in the text replaces the default list as a whole, so one entry gives one row. Members
    // missing from that row still take their defaults, such as the distance of 50.
    ASSERT_EQ(partial->m_ShadowInfos.size(), 1u);
    EXPECT_EQ(partial->m_ShadowInfos[0].m_ShadowDepthBias, 2);
    EXPECT_EQ(partial->m_ShadowInfos[0].m_ShadowDistance, 50);
    EXPECT_EQ(partial->m_FrameInfos, QualityConfigAsset().m_FrameInfos);

    DeviceGPUAsset gpu;
    gpu.MaliModelNames = {"Mali-G78"};
    gpu.MaliQuality.emplace_back().RecValues = {1, 2};
    auto gpuAgain = DeviceGPUAsset::FromJson(gpu.ToJson());
    ASSERT_TRUE(gpuAgain.ok());
    EXPECT_EQ(gpuAgain->MaliModelNames, gpu.MaliModelNames);
    EXPECT_EQ(gpuAgain->MaliQuality.at(0).RecValues, (std::vector<int>{1, 2}));

    struct Refused {
        const char* text;
        const char* starts;
    };
    // Three kinds of refusal: valid JSON that is not an object, text that does not parse, and a
    // string where a list of numbers is expected.
    for (const Refused& c : {Refused{"[]", "quality configuration: the text is not a JSON object"},
                             Refused{"{", "quality configuration: the text is not"},
                             Refused{R"({"m_FrameInfos":"fast"})", "quality configuration: "}}) {
        auto r = QualityConfigAsset::FromJson(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        // rfind with position 0 can match at the start alone, which makes this a prefix test; the
        // rest of the message is left open.
        EXPECT_EQ(r.error().message.rfind(c.starts, 0), 0u) << r.error().message;
    }
    // The wrong kind sits inside a nested row, and the error must still carry the name of the
    // outer table.
    auto gpuRefused = DeviceGPUAsset::FromJson(R"({"MaliQuality":[{"RecValues":"x"}]})");
    ASSERT_FALSE(gpuRefused.ok());
    EXPECT_EQ(gpuRefused.error().message.rfind("device table: ", 0), 0u);
}

}  // namespace

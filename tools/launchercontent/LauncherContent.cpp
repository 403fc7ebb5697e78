/*
 * Turns fixed tables of texts, ships and GPU rows into the launcher package's assets, and gives
 * the engine the builders those assets name. For a template or the scene, Assets() stores just a
 * name as the asset's bytes, and Register() enters a builder under that same name, so the two must
 * agree letter for letter. BuildPackage() hands the whole map to PackageBuilder, which writes the
 * files. The ships are listed twice, in kShips for the texts and in kShipIds for the models and
 * the scene, so a new ship has to go into both.
 */
#include "tools/launchercontent/LauncherContent.h"

#include <nlohmann/json.hpp>

#include "engine/assets/BuiltinFileSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/InputRouter.h"
#include "launcher/Define.h"
#include "launcher/quality/DeviceGPUAsset.h"
#include "launcher/quality/QualityConfigAsset.h"
#include "launcher/quality/QualityStartup.h"
#include "launcher/quality/SceneQualityConfigSetting.h"
#include "launcher/screens/LaunchTemplates.h"
#include "launcher/ship/SceneSineCurveSetting.h"
#include "launcher/ship/ShipDataTable.h"
#include "tools/launchercontent/LaunchScreenBuilders.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::tools {
namespace {

using nlohmann::ordered_json;

// One row feeds two outputs: the names go to LocalizationText(), the rest to ShipDataText(), and
// the id ties them together through the key "str_ship_" + id.
struct Ship {
    const char* id;
    const char* nameZh;
    const char* nameEn;
    int quality, country, type;
    float length, distance, maxdistance, mindistance, height, factor;
};

// The values are positional, and maxdistance comes before mindistance: ship 1001 has length 42,
// distance 34, maxdistance 70, mindistance 18, height 3 and factor 2. Swapping two of the floats
// still compiles.
constexpr Ship kShips[] = {
    {"1001", "长风号", "Longwind", 4, 11, 11, 42, 34, 70, 18, 3, 2},
    {"1002", "破浪号", "Wavebreaker", 3, 12, 12, 32, 28, 56, 14, 2.5f, 1.5f},
    {"1003", "远航号", "Farsail", 2, 13, 13, 24, 22, 44, 12, 2, 1},
    {"1004", "潜龙号", "Deepdragon", 1, 14, 14, 20, 20, 40, 10, 1.5f, 1},
};

// key -> (ChineseSimplified, English)
const std::pair<const char*, std::pair<const char*, const char*>> kTexts[] = {
    {"str18100005", {"提示", "Notice"}},
    {"str18100001", {"确定", "OK"}},
    {"str18101001", {"当前版本过低，请前往商店更新", "This version is too old: please update it."}},
    {"str18101015", {"网络连接失败，请检查网络后重试", "No network: check it and try again."}},
    {"str18101009", {"当前处于移动网络", "You are on a mobile network."}},
    {"str18101010", {"本次更新需下载 {0}，是否继续？", "This update downloads {0}. Go on?"}},
    {"str18101012", {"继续下载", "Download"}},
    {"str18101011", {"取消", "Cancel"}},
    {"str_notification_permission_content",
     {"开启通知，及时获取游戏动态", "Allow notifications to hear about the game."}},
    {"str_notification_permission_title", {"去开启", "Allow"}},
    {"str18101005", {"{0}/s", "{0}/s"}},
    {"str18101051", {"剩余 {0}小时{1}分{2}秒", "{0} h {1} min {2} s left"}},
    {"str18101052", {"剩余 {1}分{2}秒", "{1} min {2} s left"}},
    {"str18101053", {"剩余 {2}秒", "{2} s left"}},
    {"str_launch_loading", {"正在更新资源", "Updating content"}},
    {"str18100401", {"中立", "Neutral"}},
    {"str18100201", {"东洲联盟", "Eastern League"}},
    {"str18100202", {"北境同盟", "Northern Pact"}},
    {"str18100203", {"西岸邦联", "Western Union"}},
    {"str18100204", {"南海共和", "Southern Republic"}},
};

// Copies one default row into a vector, since the model tables take vectors. The index has to
// exist in kDefaultRows; the callers here use 0 to 2.
std::vector<int> Row(int i) {
    const auto& row = launcher::DeviceGPUAsset::kDefaultRows[static_cast<size_t>(i)];
    return {row.begin(), row.end()};
}

// The two arguments differ in kind: rec is the list of values itself, max is the index of a
// default row. ModelRow(Row(1), 2) thus recommends the values of row 1 and allows up to those of
// row 2.
launcher::DeviceGpuInfo ModelRow(std::vector<int> rec, int max) {
    launcher::DeviceGpuInfo info;
    info.RecValues = std::move(rec);
    info.MaxValues = Row(max);
    return info;
}

// Sets up the scene as three separate roots beside the camera: the input router, "ship_point" with
// its ships, and the settings. It runs under the name kShipSceneName, which Register() ties to it.
void BuildShipScene(engine::Engine&) {
    auto camera = engine::SceneObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto place = engine::Transform::Of(*camera);
    place->SetPosition({0, 12, -40});
    camera->Attach<engine::Camera>();
    engine::SceneObject::Create("InputRouter")->Attach<engine::ui::InputRouter>();

    auto point = engine::SceneObject::Create("ship_point");
    engine::Transform::Of(*point);
    // Each child bears the bare ship id as its name, without the "Ship_" prefix of the templates,
    // and the children follow the order of kShipIds.
    for (const char* id : LauncherContent::kShipIds) {
        auto child = engine::SceneObject::Create(id);
        child->SetParent(point.get());
        engine::Transform::Of(*child);
    }

    auto settings = engine::SceneObject::Create("SceneSettings");
    // Switched off while the components are attached and filled, so that they wake with their
    // lists complete when the object is switched on again at the end.
    settings->SetActivated(false);
    auto waves = settings->Attach<launcher::SceneSineCurveSetting>();
    // The amplitude grows by 0.01 downwards with each type: type 11 gets -0.04, type 13 gets -0.06
    // and type 15 gets -0.08. Type 15 has a wave although no ship in kShips uses it.
    for (int type : {11, 12, 13, 14, 15}) {
        launcher::SineCurveInfo wave;
        wave.shipType = static_cast<launcher::GShipType>(type);
        wave.amplitudeY = -0.04f - 0.01f * static_cast<float>(type - 11);
        waves->SineCurveInfos.push_back(wave);
    }
    auto quality = settings->Attach<launcher::SceneQualityConfigSetting>();
    quality->QualityBaseConfigAssets = {std::make_shared<launcher::QualityBaseConfigAsset>()};
    settings->SetActivated(true);
}

}  // namespace

// Has to hold the same ids as kShips: the scene children, the templates and the model assets come
// from this list, but the ship table's rows come from kShips.
const char* const LauncherContent::kShipIds[4] = {"1001", "1002", "1003", "1004"};

// Writes one object per key with a text for each language. The ordered JSON type keeps the order
// of insertion, so the output follows the tables and stays the same from run to run.
std::string LauncherContent::LocalizationText() {
    ordered_json texts = ordered_json::object();
    for (const auto& [key, value] : kTexts)
        texts[key] = {{"ChineseSimplified", value.first}, {"English", value.second}};
    // Adds the names that the ship table refers to by nameKey; the prefix here must match the one
    // in ShipDataText().
    for (const Ship& ship : kShips)
        texts[std::string("str_ship_") + ship.id] = {{"ChineseSimplified", ship.nameZh},
                                                     {"English", ship.nameEn}};
    return ordered_json{{"languages", {"ChineseSimplified", "English"}}, {"localizationDic", texts}}
        .dump(2);
}

// Keys the table by ship id and repeats the id inside the row as trueId. No display name is
// stored, only the key of its text.
std::string LauncherContent::ShipDataText() {
    ordered_json table = ordered_json::object();
    for (const Ship& ship : kShips) {
        // Nested braces whose entries all start with a string become a JSON object, while the
        // number lists become arrays. The position's z is the negated distance, so ship 1001 gets
        // [0, 12, -34].
        table[ship.id] = {
            {"trueId", ship.id},
            {"nameKey", std::string("str_ship_") + ship.id},
            {"quality", ship.quality},
            {"country", ship.country},
            {"type", ship.type},
            {"length", ship.length},
            {"distance", ship.distance},
            {"maxdistance", ship.maxdistance},
            {"mindistance", ship.mindistance},
            {"height", ship.height},
            {"factor", ship.factor},
            {"position", {0, 12, -ship.distance}},
            {"euler", {15, 0}},
        };
    }
    return table.dump(2);
}

// Starts from the asset's own common defaults for Android, iOS and PC, then adds the rows for
// single GPU or device models.
std::string LauncherContent::DeviceGpuText() {
    launcher::DeviceGPUAsset table;
    table.AndroidCommonQuality = table.InitAndroidCommonDatas();
    table.IosCommonQuality = table.InitIosCommonDatas();
    table.PCCommonQuality = table.InitPcCommonDatas();
    // Names and rows are parallel lists, so both must grow together and in the same order. Here
    // "640" has row 1 as both recommendation and maximum, while "650" also recommends row 1 but
    // goes up to row 2.
    table.AdrnoModelNames = {"640", "650", "730", "740"};
    table.AdrnoQuality = {ModelRow(Row(1), 1), ModelRow(Row(1), 2), ModelRow(Row(2), 2),
                          ModelRow(Row(2), 2)};
    table.MaliModelNames = {"g76 mc4", "g710", "g78"};
    table.MaliQuality = {ModelRow(Row(1), 1), ModelRow(Row(2), 2), ModelRow(Row(1), 2)};
    table.PowerVRModelNames = {"ge8320"};
    table.PowerVRQuality = {ModelRow(Row(0), 1)};
    table.TegraModelNames = {"x1"};
    table.TegraQuality = {ModelRow(Row(1), 2)};
    table.IOSModelNames = {"iPhone14,2"};
    table.IOSQuality = {ModelRow(Row(2), 2)};
    return table.ToJson();
}

std::string LauncherContent::QualityConfigText() {
    // A named table, not a temporary: GCC 12's optimiser takes a temporary's vectors for unset
    // on the clean-up path of its constructor (a false positive inside std::vector).
    const launcher::QualityConfigAsset defaults;
    return defaults.ToJson();
}

// Joins the generated texts with the small assets that carry only a name. The map sorts by
// location, which also fixes the order in which PackageBuilder handles them.
std::map<std::string, std::string> LauncherContent::Assets() {
    std::map<std::string, std::string> assets = {
        {"Assets/Launcher/Configs/localization.txt", LocalizationText()},
        {launcher::ShipDataTable::kPath, ShipDataText()},
        {launcher::QualityStartup::kDeviceGpuAssetPath, DeviceGpuText()},
        {launcher::QualityStartup::kQualityConfigAssetPath, QualityConfigText()},
        {kShipScenePath, kShipSceneName},
    };
    // The bytes are the template's registered name, not a serialized object tree.
    for (const char* name : {"UILogo", "UILaunchLoading", "UIMessageBox"})
        assets[launcher::LaunchTemplates::TemplatePath(name)] = name;
    // The location comes from the bare id, but the content is "Ship_" plus the id, as in
    // Register().
    for (const char* id : kShipIds)
        assets[launcher::LaunchTemplates::ShipPath(id)] = std::string("Ship_") + id;
    return assets;
}

// Passes builders, not finished objects. A name that is in Assets() but not registered here would
// leave an asset that points to no builder.
void LauncherContent::Register(engine::Engine& engine) {
    engine.RegisterTemplate("UILogo", &LaunchScreenBuilders::BuildLogo);
    engine.RegisterTemplate("UILaunchLoading", &LaunchScreenBuilders::BuildLoading);
    engine.RegisterTemplate("UIMessageBox", &LaunchScreenBuilders::BuildMessageBox);
    for (const char* id : kShipIds) {
        // The closure keeps its own copy of the id, so each template builds its own ship after the
        // loop has moved on.
        const std::string shipId = id;
        engine.RegisterTemplate("Ship_" + shipId,
                                [shipId] { return LaunchScreenBuilders::BuildShip(shipId); });
    }
    engine.RegisterScene(kShipSceneName, &BuildShipScene);
}

// An empty folder selects the default root of the shipped packages; any other value is used as
// given. A refusal or a failed write in PackageBuilder comes back in the Result.
Result<engine::assets::PackageManifest> LauncherContent::BuildPackage(std::string folder) {
    if (folder.empty())
        folder = engine::assets::BuiltinFileSystem::DefaultRoot(
            engine::Application::streamingAssetsPath(), launcher::Define::PackageName);
    return PackageBuilder::BuildFromAssets(launcher::Define::PackageName, "1.0", Assets(), folder);
}

}  // namespace vorn::tools

/*
 * Runs the client's whole start against a local content host and checks it mainly by the "update"
 * events sent to the simulated Java side, along with the log, the screens and the message box.
 * SetUp builds and serves the packages and the configuration; a test then changes the network, the
 * configuration or the built-in packages, calls Launch and pumps frames until an expected event or
 * box appears. Much of the state belongs to the process, so it is reset before and after each
 * start. Some tests use this to go through several starts by calling TearDown and SetUp
 * themselves.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/BuiltinFileSystem.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/Permission.h"
#include "engine/core/Screen.h"
#include "engine/java/sim/SimulatedJavaSide.h"
#include "engine/rendering/OceanSettings.h"
#include "engine/rendering/RenderSettingsAsset.h"
#include "engine/rendering/RenderingValues.h"
#include "launcher/boot/Launcher.h"
#include "launcher/boot/ReturnToLoginPrompt.h"
#include "launcher/config/UpdaterDefine.h"
#include "launcher/download/AndroidNativeDownloader.h"
#include "launcher/network/NetworkChecker.h"
#include "launcher/quality/AnalysisGameQuality.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/QualitySetEffective.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/screens/UILaunchMessageBox.h"
#include "launcher/ship/ShipDataTable.h"
#include "launcher/tests/LauncherFixture.h"
#include "launcher/util/ComponentCreateSwitch.h"
#include "launcher/util/FileSize.h"
#include "platform/adapter/SDK.h"
#include "platform/adapter/SDKInit.h"
#include "platform/crash/BuglyInit.h"
#include "platform/crash/CrashReportSettings.h"
#include "platform/sdk/VornUSDK.h"
#include "platform/telemetry/VornNewQDZImpl.h"
#include "tools/demogame/DemoGameContent.h"
#include "tools/launchercontent/LauncherContent.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::launcher {
namespace {

using engine::LogKind;
using engine::NetworkReachability;
using nlohmann::ordered_json;
using Names = std::vector<std::string>;

// The whole start of the client against the content host: the launcher's built-in package,
// the demo game's packages and the configuration naming them, the simulated Java side, and
// the engine on a manual clock that each frame moves on by 50 ms.
struct LauncherFlowTest : testing::LauncherFixture {
    // Installed anew by Launch. Its record of telemetry calls is what the event helpers below
    // read, so they make sense only after a launch.
    engine::java::SimulatedJavaSide java;
    // Shared ownership keeps the component's memory past the end of its scene object, so a test
    // can still ask IsDestroyed.
    std::shared_ptr<Launcher> launcher;
    // The configuration served last, kept so that a test can parse it, change one part and serve
    // it again.
    std::string configText;

    void SetUp() override {
        // The base fixture comes first, because the served folder, the host and the engine used
        // below are its own.
        LauncherFixture::SetUp();
        // The tests share one process, so whatever earlier code left in these static holders is
        // cleared before new values are set.
        ResetProcessState();
        engine::Application::SetVersion("1.2");
        engine::Application::SetInternetReachability(
            NetworkReachability::ReachableViaLocalAreaNetwork);
        tools::LauncherContent::Register(*engine);
        auto shipped = tools::LauncherContent::BuildPackage();
        ASSERT_TRUE(shipped) << shipped.message();
        auto demo = tools::DemoGameContent::Build(served.string());
        ASSERT_TRUE(demo) << demo.message();
        Serve("favicon.ico", std::string(2048, 'f'));
        NetworkChecker::SetSpeedTestBase(host->baseUrl());
        UpdaterDefine::SetConfigHosts(host->baseUrl(), host->baseUrl());
        // The configuration asks for version 1.2.0 and the app is 1.2, which compare as equal, so
        // by default no test is stopped by the app update box.
        SetConfig(tools::DemoGameContent::ConfigJson(host->baseUrl(), "1.2.0"));
    }
    void TearDown() override {
        // The launcher and the components created on its way are let go before the packages, and
        // the base fixture ends after all of them, so nothing is torn down while something above
        // it still stands.
        launcher.reset();
        ComponentCreateSwitch::DestroyAll();
        engine::assets::AssetPackages::Destroy();
        LauncherFixture::TearDown();
        ResetProcessState();
    }
    static void ResetProcessState() {
        platform::VornUSDK::ResetForTests();
        platform::VornNewQDZImpl::ResetForTests();
        platform::SDKInit::ResetForTests();
        platform::SDK::ResetForTests();
        platform::BuglyInit::ResetForTests();
        platform::CrashReportSettings::Reset();
        engine::DeviceInfo::Reset();
        engine::Screen::Reset();
        engine::RenderSettingsAsset::Reset();
        engine::RenderingValues::Reset();
        engine::OceanSettings::Reset();
        engine::Permission::Reset();
        CustomQualityManager::Reset();
        QualitySetEffective::Reset();
        AnalysisGameQuality::Reset();
        ShipDataTable::Reset();
        UpdaterDefine::Reset();
        // The base address is cleared too, since it would otherwise point at the host of a
        // finished test.
        NetworkChecker::SetSpeedTestBase("");
        AndroidNativeDownloader::ResetForTests();
    }

    void SetConfig(const std::string& text) {
        configText = text;
        // Serve takes a path relative to the served folder, so the first character of ConfigPath,
        // its leading slash, is cut off.
        Serve(std::string(UpdaterDefine::ConfigPath).substr(1), text);
    }
    // The demo packages also shipped with the app: nothing is due.
    void ShipDemoPackages() {
        auto assets = tools::DemoGameContent::Assets();
        ASSERT_TRUE(assets) << assets.message();
        // The pointers refer to maps inside assets, which stays alive until the end of this
        // method.
        const std::pair<const char*, const std::map<std::string, std::string>*> packages[] = {
            {"dlls", &assets->dlls}, {"login", &assets->login}, {"default", &assets->defaults}};
        for (const auto& [name, files] : packages) {
            auto built = tools::PackageBuilder::BuildFromAssets(
                name, tools::DemoGameContent::kVersion, *files,
                engine::assets::BuiltinFileSystem::DefaultRoot(
                    engine::Application::streamingAssetsPath(), name));
            ASSERT_TRUE(built) << built.message();
        }
    }
    void Launch(int apiLevel = 32) {
        // The Java side is installed before the launcher is attached, so the launcher's calls into
        // Java find it there. The API level decides whether the notification permission is asked
        // for: 33 does, 32 does not.
        java = engine::java::SimulatedJavaSide::Install(apiLevel);
        auto boot = engine->CreateSceneObject("Launcher");
        launcher = boot->Attach<Launcher>();
    }
    bool Frames(const std::function<bool()>& done) { return Pump(done, 0.05); }
    // As Frames, for a run whose length follows the machine's load (tens of megabytes through
    // the download and its checks): it fails only once the run has not gone forward for
    // `idleSeconds` of real time, that is no step was sent and the loading bar grew no fuller
    // since the last step (a download that starts over does not count).
    bool FramesWhileMoving(const std::function<bool()>& done, double idleSeconds = 60) {
        size_t steps = 0;
        float fill = 0;
        // Compares the present state with the last one seen and stores it, so each call reports
        // only what is new since the call before.
        auto forward = [&] {
            const size_t sent = java.telemetry->calls().Of("uploadTrackLogValue").size();
            auto loading = engine->FindFirst<UILaunchLoading>();
            const float now =
                loading && loading->processImg ? loading->processImg->fillAmount() : 0;
            const bool moved = sent > steps || now > fill;
            // A new step restarts the comparison from the present fill, even if that is lower.
            // Otherwise the highest fill is kept: a bar falling from 0.8 to 0 and climbing to 0.5
            // counts as no progress without a step, but with one the climb counts from 0.
            fill = sent > steps ? now : std::max(fill, now);
            steps = std::max(steps, sent);
            return moved;
        };
        // This first call only records the starting point, so steps sent earlier are not taken for
        // progress.
        forward();
        for (;;) {
            bool finished = false;
            // The pump stops either when the run is done or when it has moved, and the flag tells
            // the two apart. Each movement leads to a fresh pump with the full idle time, so the
            // total length has no limit.
            if (!Pump([&] { return (finished = done()) || forward(); }, 0.05, idleSeconds))
                return false;
            if (finished) return true;
        }
    }

    // The "update" events sent, in order.
    std::vector<ordered_json> Events() const {
        std::vector<ordered_json> events;
        // The first argument is the event's name and the second its properties as JSON text. Other
        // events that go through the same call are left out.
        for (const auto& call : java.telemetry->calls().Of("uploadTrackLogValue"))
            if (call.args.at(0).AsString() == "update")
                events.push_back(ordered_json::parse(call.args.at(1).AsString()));
        return events;
    }
    Names SubEvents() const {
        Names names;
        for (const auto& e : Events()) names.push_back(e.at("sub_event"));
        return names;
    }
    // The count starts at 0, so 1 means the second event of that name, as sent by a second run.
    // Only events with the right name lower it. If there is none, the test is marked as failed and
    // goes on with a null value.
    ordered_json Event(const std::string& subEvent, int nth = 0) const {
        for (const auto& e : Events())
            if (e.at("sub_event") == subEvent && nth-- == 0) return e;
        ADD_FAILURE() << "no " << subEvent << " in " << ::testing::PrintToString(SubEvents());
        return {};
    }
    // The launcher's properties in order (the telemetry wrapper adds "role_id" to each).
    static Names Keys(const ordered_json& event) {
        // ordered_json keeps the properties in the order they were sent, so comparing this list
        // checks the order as well as the names.
        Names keys;
        for (const auto& [key, value] : event.items())
            if (key != "role_id") keys.push_back(key);
        return keys;
    }
    long Count(const std::string& subEvent) const {
        const auto names = SubEvents();
        return std::count(names.begin(), names.end(), subEvent);
    }
    bool Sent(const std::string& subEvent) const { return Count(subEvent) > 0; }
    // Read from the game's own log line and waited for separately, because "complete" may be sent
    // before the login scene has opened.
    bool Entered() const { return log->Contains("[Login] the login scene is open"); }

    // The message box once it shows, else null.
    std::shared_ptr<UILaunchMessageBox> Box() const {
        auto box = engine->FindFirst<UILaunchMessageBox>();
        // A box that was answered is hidden but may still exist, so finding it is not enough; it
        // has to be active together with its parents.
        return box && box->sceneObject()->activatedInTree() ? box : nullptr;
    }
    std::string BoxText() const { return Box() ? Box()->contentText->text() : ""; }
    void PressOk() {
        // Waits for the box first, as it may appear some frames after the event that leads to it.
        ASSERT_TRUE(Frames([&] { return Box() != nullptr; }));
        ASSERT_TRUE(Box()->okButton->Press());
    }
};

TEST_F(LauncherFlowTest, NothingToDownloadEntersTheGameStraightAway) {
    ShipDemoPackages();
    Launch(32);
    ASSERT_TRUE(Frames([&] { return Sent("complete"); }));
    EXPECT_EQ(SubEvents(), (Names{"start", "config_loaded", "version_check", "packages_init",
                                  "update_check", "enter_login", "complete"}));
    EXPECT_EQ(Keys(Event("start")), (Names{"sub_event", "app_version", "platform"}));
    EXPECT_EQ(Event("start")["app_version"], "1.2");
    EXPECT_EQ(Event("start")["platform"], "Android");
    EXPECT_EQ(Event("config_loaded")["config_valid"], true);
    // "1.2" against "1.2.0": the same.
    EXPECT_EQ(Keys(Event("version_check")), (Names{"sub_event", "current_version", "remote_version",
                                                   "need_update", "compare_result"}));
    EXPECT_EQ(Event("version_check")["compare_result"], 0);
    EXPECT_EQ(Event("version_check")["need_update"], false);
    // The three are the packages "dlls", "login" and "default" named by the configuration.
    EXPECT_EQ(Event("packages_init")["normal_packages_count"], 3);
    EXPECT_EQ(Event("packages_init")["extern_packages_count"], 0);
    // No extern package: every one is valid, so the type is All.
    EXPECT_EQ(Event("update_check")["package_type"], "All");
    EXPECT_EQ(Event("update_check")["total_bytes"], 0);
    EXPECT_EQ(Event("update_check")["need_update"], false);
    EXPECT_EQ(Keys(Event("complete")), (Names{"sub_event", "total_duration_ms", "success"}));

    // The code list, in order, and the login scene from its package.
    const auto lines = log->Lines();
    std::vector<std::string> loads;
    // Searching backwards from position 0 can match only at the start, so this keeps the lines
    // that begin with "Load ".
    for (const auto& line : lines)
        if (line.text.rfind("Load ", 0) == 0) loads.push_back(line.text);
    EXPECT_EQ(loads, (Names{"Load Game.Shared 1.0.0 succeed!", "Load Game.Meta succeed!",
                            "Load Login.Runtime 1.0.0 succeed!"}));
    ASSERT_TRUE(Frames([&] { return Entered(); }));
    // The code package is dropped once its files are loaded, while "login" has to stay because the
    // open scene comes from it.
    EXPECT_FALSE(engine::assets::AssetPackages::ContainsPackage("dlls"));
    EXPECT_TRUE(engine::assets::AssetPackages::ContainsPackage("login"));
    // No download: no loading screen and no logo wait; the logo stays, the launcher goes.
    EXPECT_EQ(engine->FindFirst<UILaunchLoading>(), nullptr);
    EXPECT_NE(engine->Find("UILogo"), nullptr);
    EXPECT_TRUE(launcher->IsDestroyed());
    // The launcher's own package goes some frames after the launcher itself, so it is waited for
    // rather than checked at once.
    ASSERT_TRUE(
        Frames([&] { return !engine::assets::AssetPackages::ContainsPackage("launcher"); }));
    // Android asks for the notification permission at run time only from API level 33 on, so at
    // level 32 nothing is requested.
    EXPECT_TRUE(engine::Permission::requests().empty());
    // The platform's return-to-login prompt comes from the package "default".
    EXPECT_TRUE(ReturnToLoginPrompt::Show());
    ASSERT_TRUE(Frames([&] { return log->Contains("[Login] back to the login screen"); }));
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
}

TEST_F(LauncherFlowTest, ASmallDownloadAsksForTheNotificationPermissionFirstOnApi33) {
    // The demo packages are not built into the app here, so they are due for download.
    Launch(33);
    ASSERT_TRUE(Frames([&] { return Sent("notification_permission_check"); }));
    EXPECT_EQ(Event("notification_permission_check")["permission_status"], "NotRequested");
    PressOk();
    ASSERT_TRUE(Frames([&] { return Sent("complete"); }));
    EXPECT_EQ(SubEvents(),
              (Names{"start", "config_loaded", "version_check", "notification_permission_check",
                     "notification_permission_request", "packages_init", "update_check",
                     "download_start", "download_complete", "enter_login", "complete"}));
    // The request is remembered in the preferences under the permission's name.
    EXPECT_EQ(engine::PlayerPreferences::GetInt(
                  "PermissionRequested_android.permission.POST_NOTIFICATIONS"),
              1);
    EXPECT_EQ(engine::Permission::requests(), (Names{"android.permission.POST_NOTIFICATIONS"}));
    const auto check = Event("update_check");
    EXPECT_EQ(check["need_update"], true);
    EXPECT_GT(check["total_bytes"].get<int64_t>(), 0);
    // Whole megabytes by integer division, so the remainder is dropped. The event and the log line
    // must both agree with this value.
    const int64_t totalMb = check["total_bytes"].get<int64_t>() / 1048576;
    EXPECT_EQ(check["total_mb"], totalMb);
    EXPECT_EQ(Keys(Event("download_start")),
              (Names{"sub_event", "total_mb", "packages_count", "network_reachability"}));
    // The launcher's own package is one of the Normal ones.
    EXPECT_EQ(Event("download_start")["packages_count"], 4);
    EXPECT_EQ(Event("download_start")["network_reachability"], "ReachableViaLocalAreaNetwork");
    EXPECT_EQ(Event("download_complete")["success"], true);
    EXPECT_TRUE(log->Contains("totalCountMB = " + std::to_string(totalMb)));
    ASSERT_TRUE(Frames([&] { return Entered(); }));
    // The loading screen went with the run; the logo went when the download began.
    ASSERT_TRUE(Frames([&] { return engine->FindFirst<UILaunchLoading>() == nullptr; }));
    EXPECT_EQ(engine->Find("UILogo"), nullptr);
}

TEST_F(LauncherFlowTest, ACellularCancelShowsTheRetryBoxAndTheRetryRunsAgain) {
    // The connection has to be a cellular one before the run decides about the download, because
    // that is what brings up the confirmation.
    engine::Application::SetInternetReachability(
        NetworkReachability::ReachableViaCarrierDataNetwork);
    Launch(32);
    ASSERT_TRUE(Frames([&] { return Sent("cellular_confirmation_show"); }));
    EXPECT_EQ(Event("cellular_confirmation_show")["download_size_mb"],
              Event("update_check")["total_mb"]);
    EXPECT_EQ(Event("cellular_confirmation_show")["network_type"],
              "ReachableViaCarrierDataNetwork");
    ASSERT_TRUE(Frames([&] { return Box() != nullptr; }));
    ASSERT_TRUE(Box()->cancelButton->Press());
    ASSERT_TRUE(Frames([&] { return Sent("download_cancelled"); }));
    EXPECT_EQ(Event("cellular_confirmation_result")["user_confirmed"], false);
    EXPECT_EQ(Event("cellular_confirmation_result")["user_cancelled"], true);
    // The cancelled run has to be over, since an OK during a run would only let that run go on and
    // start no new one.
    EXPECT_FALSE(launcher->isUpdating());

    // Back on the local network before the retry, so the second run downloads without asking. The
    // count of one confirmation further down depends on this order.
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    PressOk();  // the retry box
    // The screen of the first run shows the second run's packages once each.
    ASSERT_TRUE(Frames([&] { return Sent("download_complete"); }));
    // One more frame lets the loading screen write its final sizes after the event was sent.
    engine->RunFrames(1);
    auto loading = engine->FindFirst<UILaunchLoading>();
    ASSERT_NE(loading, nullptr);
    // Index 1 is the second run's check. Had the screen kept the packages of the first run, its
    // sizes would add up to more than this total.
    const auto total = static_cast<float>(Event("update_check", 1)["total_bytes"].get<int64_t>());
    EXPECT_EQ(loading->updateSizeTxt->text(), FileSize::Get(total) + "/" + FileSize::Get(total));
    ASSERT_TRUE(Frames([&] { return Sent("complete"); }));
    EXPECT_EQ(Count("start"), 2);
    EXPECT_EQ(Count("config_loaded"), 2);
    EXPECT_EQ(Count("cellular_confirmation_show"), 1);
    EXPECT_TRUE(Frames([&] { return Entered(); }));
}

// Sizes that wrap past 64 bits would make the total due negative and skip the download: the
// manifest is refused, the update step keeps asking, and the game is not entered without its
// files.
TEST_F(LauncherFlowTest, AManifestWhoseSizesOverflowIsRefusedAndTheGameIsNotEntered) {
    ShipDemoPackages();
    // A newer version of "login" is built into the served folder, so the host offers it in place
    // of the built-in one.
    auto hostile = tools::PackageBuilder::BuildFromAssets(
        "login", "2.0", {{"Assets/Login/A.bytes", "a"}, {"Assets/Login/B.bytes", "b"}},
        (served / "login").string());
    ASSERT_TRUE(hostile) << hostile.message();
    // Each size is valid by itself, but two of 2^62 add up to 2^63, one more than the largest
    // int64_t, and would wrap to a negative number.
    for (auto& bundle : hostile->bundles) bundle.fileSize = int64_t{1} << 62;
    Serve("login/login_2.0.json", hostile->ToJson());
    Launch(32);
    const std::string refused = "[login] 更新包清单失败：manifest: the bundles' sizes add up";
    // Two warnings are awaited because one would not tell a repeated step from one that stopped
    // after its first refusal.
    ASSERT_TRUE(Frames([&] { return log->Count(LogKind::Warning, refused) >= 2; }));
    EXPECT_FALSE(Sent("update_check"));
    EXPECT_FALSE(Sent("enter_login"));
    EXPECT_FALSE(Entered());
    // The refused manifest leaves the package on its built-in version.
    EXPECT_EQ(engine::assets::AssetPackages::GetPackage("login")->GetPackageVersion(),
              tools::DemoGameContent::kVersion);
}

TEST_F(LauncherFlowTest, ATooOldAppOpensItsPageOrTheStoreAndQuits) {
    struct Case {
        const char* url;
        bool marketOpens;
        const char* opened;
    };
    // An empty address leads to the market page, and an https one is opened as given. The
    // javascript address is not opened and counts as none. If the device has no handler for the
    // market scheme, the store's web page is opened instead.
    const Case cases[] = {
        {"", true, "market://details?id=com.qdzvorn.game"},
        {"https://pages.vorn.example/update", true, "https://pages.vorn.example/update"},
        {"javascript:alert(1)", true, "market://details?id=com.qdzvorn.game"},
        {"", false, "https://store.vorn.example/apps/details?id=com.qdzvorn.game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The framework has already run SetUp for the first case, so each pass ends that start and
        // makes a new one. The framework's own TearDown then ends the last pass.
        TearDown();
        SetUp();
        // Set after SetUp, which would put the version back to 1.2.
        engine::Application::SetVersion("1.9");
        engine::Application::SetUrlSchemeHandled("market", c.marketOpens);
        auto config = ordered_json::parse(tools::DemoGameContent::ConfigJson(host->baseUrl()));
        // The parts are compared as numbers: 9 is less than 10, so 1.9 is older than 1.10, while a
        // comparison as text would say the opposite.
        config["App"] = {{"Version", "1.10"}, {"Url", c.url}};
        SetConfig(config.dump());
        Launch(32);
        ASSERT_TRUE(Frames([&] { return Sent("version_check"); }));
        EXPECT_EQ(Event("version_check")["compare_result"], -1);
        EXPECT_EQ(Event("version_check")["need_update"], true);
        PressOk();
        EXPECT_EQ(engine::Application::openedUrls(), (Names{c.opened}));
        EXPECT_TRUE(engine->quitRequested());
        // The run stops at the version check and touches no package.
        EXPECT_FALSE(Sent("packages_init"));
    }
}

TEST_F(LauncherFlowTest, AFailedRunReportsTheErrorAndItsRetryBoxStartsAgain) {
    auto config = ordered_json::parse(configText);
    // The file stays valid JSON but has no package list, so the run fails on its content and not
    // on its download.
    config.erase("Packages");
    SetConfig(config.dump());
    Launch(32);
    ASSERT_TRUE(Frames([&] { return Sent("error"); }));
    const auto error = Event("error");
    EXPECT_EQ(Keys(error), (Names{"sub_event", "error_message", "error_type", "duration_ms"}));
    EXPECT_EQ(error["error_type"], "invalid_argument");
    EXPECT_EQ(error["error_message"], "the configuration has no package list");
    EXPECT_FALSE(launcher->isUpdating());

    // The complete configuration is served before OK is pressed. The retry succeeds only because a
    // new run fetches the configuration again.
    SetConfig(tools::DemoGameContent::ConfigJson(host->baseUrl(), "1.2.0"));
    PressOk();
    ASSERT_TRUE(Frames([&] { return Sent("complete"); }));
    EXPECT_TRUE(Frames([&] { return Entered(); }));
}

TEST_F(LauncherFlowTest, ALostNetworkIsReportedOncePerLossAndLeavesAWaitingBoxUp) {
    Launch(33);
    ASSERT_TRUE(Frames([&] { return Box() != nullptr; }));  // the permission box
    const std::string permissionText = BoxText();
    engine::Application::SetInternetReachability(NetworkReachability::NotReachable);
    // The network stays away for five frames, but the change is what is reported, not each frame
    // without a network.
    engine->RunFrames(5);
    EXPECT_EQ(Count("network_disconnected"), 1);
    // The permission box is still waiting for its answer, so the loss must not put its own text
    // over it.
    EXPECT_EQ(BoxText(), permissionText);
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The frames let the launcher notice that the network is back; without them the next loss
    // would not count as a new one.
    engine->RunFrames(2);
    PressOk();

    // A loss while a file downloads: the retry box; its OK leaves the run under way to end.
    ASSERT_TRUE(Frames([&] { return Sent("update_check"); }));
    // By "update_check" the new manifest is active, so the name under which the host stores the
    // file can be looked up.
    auto dlls = engine::assets::AssetPackages::GetPackage("dlls");
    const auto* shared = dlls->activeManifest()->FindByAsset("Assets/Pack/Dlls/Game.Shared.bytes");
    ASSERT_NE(shared, nullptr);
    // Holding this file back keeps the download under way for as long as needed, so the loss is
    // certain to fall inside it. The stall has to be set before the download reaches the file.
    host->Stall("/dlls/" + shared->StoredName(), 1000, 1);
    ASSERT_TRUE(Frames([&] { return Sent("download_start") && host->stalled() > 0; }));
    engine::Application::SetInternetReachability(NetworkReachability::NotReachable);
    engine->RunFrames(3);
    EXPECT_EQ(Count("network_disconnected"), 2);
    ASSERT_NE(Box(), nullptr);
    // No other box was waiting this time, so the loss shows its own text.
    EXPECT_NE(BoxText(), permissionText);
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(Box()->okButton->Press());
    EXPECT_TRUE(log->Contains("an update run is under way; it goes on"));
    // Without this the held file would never arrive and the run could not end.
    host->ReleaseStalls();
    ASSERT_TRUE(Frames([&] { return Sent("complete"); }));
    // One start event for the whole test confirms that OK on the retry box began no second run.
    EXPECT_EQ(Count("start"), 1);
    EXPECT_TRUE(Frames([&] { return Entered(); }));
}

TEST_F(LauncherFlowTest, FiftyMegabytesDueShowTheShipSceneAndLeaveByTheShipsWayOneByteLessDoesNot) {
    auto assets = tools::DemoGameContent::Assets();
    ASSERT_TRUE(assets) << assets.message();
    // The bytes of all demo files are added up, because they are due as well and must be taken off
    // the size of the extra file.
    int64_t demoBytes = 0;
    for (const auto* files : {&assets->dlls, &assets->login, &assets->defaults})
        for (const auto& [location, bytes] : *files)
            demoBytes += static_cast<int64_t>(bytes.size());
    // The two sizes lie on either side of the limit: 52428800 bytes, exactly 50 MB, counts as
    // large and 52428799 does not.
    for (const int64_t due : {int64_t{50} * 1048576, int64_t{50} * 1048576 - 1}) {
        SCOPED_TRACE(due);
        TearDown();
        SetUp();
        // One more package whose one file makes the whole due size.
        auto built = tools::PackageBuilder::BuildFromAssets(
            "big", "1.0", {{"Assets/Big/Data.bytes", std::string(due - demoBytes, 'b')}},
            (served / "big").string());
        ASSERT_TRUE(built) << built.message();
        auto config = ordered_json::parse(configText);
        config["Packages"].push_back({{"PackageName", "big"},
                                      {"DefaultURL", host->baseUrl() + "/big"},
                                      {"FallBackURL", host->baseUrl() + "/big"}});
        SetConfig(config.dump());
        Launch(32);
        // What the screens pass through, watched frame by frame.
        std::set<std::string> scenes, loadingStates;
        bool shipsShown = false;
        ASSERT_TRUE(FramesWhileMoving([&] {
            scenes.insert(engine->activeSceneName());
            if (auto loading = engine->FindFirst<UILaunchLoading>()) {
                if (loading->curAnim) loadingStates.insert(loading->curAnim->currentStateName());
                // The fade is under way only for a while, so having seen it once is kept.
                shipsShown = shipsShown || loading->isFadeOutFirst();
            }
            // An error ends the wait too, so a failed run is reported by the next check and not
            // after a full idle time.
            return Sent("complete") || Sent("error");
        }));
        ASSERT_FALSE(Sent("error"));
        EXPECT_EQ(Event("update_check")["total_bytes"], due);
        const bool large = due == 50 * 1048576;
        // One byte under 50 MB is reported as 49, since the megabytes are cut and not rounded.
        EXPECT_EQ(Event("update_check")["total_mb"], large ? 50 : 49);
        EXPECT_EQ(Sent("ship_scene_show"), large);
        EXPECT_EQ(shipsShown, large);
        EXPECT_EQ(scenes.contains(tools::LauncherContent::kShipSceneName), large);
        if (large) {
            EXPECT_EQ(Keys(Event("ship_scene_show")), (Names{"sub_event", "total_mb", "reason"}));
            EXPECT_EQ(Event("ship_scene_show")["total_mb"], 50);
            EXPECT_EQ(Event("ship_scene_show")["reason"], "large_download");
            EXPECT_TRUE(log->Contains("显示展示舰艇场景"));
        }
        // The ships leave by "out1", the plain background by "out2".
        EXPECT_EQ(loadingStates.contains("out1"), large);
        EXPECT_EQ(loadingStates.contains("out2"), !large);
        EXPECT_FALSE(log->Contains("UILaunchLoading.PlayAnimation"));  // each one played
        Names expected = {"start",        "config_loaded",  "version_check",     "packages_init",
                          "update_check", "download_start", "download_complete", "enter_login",
                          "complete"};
        // Position 5 lies between "update_check" and "download_start": the ships are shown before
        // the first byte is fetched.
        if (large) expected.insert(expected.begin() + 5, "ship_scene_show");
        EXPECT_EQ(SubEvents(), expected);
        EXPECT_TRUE(Frames([&] { return Entered(); }));
    }
}

}  // namespace
}  // namespace vorn::launcher

/*
 * Lets a test step launcher screens frame by frame without real waiting. SetUp clears the
 * process-wide state, starts the engine, then builds the launcher package and initialises it, so
 * templates can be loaded as soon as the test body begins. From there the test owns time: Frame,
 * Frames and FramesUntil move the manual clock and then run the engine. TearDown releases things
 * in an order that keeps the engine alive until the packages are gone, and clears the shared state
 * once more.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/BuiltinFileSystem.h"
#include "engine/core/Application.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/Screen.h"
#include "engine/rendering/OceanSettings.h"
#include "engine/rendering/RenderSettingsAsset.h"
#include "engine/rendering/RenderingValues.h"
#include "launcher/Define.h"
#include "launcher/localization/LaunchLocalizationMgr.h"
#include "launcher/quality/AnalysisGameQuality.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/QualitySetEffective.h"
#include "launcher/ship/ShipDataTable.h"
#include "launcher/util/ComponentCreateSwitch.h"
#include "tools/launchercontent/LauncherContent.h"
#include "tools/packager/PackageBuilder.h"

namespace vorn::launcher::testing {

namespace fs = std::filesystem;

// A fresh engine on a manual clock with preferences in memory, and the launcher's built-in
// package built from its test content and initialised; its templates and ship scene are
// registered. The process-wide quality, ship and device state starts afresh for every test.
struct LaunchScreenFixture : ::testing::Test {
    fs::path dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::LogCapture> log;
    std::shared_ptr<engine::assets::ResourcePackage> package;

    // Assets that replace or add to the test content before the package is built.
    virtual void Adjust(std::map<std::string, std::string>& /*assets*/) {}

    // The order matters: state is reset before the data root is set, and content is registered and
    // built before the package is created and initialised. A failed assertion here skips the test
    // body, while TearDown still runs.
    void SetUp() override {
        static int n = 0;
        // The process id keeps test programs running side by side apart, the counter keeps the
        // tests within one program apart.
        dir = fs::temp_directory_path() /
              ("vorn-launch-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(dir);
        ResetProcessState();
        engine::Application::SetDataRoot((dir / "app").string());
        engine = std::make_unique<engine::Engine>(clock);
        engine::PlayerPreferences::OpenInMemory();
        engine::assets::AssetPackages::Destroy();
        engine::assets::AssetPackages::Initialize();
        tools::LauncherContent::Register(*engine);
        auto assets = tools::LauncherContent::Assets();
        // Works on this test's own copy of the assets, so an override in a derived fixture affects
        // no other test.
        Adjust(assets);
        // Built into the folder the built-in file system uses by default for this package, so
        // initialising with default options below finds it.
        auto built = tools::PackageBuilder::BuildFromAssets(
            Define::PackageName, "1.0", assets,
            engine::assets::BuiltinFileSystem::DefaultRoot(
                engine::Application::streamingAssetsPath(), Define::PackageName));
        ASSERT_TRUE(built) << built.message();
        package = *engine::assets::AssetPackages::CreatePackage(Define::PackageName);
        auto init = package->InitializeAsync({});
        // Runs frames until the operation is done; the 20 is a limit, so a stuck initialisation
        // fails the test instead of hanging it.
        ASSERT_TRUE(engine->RunUntil([&] { return init->IsDone(); }, 20));
        ASSERT_EQ(init->status(), engine::assets::OperationStatus::Succeeded) << init->error();
        // Capturing starts last, so a test counts only what is logged after set-up.
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        // The log capture and the package reference are dropped first, so neither outlives the
        // systems destroyed below.
        log.reset();
        package.reset();
        ComponentCreateSwitch::DestroyAll();
        engine::assets::AssetPackages::Destroy();
        engine.reset();
        ResetProcessState();
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Called at both ends of a test: at the start against leftovers of other fixtures in the same
    // program, at the end so nothing leaks onward. Static state that a screen test can change
    // belongs in this list.
    static void ResetProcessState() {
        engine::Application::Reset();
        engine::DeviceInfo::Reset();
        engine::Screen::Reset();
        engine::Input::ClearTouches();
        engine::RenderSettingsAsset::Reset();
        engine::RenderingValues::Reset();
        engine::OceanSettings::Reset();
        CustomQualityManager::Reset();
        QualitySetEffective::Reset();
        AnalysisGameQuality::Reset();
        ShipDataTable::Reset();
    }

    // The launch texts in a language.
    void UseLanguage(engine::SystemLanguage language) {
        // The preference is written before Init so that the choice is in place when the texts are
        // set up. It needs the in-memory preferences that SetUp opens.
        engine::PlayerPreferences::SetInt(LaunchLocalizationMgr::LocalizationKey,
                                          static_cast<int>(language));
        ASSERT_TRUE(LaunchLocalizationMgr::Inst()->Init().ok());
    }
    // The clock moves first, so the frame already sees the new time.
    void Frame(double seconds = 1.0 / 30) {
        clock->Advance(seconds);
        engine->RunFrame();
    }
    void Frames(int n, double seconds = 1.0 / 30) {
        for (int i = 0; i < n; ++i) Frame(seconds);
    }
    // Frames of `step` seconds until the predicate holds (at most `limit` frames).
    bool FramesUntil(const std::function<bool()>& done, double step = 1.0 / 30, int limit = 1000) {
        // The predicate is tested before each frame, so one that already holds costs no frame. The
        // defaults allow 1000 frames of 1/30 s, about 33 seconds on the manual clock.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame(step);
        }
        // One more look after the loop, or a condition met by the very last frame would be
        // reported as not met.
        return done();
    }
};

}  // namespace vorn::launcher::testing

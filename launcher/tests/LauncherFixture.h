#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetPackages.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/java/JavaVM.h"
#include "tools/contenthost/ContentHost.h"

namespace vorn::launcher::testing {

namespace fs = std::filesystem;

// A fresh engine on a manual clock, app folders of its own, an empty asset-package system and
// a content host on loopback serving `served`.
struct LauncherFixture : ::testing::Test {
    fs::path dir;
    fs::path served;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<tools::ContentHost> host;
    std::unique_ptr<engine::LogCapture> log;

    void SetUp() override {
        static int n = 0;
        dir = fs::temp_directory_path() /
              ("vorn-launcher-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        served = dir / "host";
        fs::remove_all(dir);
        fs::create_directories(served);
        engine::java::JavaVM::Reset();
        engine::Application::Reset();
        engine::Application::SetDataRoot((dir / "app").string());
        engine = std::make_unique<engine::Engine>(clock);
        engine::PlayerPreferences::OpenInMemory();
        engine::assets::AssetPackages::Destroy();
        // Tests move the clock faster than bytes arrive: the stall check only where a test
        // asks for it.
        engine::assets::AssetPackages::SetSettings(
            {.stallMinBytesPerSecond = 0, .retryDelaySeconds = 0});
        engine::assets::AssetPackages::Initialize();
        host = std::make_unique<tools::ContentHost>(served.string());
        ASSERT_TRUE(host->Start());
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        engine::java::JavaVM::Reset();
        engine::assets::AssetPackages::Destroy();
        log.reset();
        host.reset();
        engine.reset();
        engine::Application::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Serve(const std::string& path, const std::string& bytes) {
        fs::create_directories((served / path).parent_path());
        std::ofstream(served / path, std::ios::binary) << bytes;
    }
    std::string Url(const std::string& path) const { return host->baseUrl() + "/" + path; }

    // Frames until the predicate holds, moving the clock by `step` seconds before each.
    bool Pump(const std::function<bool()>& done, double step = 0, double realSeconds = 20) {
        return engine->RunUntil(
            [&] {
                if (done()) return true;
                if (step > 0) clock->Advance(step);
                return false;
            },
            realSeconds);
    }
};

}  // namespace vorn::launcher::testing

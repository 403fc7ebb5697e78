#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/java/JavaVM.h"
#include "engine/java/sim/SimulatedJavaSide.h"
#include "engine/resources/Resources.h"
#include "platform/adapter/SDKInit.h"
#include "platform/crash/BuglyInit.h"
#include "platform/crash/CrashReportSettings.h"
#include "platform/sdk/MainThreadDispatcher.h"
#include "platform/sdk/PlatformCallbackListener.h"
#include "platform/sdk/VornUSDK.h"
#include "platform/telemetry/VornNewQDZImpl.h"

namespace vorn::platform::testing {

// A fresh engine, simulated Java side and bridge per test. The Java threads are joined before
// the engine goes, so nothing reaches a dead engine.
struct PlatformFixture : ::testing::Test {
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::Engine> engine;
    engine::java::SimulatedJavaSide java;
    std::unique_ptr<engine::LogCapture> log;
    std::filesystem::path root;

    void SetUp() override {
        engine::java::JavaVM::Reset();
        ResetPlatform();
        engine::Resources::Clear();
        engine::Application::Reset();
        static int n = 0;
        root = std::filesystem::temp_directory_path() /
               ("vorn-platform-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::remove_all(root);
        engine::Application::SetDataRoot(root.string());
        engine = std::make_unique<engine::Engine>(clock);
        engine::PlayerPreferences::OpenInMemory();
        java = engine::java::SimulatedJavaSide::Install();
        log = std::make_unique<engine::LogCapture>();
    }

    void TearDown() override {
        engine::java::JavaVM::Reset();
        log.reset();
        ResetPlatform();
        engine.reset();
        engine::Resources::Clear();
        engine::Application::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    static void ResetPlatform() {
        VornUSDK::ResetForTests();
        VornNewQDZImpl::ResetForTests();
        SDKInit::ResetForTests();
        BuglyInit::ResetForTests();
        CrashReportSettings::Reset();
    }

    // Pumps frames until the predicate holds (Java threads and the pool hop are real threads).
    bool Pump(const std::function<bool()>& pred, double seconds = 5.0) {
        return engine->RunUntil(pred, seconds);
    }

    // Waits until the Java side is quiet and every result it sent has been dispatched.
    void Settle() {
        engine::java::JavaVM::Threads().WaitIdle(5.0);
        Pump([] {
            return PlatformCallbackListener::pendingCount() == 0 &&
                   MainThreadDispatcher::pendingCount() == 0;
        });
        engine->RunFrame();
    }
};

// Collects texts from callbacks; main thread and Java threads alike.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> items;
    void Add(std::string s) {
        std::lock_guard lock(mutex);
        items.push_back(std::move(s));
    }
    std::vector<std::string> All() {
        std::lock_guard lock(mutex);
        return items;
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return items.size();
    }
};

}  // namespace vorn::platform::testing

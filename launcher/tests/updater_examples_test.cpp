/*
 * Runs the network and package examples against a local content host, with the device's
 * reachability and the clock set by the test. Results are read mostly from the log, so the message
 * texts are part of what is checked. A cellular download goes through a one-second confirmation:
 * ExpectWaitingForTheSecond stops just short of it and Await then carries the clock past it. Each
 * component example is also called after its destruction, when it must answer false.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "launcher/examples/MainNetworkCheckerExample.h"
#include "launcher/examples/NetworkCheckerExample.h"
#include "launcher/examples/PackageManagerExample.h"
#include "launcher/tests/LauncherFixture.h"
#include "tools/packager/PackageBuilder.h"

using namespace vorn;
using namespace vorn::launcher;
using engine::LogKind;
using engine::NetworkReachability;

namespace {

constexpr int64_t kMiB = 1048576;

// Three example packages on the content host, the speed test pointed at it, Wi-Fi.
struct UpdaterExamplesTest : launcher::testing::LauncherFixture {
    void SetUp() override {
        LauncherFixture::SetUp();
        NetworkChecker::SetSpeedTestBase(host->baseUrl());
        Serve("favicon.ico", std::string(2048, 'f'));
        const std::map<std::string, int64_t> sizes = {
            {"LauncherPackage", 3 * kMiB}, {"MainPackage", kMiB}, {"AssetsPackage", kMiB / 2}};
        for (const auto& [name, size] : sizes) {
            auto built = tools::PackageBuilder::BuildFromAssets(
                name, "v1", {{"Assets/" + name + "/Data.bytes", std::string(size, 'd')}},
                (served / name).string());
            ASSERT_TRUE(built) << built.message();
        }
        Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        // The speed test base is static and would outlive this test, so it is replaced before the
        // fixture is torn down.
        NetworkChecker::SetSpeedTestBase("");
        LauncherFixture::TearDown();
    }

    static void Reach(NetworkReachability reachability) {
        engine::Application::SetInternetReachability(reachability);
    }
    // Frames, with the clock moving `step` seconds before each, until the task is done.
    template <class T>
    T Await(const engine::Task<T>& task, double step = 0) {
        // With a step of 0 the clock is not moved, so a task awaited that way has to finish
        // without the one-second confirmation.
        EXPECT_TRUE(Pump([&] { return task->isDone(); }, step));
        return task->value();
    }
    // The task is still waiting for its one-second confirmation after a few quick frames.
    template <class T>
    void ExpectWaitingForTheSecond(const engine::Task<T>& task) {
        // The first frames run with the clock at rest, so the task can reach its wait before time
        // moves. Only 0.9 s pass here, and a following Await with a step of 0.1 completes the
        // second.
        engine->RunFrames(5);
        clock->Advance(0.9);
        engine->RunFrames(2);
        EXPECT_FALSE(task->isDone());
    }
};

}  // namespace

TEST_F(UpdaterExamplesTest, TheCheckerExampleLogsEventsConfirmsAfterASecondAndStopsWhenDestroyed) {
    auto object = engine->CreateSceneObject("NetworkCheckerExample");
    auto example = object->Attach<NetworkCheckerExample>();
    ASSERT_NE(example->networkChecker(), nullptr);
    // The monitor's first check runs at once.
    ASSERT_TRUE(Pump([&] {
        // The monitor works on its own thread, so frames are pumped until both messages have
        // appeared rather than for a fixed number of frames.
        return log->Count(LogKind::Log, "网络类型变化: Unknown -> WiFi") == 1 &&
               log->Count(LogKind::Log, "网络状态变化: 已连接") == 1;
    }));

    Reach(NetworkReachability::ReachableViaCarrierDataNetwork);
    // The 5 bytes beyond 3 MiB must not show in the message, which still says 3 MB.
    auto allowed = example->CheckCanDownloadAsync(3 * kMiB + 5);
    ASSERT_TRUE(Pump([&] {
        return log->Count(LogKind::Log, "[Launcher] 检测到流量网络，下载大小: 3 MB，是否继续？") ==
               1;
    }));
    EXPECT_EQ(log->Count(LogKind::Log, "网络类型变化: WiFi -> Cellular"), 1);
    ExpectWaitingForTheSecond(allowed);
    // This example agrees to the download once the second is over, while the plain one below
    // declines.
    EXPECT_TRUE(Await(allowed, 0.1));

    // Destroying it stops the monitor and waits for its thread (the sanitizers watch it).
    engine->Destroy(object.get());
    engine->RunFrame();
    // The checker is gone after the frame that follows Destroy, but the example can still be
    // called. It declines at once, as the clock is not moved.
    EXPECT_EQ(example->networkChecker(), nullptr);
    EXPECT_FALSE(Await(example->CheckCanDownloadAsync(kMiB)));
}

TEST_F(UpdaterExamplesTest, ThePlainCheckerExampleDeclinesACellularDownloadAfterASecond) {
    MainNetworkCheckerExample example;
    Reach(NetworkReachability::ReachableViaCarrierDataNetwork);
    auto allowed = example.CheckCanDownloadAsync(kMiB);
    ASSERT_TRUE(Pump([&] {
        return log->Count(LogKind::Log, "[Main] 检测到流量网络，下载大小: 1 MB，是否继续？") == 1;
    }));
    ExpectWaitingForTheSecond(allowed);
    EXPECT_FALSE(Await(allowed, 0.1));
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(Await(example.CheckCanDownloadAsync(kMiB)));  // Wi-Fi asks nobody
}

TEST_F(UpdaterExamplesTest, ThePackageExampleDownloadsLogsProgressAndDeclinesOverCellular) {
    auto object = engine->CreateSceneObject("PackageManagerExample");
    auto example = object->Attach<PackageManagerExample>();
    example->defaultBaseUrl = "http://127.0.0.1:1";  // down: the fallback serves
    example->fallbackBaseUrl = host->baseUrl();

    EXPECT_TRUE(Await(example->InitializeAndDownloadLauncherPackages(), 0.1));
    EXPECT_EQ(log->Count(LogKind::Log, "Launcher资源包需要更新，总大小: 3 MB"), 1);
    EXPECT_EQ(log->Count(LogKind::Log, "Launcher资源包下载成功"), 1);
    EXPECT_GE(log->Count(LogKind::Log, "下载进度: 100.00%"),
              1);  // at the last bytes, and the final 1
    // The first run has stored the package, so the same call now succeeds by finding nothing to
    // fetch.
    EXPECT_TRUE(Await(example->InitializeAndDownloadLauncherPackages(), 0.1));
    EXPECT_EQ(log->Count(LogKind::Log, "Launcher资源包已是最新版本"), 1);

    Reach(NetworkReachability::ReachableViaCarrierDataNetwork);
    auto main = example->InitializeAndDownloadMainPackages();
    ASSERT_TRUE(Pump([&] {
        return log->Count(LogKind::Log, "[Main] 检测到流量网络，下载大小: 1 MB，是否继续？") == 1;
    }));
    EXPECT_EQ(log->Count(LogKind::Log, "Main资源包需要更新，总大小: 1 MB"), 1);
    ExpectWaitingForTheSecond(main);
    EXPECT_FALSE(Await(main, 0.1));
    EXPECT_EQ(log->Count(LogKind::Log, "Main资源包下载失败或被用户取消"), 1);
    // The size was logged, so the manifest had already been read by then. What a declined download
    // must not touch is the bundle itself, hence the check on its stored name alone.
    EXPECT_EQ(host->Hits("/MainPackage/" + engine::assets::AssetPackages::GetPackage("MainPackage")
                                               ->activeManifest()
                                               ->bundles.at(0)
                                               .StoredName()),
              0);

    // Its monitor logs through the manager's checker, and stops with the component.
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The manager's checker still remembers Cellular from the declined download. The monitor's
    // first check therefore logs Cellular -> WiFi, not Unknown -> WiFi as a fresh checker does in
    // the first test.
    example->StartNetworkMonitoring();
    ASSERT_TRUE(
        Pump([&] { return log->Count(LogKind::Log, "网络类型变化: Cellular -> WiFi") == 1; }));
    engine->Destroy(object.get());
    engine->RunFrame();
    EXPECT_EQ(example->packageManager(), nullptr);
    EXPECT_FALSE(Await(example->InitializeAndDownloadMainPackages()));
}

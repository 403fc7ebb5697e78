/*
 * Checks the gate that decides whether a download may start, the network check with its change
 * events, and the repeating monitor. Each test points the speed test at a local host and moves a
 * simulated clock by hand, so speeds and time limits come out exact. The gate combines
 * reachability, measured speed and a handler that asks the user, while the check reports type and
 * connection changes to registered callbacks. The monitor repeats that check until it is stopped
 * or its checker is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/ThreadSafety.h"
#include "launcher/network/NetworkChecker.h"
#include "launcher/tests/LauncherFixture.h"

namespace vorn::launcher {
namespace {

using engine::NetworkReachability;

struct NetworkCheckerTest : testing::LauncherFixture {
    void SetUp() override {
        LauncherFixture::SetUp();
        NetworkChecker::SetSpeedTestBase(host->baseUrl());
    }
    void TearDown() override {
        NetworkChecker::SetSpeedTestBase("");
        LauncherFixture::TearDown();
    }
    // Runs the gate with a speed-test file of `bytes` that arrives exactly 1 s (clock time)
    // after the request, so the measured speed is `bytes` per second.
    template <class Start>
    auto Timed(int64_t bytes, Start start) {
        Serve("favicon.ico", std::string(static_cast<size_t>(bytes), 'f'));
        // Hits are compared per case, so requests from an earlier run must not be counted.
        host->ClearRequests();
        // The one request is held back before its first byte, which leaves time to move the clock
        // while it is under way.
        host->Stall("/favicon.ico", 0, 1);
        auto task = start();
        // Without a connection, or when the host answers 404, no request is held, so waiting for a
        // stall alone would never end.
        bool asked = Pump([&] { return host->stalled() > 0 || task->isDone(); });
        EXPECT_TRUE(asked);
        if (host->stalled() > 0) {
            clock->Advance(1.0);
            host->ReleaseStalls();
        }
        EXPECT_TRUE(Pump([&] { return task->isDone(); }));
        return task;
    }
};

// Builds a handler that notes the size it was asked about and answers at once. The vector is held
// by pointer and has to outlive the handler.
auto Answer(bool yes, std::vector<int64_t>* asked) {
    return [yes, asked](int64_t size) {
        asked->push_back(size);
        return engine::CompletedTask(yes);
    };
}

TEST_F(NetworkCheckerTest, TheGateDecidesByReachabilitySpeedAndHandler) {
    struct Case {
        const char* what;
        NetworkReachability reachability;
        int64_t speedBytes;  // -1: the speed test fails
        int handler;         // 0 none, 1 yes, 2 no
        bool allowed;
        bool asked;
    };
    const auto none = NetworkReachability::NotReachable;
    const auto wifi = NetworkReachability::ReachableViaLocalAreaNetwork;
    const auto cell = NetworkReachability::ReachableViaCarrierDataNetwork;
    // A value outside the three above reaches the gate's remaining branch, where speed decides.
    const auto other = static_cast<NetworkReachability>(7);
    // Wifi passes even when the speed test fails, and on cellular the answer counts, not the
    // speed: 10 bytes per second is allowed once confirmed. For other networks the speed must be
    // above 102400, which is 100 * 1024, so 102401 passes and 102400 does not.
    const Case cases[] = {
        {"no connection", none, 500000, 1, false, false},
        {"wifi, slow", wifi, 10, 0, true, false},
        {"wifi, no internet", wifi, -1, 0, true, false},
        {"cellular, no handler", cell, 500000, 0, false, false},
        {"cellular, confirmed", cell, 10, 1, true, true},
        {"cellular, refused", cell, 500000, 2, false, true},
        {"other, fast", other, 102401, 1, true, false},
        {"other, exactly the limit", other, 102400, 1, false, false},
        {"other, test fails", other, -1, 1, false, false},
    };
    for (const auto& c : cases) {
        engine::Application::SetInternetReachability(c.reachability);
        NetworkChecker checker;
        std::vector<int64_t> asked;
        CellularConfirmationHandler handler;
        if (c.handler) handler = Answer(c.handler == 1, &asked);
        if (c.speedBytes < 0) host->FailTimes("/favicon.ico", 1, 404);
        // A failing case carries -1, which would become a huge string length when cast to size_t,
        // so at least one byte is served.
        auto allowed = Timed(std::max<int64_t>(c.speedBytes, 1),
                             [&] { return checker.CanDownloadAsync(4096, handler); });
        EXPECT_EQ(allowed->value(), c.allowed) << c.what;
        EXPECT_EQ(asked.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(asked[0], 4096) << c.what;
        }
        // The speed test runs even where the result does not depend on it; only a missing
        // connection skips it.
        EXPECT_EQ(host->Hits("/favicon.ico"), c.reachability == none ? 0 : 1) << c.what;
    }
}

TEST_F(NetworkCheckerTest, ChecksRaiseEventsOnlyForChangesAndMeasureTheSpeed) {
    NetworkChecker checker;
    std::vector<std::string> events;
    checker.AddNetworkTypeChanged([&](NetworkType from, NetworkType to) {
        events.push_back(std::string(NetworkTypeName(from)) + ">" + NetworkTypeName(to));
    });
    const int status = checker.AddNetworkStatusChanged(
        [&](bool connected) { events.push_back(connected ? "up" : "down"); });
    EXPECT_EQ(checker.CurrentNetworkType(), NetworkType::Unknown);
    EXPECT_FALSE(checker.IsConnected());

    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto first = Timed(204800, [&] { return checker.CheckNetworkAsync(); });
    EXPECT_EQ(first->value().DownloadSpeed, 204800);
    EXPECT_TRUE(first->value().IsFastNetwork);
    EXPECT_EQ(events, (std::vector<std::string>{"Unknown>WiFi", "up"}));
    // The speed drops from 204800 to 100, but type and connection stay the same, so no event is
    // raised.
    auto second = Timed(100, [&] { return checker.CheckNetworkAsync(); });
    EXPECT_FALSE(second->value().IsFastNetwork);
    EXPECT_EQ(events.size(), 2u);

    // With the status callback removed, going offline adds just the type change: two events
    // before, three after.
    checker.RemoveNetworkStatusChanged(status);
    engine::Application::SetInternetReachability(NetworkReachability::NotReachable);
    auto third = checker.CheckNetworkAsync();
    EXPECT_TRUE(third->isDone());  // no speed test without a connection
    EXPECT_EQ(third->value().DownloadSpeed, 0);
    EXPECT_EQ(events.back(), "WiFi>None");
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(NetworkCheckerTest, ASpeedTestThatTakesOverFiveSecondsGivesUpWithZero) {
    Serve("favicon.ico", std::string(1000, 'f'));
    host->Stall("/favicon.ico", 0, 1);
    NetworkChecker checker;
    auto speed = checker.TestNetworkSpeedAsync();
    ASSERT_TRUE(host->WaitForStalled(1));
    // The limit is strict, so exactly 5 s must still be waiting, and one more millisecond ends the
    // test. The frames in between give the checker a chance to give up too early.
    clock->Advance(5.0);
    engine->RunFrames(3);
    EXPECT_FALSE(speed->isDone());  // 5000 ms is not yet more than 5000 ms
    clock->Advance(0.001);
    ASSERT_TRUE(Pump([&] { return speed->isDone(); }));
    EXPECT_EQ(speed->value(), 0);
    host->ReleaseStalls();
}

TEST_F(NetworkCheckerTest, TheMonitorChecksOnTheMainThreadAndStopsWithTheChecker) {
    Serve("favicon.ico", "x");
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The callback is expected on the main thread, but if it came from another one the vector
    // would be shared, so access is locked.
    Mutex mutex;
    std::vector<std::thread::id> raisedOn;  // guarded by mutex
    auto checker = std::make_unique<NetworkChecker>();
    checker->AddNetworkTypeChanged([&](NetworkType, NetworkType) {
        MutexLock lock(mutex);
        raisedOn.push_back(std::this_thread::get_id());
    });
    auto stop = checker->StartNetworkMonitoring(5);
    ASSERT_TRUE(Pump([&] {
        MutexLock lock(mutex);
        return !raisedOn.empty();
    }));
    engine::Application::SetInternetReachability(
        NetworkReachability::ReachableViaCarrierDataNetwork);
    // The new type is seen without any direct check, so the monitor must have run again after its
    // first round.
    ASSERT_TRUE(Pump([&] { return checker->CurrentNetworkType() == NetworkType::Cellular; }));
    {
        MutexLock lock(mutex);
        for (auto id : raisedOn) EXPECT_EQ(id, std::this_thread::get_id());
    }
    stop();
    // A second stop must do no harm.
    stop();
    // A new monitor whose check waits for a frame that never comes: destruction still ends it.
    checker->StartNetworkMonitoring(5);
    checker.reset();
}

}  // namespace
}  // namespace vorn::launcher

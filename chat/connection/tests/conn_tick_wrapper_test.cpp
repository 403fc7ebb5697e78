// The connection's timer front on an engine with a manual clock: heartbeat ticks and their
// intervals, reconnect countdowns with seeded jitter, the keep-alive countdown, and the
// per-frame pressure watch. Worker jobs run on the test's thread after each frame.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "chat/connection/tests/ManualWorker.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/connection/timer/CsdkConnTicker.h"
#include "engine/core/LogCapture.h"

using namespace vorn;
using namespace vorn::chat;

namespace {

class TickWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { Make(1); }

    void Make(uint32_t seed) {
        if (wrapper) wrapper->ConnTickerDestroy();
        wrapper = std::make_shared<CsdkChatConnTickWrapper>(
            true, "10001", CsdkChatConnTickOptions{frames.clock, frames.worker.Runner(), seed});
        wrapper->ConnTickerInit();
        frames.Frame();
    }

    // Seconds until the next heartbeat listener call (frames every 0.1 s), -1 after `limit`.
    double NextTick(double limit = 100) {
        const int before = ticks;
        const double start = frames.clock->Now();
        if (!frames.FramesFor(limit, [&] { return ticks > before; })) return -1;
        return frames.clock->Now() - start;
    }

    chat::test::ManualFrames frames;
    std::shared_ptr<CsdkChatConnTickWrapper> wrapper;
    int ticks = 0;
    Delegate<> onTick{[this] { ++ticks; }};
};

}  // namespace

TEST_F(TickWrapperTest, HeartbeatTicksComeAnIntervalPlusOneSecondApart) {
    wrapper->RtoASyncActionAdd(onTick);
    wrapper->StartRto(0);
    // The lag level changes while the 8 s countdown is pending: that tick keeps its length.
    wrapper->RtoInChange(2);
    EXPECT_NEAR(NextTick(), 9.0, 0.11);
    EXPECT_NEAR(NextTick(), 17.0, 0.11);
    wrapper->RtoInChange(0);
    EXPECT_NEAR(NextTick(), 17.0, 0.11);
    EXPECT_NEAR(NextTick(), 9.0, 0.11);
    EXPECT_EQ(wrapper->PendingRtoCount(), 1u);

    // A push resets the countdown: the next tick is a full interval after it.
    frames.FramesFor(5);
    wrapper->RestartCountdownHeart();
    EXPECT_NEAR(NextTick(), 9.0, 0.11);

    wrapper->StopRto();
    EXPECT_EQ(NextTick(30), -1);
    EXPECT_EQ(wrapper->PendingRtoCount(), 0u);
}

TEST_F(TickWrapperTest, TheLagTableGivesTheInterval) {
    const std::vector<std::pair<int32_t, int32_t>> table = {{0, 8},  {1, 8},  {2, 16}, {3, 32},
                                                            {4, 64}, {5, 64}, {-1, 64}};
    for (auto [level, seconds] : table) {
        wrapper->RtoInChange(level);
        EXPECT_EQ(wrapper->RtoSecond(), seconds) << level;
    }
}

TEST_F(TickWrapperTest, ASecondStartOnlyWarns) {
    engine::LogCapture log;
    wrapper->RtoASyncActionAdd(onTick);
    wrapper->StartRto(0);
    wrapper->StartRto(0);
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "CsdkChatConnTickWrapper must unlock [t:"), 1);
    EXPECT_EQ(wrapper->PendingRtoCount(), 1u);
    EXPECT_NEAR(NextTick(), 9.0, 0.11);
    EXPECT_NEAR(NextTick(), 9.0, 0.11);
}

TEST_F(TickWrapperTest, AStopRacingATickNeverReArmsIt) {
    wrapper->RtoASyncActionAdd(onTick);
    wrapper->StartRto(0);
    // The tick is handed to the worker; the stop comes before the worker runs it.
    while (frames.worker.Pending() == 0) {
        frames.clock->Advance(0.1);
        frames.engine.RunFrame();
    }
    wrapper->StopRto();
    frames.worker.RunAll();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(NextTick(30), -1);
}

TEST_F(TickWrapperTest, ReconnectDelaysAreClampedAndJittered) {
    struct Case {
        int32_t maxTime;
        double low, high;  // the countdown runs one second after its nominal time
    };
    for (const Case& c : {Case{0, 5, 8}, Case{4, 5, 8}, Case{5, 6, 9}, Case{8, 9, 12},
                          Case{64, 65, 68}, Case{100, 65, 68}}) {
        std::set<int> jitters;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Make(seed);
            int runs = 0;
            const double start = frames.clock->Now();
            wrapper->PushOaoTask([&] { ++runs; }, c.maxTime);
            ASSERT_TRUE(frames.FramesFor(
                80, [&] { return runs > 0; }, 0.25))
                << c.maxTime;
            const double took = frames.clock->Now() - start;
            EXPECT_GE(took, c.low - 1e-6) << c.maxTime;
            EXPECT_LE(took, c.high + 0.25 + 1e-6) << c.maxTime;
            jitters.insert(static_cast<int>(took - c.low + 0.5));
        }
        EXPECT_EQ(jitters, (std::set<int>{0, 1, 2, 3})) << c.maxTime;
    }
}

TEST_F(TickWrapperTest, TheSameSeedGivesTheSameJitter) {
    std::vector<int32_t> first, second;
    for (int i = 0; i < 20; ++i) first.push_back(wrapper->GenExcursion(4));
    Make(1);
    for (int i = 0; i < 20; ++i) second.push_back(wrapper->GenExcursion(4));
    EXPECT_EQ(first, second);
    EXPECT_EQ(wrapper->GenExcursion(0), 0);
}

TEST_F(TickWrapperTest, ReconnectsAndHeartbeatExcludeEachOther) {
    wrapper->RtoASyncActionAdd(onTick);
    wrapper->StartRto(0);
    int reconnects = 0;
    wrapper->PushOaoTask([&] { ++reconnects; }, 4);
    EXPECT_FALSE(wrapper->IsRtoRun());
    EXPECT_EQ(wrapper->PendingRtoCount(), 0u);
    // A start cancels every pending reconnect.
    wrapper->StartRto(0);
    EXPECT_EQ(wrapper->PendingOaoCount(), 0u);
    EXPECT_NEAR(NextTick(), 9.0, 0.11);
    frames.FramesFor(20);
    EXPECT_EQ(reconnects, 0);

    // Two pushes before either runs: both run, each with the second push's action.
    wrapper->StopRto();
    std::vector<int> actions;
    wrapper->PushOaoTask([&] { actions.push_back(1); }, 4);
    wrapper->PushOaoTask([&] { actions.push_back(2); }, 4);
    frames.FramesFor(10);
    EXPECT_EQ(actions, (std::vector<int>{2, 2}));

    wrapper->PushOaoTask([&] { actions.push_back(3); }, 4);
    wrapper->OaoCancel();
    frames.FramesFor(10);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(TickWrapperTest, KeepAliveRestartedInTimeNeverRuns) {
    int runs = 0;
    for (int i = 0; i < 5; ++i) {
        wrapper->RestartKeepAlive([&] { ++runs; }, 120);
        frames.FramesFor(100, nullptr, 0.5);
    }
    EXPECT_EQ(runs, 0);
    frames.FramesFor(22, nullptr, 0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(wrapper->KeepAliveTaskID(), -1);

    // A countdown replaced after its step handed it over never begins.
    wrapper->RestartKeepAlive([&] { ++runs; }, 0);
    while (frames.worker.Pending() == 0) {
        frames.clock->Advance(0.1);
        frames.engine.RunFrame();
    }
    wrapper->RestartKeepAlive([&] { ++runs; }, 120);
    const int32_t newer = wrapper->KeepAliveTaskID();
    frames.worker.RunAll();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(wrapper->KeepAliveTaskID(), newer);

    // One re-armed while its action runs (the answer to its heartbeat came back) keeps the
    // newer id.
    frames.FramesFor(130, nullptr, 0.5);
    EXPECT_EQ(runs, 2);
    int32_t rearmed = -1;
    wrapper->RestartKeepAlive(
        [&] {
            wrapper->RestartKeepAlive([&] { ++runs; }, 120);
            rearmed = wrapper->KeepAliveTaskID();
        },
        0);
    frames.FramesFor(3);
    ASSERT_NE(rearmed, -1);
    EXPECT_EQ(wrapper->KeepAliveTaskID(), rearmed);
}

TEST_F(TickWrapperTest, AFloodReachesEveryWatcherOnce) {
    std::vector<int32_t> a, b;
    Delegate<int32_t> watchA{[&](const int32_t& n) { a.push_back(n); }};
    Delegate<int32_t> watchB{[&](const int32_t& n) { b.push_back(n); }};
    wrapper->PressureWatchAdd(watchA);
    wrapper->PressureWatchAdd(watchB);
    // The first frame opened a window; this one, past a second, opens a fresh one.
    frames.Frame(1.05);

    for (int i = 0; i < 121; ++i) wrapper->PressureAdd();
    frames.Frame(0.2);
    EXPECT_TRUE(a.empty()) << "judged only after a quarter second";
    frames.Frame(0.1);
    EXPECT_EQ(a, std::vector<int32_t>{121});
    EXPECT_EQ(b, std::vector<int32_t>{121});
    frames.Frame(0.3);
    EXPECT_EQ(a.size(), 1u) << "reported once";

    // After a report the count starts again within the same window.
    for (int i = 0; i < 150; ++i) wrapper->PressureAdd();
    frames.Frame(0.1);
    EXPECT_EQ(a, (std::vector<int32_t>{121, 150}));

    frames.Frame(0.35);  // past the second: a new window
    for (int i = 0; i < 120; ++i) wrapper->PressureAdd();
    frames.Frame(0.3);
    frames.Frame(0.6);
    EXPECT_EQ(a.size(), 2u) << "120 frames are no flood";

    frames.Frame(0.2);  // a new window
    wrapper->PressureWatchRemove(watchA);
    for (int i = 0; i < 130; ++i) wrapper->PressureAdd();
    frames.Frame(0.3);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b, (std::vector<int32_t>{121, 150, 130}));
}

TEST_F(TickWrapperTest, WithoutATickerNothingIsArmed) {
    wrapper->RtoASyncActionAdd(onTick);
    wrapper->StartRto(0);
    int reconnects = 0;
    wrapper->PushOaoTask([&] { ++reconnects; }, 4);
    wrapper->ConnTickerDestroy();  // drops every pending countdown
    frames.FramesFor(20);
    EXPECT_EQ(reconnects, 0);

    wrapper->StopRto();
    wrapper->StartRto(0);
    wrapper->PushOaoTask([&] { ++reconnects; }, 4);
    wrapper->RestartKeepAlive([&] { ++reconnects; }, 0);
    wrapper->AsyncRun([&] { ++reconnects; });
    wrapper->PressureAdd();
    frames.FramesFor(20);
    EXPECT_EQ(reconnects, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(frames.engine.Find("CsdkConnTicker") != nullptr, true) << "its object stays";
}

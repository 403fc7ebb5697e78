// The connection countdowns: due times on a manual clock, the one-step-per-frame rule, ids,
// deletes that never fire and never pile up, and replacement.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chat/connection/tests/ManualWorker.h"
#include "chat/connection/timer/CsdkConnTimer.h"

using namespace vorn;
using namespace vorn::chat;

namespace {

// Time moves only when a test advances the manual clock, and jobs handed to the worker wait there
// until RunAll. Each test can therefore look at the gap between a step handing a task over and its
// callback running.
class ConnTimerTest : public ::testing::Test {
protected:
    void SetUp() override { timer.LifecycleStart(); }

    // Steps every 0.1 s until the worker has a job; the time it took, or -1 after `limit`.
    double SecondsUntilHanded(double limit = 80) {
        // Expects an empty worker on entry, since a job left over from before would end the wait
        // after the first step.
        const double start = clock->Now();
        while (clock->Now() - start < limit) {
            clock->Advance(0.1);
            timer.LifecycleUpdate();
            if (worker.Pending() > 0) return clock->Now() - start;
        }
        return -1;
    }

    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    chat::test::ManualWorker worker;
    // Declared after the clock and the worker because members are built in order and both are
    // needed here. It is also destroyed before them.
    CsdkConnTimer timer{clock, worker.Runner()};
};

}  // namespace

TEST_F(ConnTimerTest, ATaskOfNSecondsRunsAboutOneSecondLate) {
    struct Case {
        int32_t seconds;
        double runsAfter;
    };
    // A count of N is handed over after N + 1 seconds, so 0 takes 1 and 64 takes 65, within the
    // default limit of 80. A negative count is not refused: -3 behaves like 0 and takes 1.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{8, 9}, Case{64, 65}, Case{-3, 1}}) {
        std::vector<std::pair<int32_t, int32_t>> calls;
        const int32_t tid =
            timer.AddCountdownTask(CsdkConnTimeTask::TaskIntCallback([&](int32_t s, int32_t id) {
                                       calls.push_back({s, id});
                                   }),
                                   c.seconds);
        const double took = SecondsUntilHanded();
        EXPECT_GE(took, c.runsAfter - 1e-6) << c.seconds;
        // Time is sampled every 0.1 s, so a hand-over may be noticed up to one sample late. The
        // 1e-6 absorbs the rounding from adding 0.1 many times.
        EXPECT_LE(took, c.runsAfter + 0.1 + 1e-6) << c.seconds;
        EXPECT_TRUE(calls.empty()) << "runs on the worker, not in the step";
        worker.RunAll();
        ASSERT_EQ(calls.size(), 1u) << c.seconds;
        // A task that counted down reports 0 seconds left; a negative one its own count.
        EXPECT_EQ(calls[0].first, c.seconds < 0 ? c.seconds : 0);
        EXPECT_EQ(calls[0].second, tid);
        EXPECT_EQ(timer.TidCount(), 0u);
    }
}

TEST_F(ConnTimerTest, AStalledFrameLoopTakesOneStepPerFrame) {
    int runs = 0;
    timer.AddCountdownTask(CsdkConnTimeTask::IntCallback([&](int32_t) { ++runs; }), 8);
    clock->Advance(60);  // the main thread stalled: every step is due at once
    int frames = 0;
    while (worker.Pending() == 0 && frames < 20) {
        timer.LifecycleUpdate();
        ++frames;
    }
    // A count of 8 needs nine steps, matching the 9 seconds in the table above. Catching up on the
    // whole stall in one update would give 1 here.
    EXPECT_EQ(frames, 9);
    worker.RunAll();
    EXPECT_EQ(runs, 1);
}

TEST_F(ConnTimerTest, IdsCountUpWrapToZeroAndSkipIdsInUse) {
    auto nothing = CsdkConnTimeTask::IntCallback([](int32_t) {});
    EXPECT_EQ(timer.AddCountdownTask(nothing, 5), 1);
    EXPECT_EQ(timer.AddCountdownTask(nothing, 5), 2);
    // Moves the counter next to its end: the next id is kMaxTid, then 0, which is a valid id.
    // After that 1 and 2 are still taken, so 3 follows.
    timer.SetLastTid(CsdkConnTimer::kMaxTid - 1);
    EXPECT_EQ(timer.AddCountdownTask(nothing, 5), CsdkConnTimer::kMaxTid);
    EXPECT_EQ(timer.AddCountdownTask(nothing, 5), 0);
    // 1 and 2 are still pending.
    EXPECT_EQ(timer.AddCountdownTask(nothing, 5), 3);
}

TEST_F(ConnTimerTest, ADeletedTaskNeverRunsAndItsIdIsFreed) {
    int runs = 0;
    auto count = CsdkConnTimeTask::IntCallback([&](int32_t) { ++runs; });

    // Deleted while pending.
    const int32_t pending = timer.AddCountdownTask(count, 2);
    EXPECT_TRUE(timer.DeleteCountdownTask(pending));
    EXPECT_FALSE(timer.DeleteCountdownTask(pending));
    EXPECT_EQ(timer.TidCount(), 0u);

    // Deleted after its step handed it to the worker, before the worker ran it.
    const int32_t handed = timer.AddCountdownTask(count, 0);
    ASSERT_GT(SecondsUntilHanded(), 0);
    // A task already handed over still counts as deletable. Its job stays queued, so the check
    // that stops the callback has to happen when the job runs.
    EXPECT_TRUE(timer.DeleteCountdownTask(handed));
    worker.RunAll();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(timer.TidCount(), 0u);

    // Many short-lived deletes leave nothing behind.
    for (int i = 0; i < 1000; ++i) timer.DeleteCountdownTask(timer.AddCountdownTask(count, 8));
    EXPECT_EQ(timer.TidCount(), 0u);
    EXPECT_EQ(timer.TaskCount(), 0u);
    EXPECT_FALSE(timer.DeleteCountdownTask(12345));
    // 100 updates of 0.1 s cover 10 s, more than the 9 s a count of 8 needs, so a deleted task
    // that was still counting would have reached the worker by now.
    for (int i = 0; i < 100; ++i) {
        clock->Advance(0.1);
        timer.LifecycleUpdate();
    }
    EXPECT_EQ(worker.RunAll(), 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(ConnTimerTest, ReplacingRestartsTheCountUnderTheSameId) {
    std::vector<int> calls;
    const int32_t tid = timer.AddCountdownTask(
        CsdkConnTimeTask::IntCallback([&](int32_t) { calls.push_back(1); }), 3);
    for (int i = 0; i < 30; ++i) {  // 3 s of the 4 it needs
        clock->Advance(0.1);
        timer.LifecycleUpdate();
    }
    EXPECT_TRUE(timer.ReplaceCountdownTask(
        tid, CsdkConnTimeTask::IntCallback([&](int32_t) { calls.push_back(2); }), 3));
    const double took = SecondsUntilHanded();
    // The full 3 + 1 seconds start again at the replacement. Keeping the old progress would give
    // about 1 second instead.
    EXPECT_NEAR(took, 4.0, 0.11);
    worker.RunAll();
    EXPECT_EQ(calls, std::vector<int>{2});
    // Once the callback has run the id is no longer known, so there is nothing to replace.
    EXPECT_FALSE(timer.ReplaceCountdownTask(tid, CsdkConnTimeTask::IntCallback([](int32_t) {}), 1));
}

TEST_F(ConnTimerTest, NothingRunsWhileStopped) {
    timer.AddCountdownTask(CsdkConnTimeTask::IntCallback([](int32_t) {}), 0);
    timer.LifecycleDestroy();
    EXPECT_EQ(SecondsUntilHanded(5), -1);
    timer.LifecycleStart();
    // Stopping keeps the pending task: the one added before LifecycleDestroy is handed over after
    // the restart without being added again.
    EXPECT_GT(SecondsUntilHanded(5), 0);
}

// The pairs sit on both sides of a carry: 59 stays in the seconds and 60 moves to the minutes,
// while 3599 fills both fields and 3600 moves to the hours.
TEST(ConnTimeTaskTest, TimeTextsNeverShowSixty) {
    EXPECT_EQ(CsdkConnTimeTask::GetDateTime(60), "00:01:00");
    EXPECT_EQ(CsdkConnTimeTask::GetDateTime(3600), "01:00:00");
    EXPECT_EQ(CsdkConnTimeTask::GetDateTime(59), "00:00:59");
    EXPECT_EQ(CsdkConnTimeTask::GetDateTime(3599), "00:59:59");
}

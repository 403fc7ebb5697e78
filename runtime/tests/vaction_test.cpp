/*
 * Runs VAction sequences, lists of steps built by chained calls, against a clock that the tests
 * move by hand. Queued main-thread steps run while the test pumps frames, so a typical case starts
 * a run, pumps enough frames and then looks at counters, the log or the returned future. The cases
 * cover how long waits last, which thread a step runs on, and how a run ends: by finishing, timing
 * out, being cancelled or reset, or losing the object that carries its steps.
 */
#include "runtime/action/VAction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/SceneObject.h"
#include "runtime/action/VActionMgr.h"
#include "runtime/tests/periph_fixture.h"
#include "runtime/threading/VornVActionLoom.h"

using namespace vorn;
using namespace vorn::runtime;

namespace {

struct VActionTest : runtime::testing::EngineFixture {
    // Keeps each sequence alive past the test body, so that TearDown can dispose of it.
    std::vector<std::shared_ptr<VAction>> made;
    std::shared_ptr<VAction> Make() {
        made.push_back(VAction::Create());
        return made.back();
    }
    // Disposing takes a sequence out of the shared VAction::VActions() list, so the next test does
    // not find it there. The locals that steps capture by reference are gone by now, so a test has
    // to let its runs end before it returns.
    void TearDown() override {
        for (auto& v : made) v->Dispose();
    }
    // Polls with a zero wait. Blocking on the future could hang, since main-thread steps need this
    // same thread to go on pumping frames.
    template <class F>
    static bool Ready(const F& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

TEST_F(VActionTest, MainThreadSequenceQueuesStepsAndWaitsOneSecond) {
    std::vector<std::pair<std::string, double>> ran;
    auto main = std::this_thread::get_id();
    auto v = Make();
    v->Do([&] {
         // A question mark in the name records a step that ran on the wrong thread, so the name
         // checks below test the thread as well.
         ran.push_back({std::this_thread::get_id() == main ? "a" : "a?", engine.time()});
     })
        .Delay(1)
        .Do([&] {
            ran.push_back({std::this_thread::get_id() == main ? "b" : "b?", engine.time()});
        })
        .Execute(true);
    EXPECT_EQ(log.Count(engine::LogKind::Log, "正在往主线程增加 VAction ["), 1);
    EXPECT_TRUE(v->executing());
    // 40 frames of 0.05 s make 2 s, well past the one second delay.
    for (int i = 0; i < 40; ++i) Frame(0.05);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].first, "a");
    EXPECT_EQ(ran[1].first, "b");
    // The end of a wait is only noticed on a frame, so the gap may be one 0.05 s frame longer than
    // asked.
    EXPECT_NEAR(ran[1].second - ran[0].second, 1.0, 0.051);
    EXPECT_FALSE(v->executing());
}

TEST_F(VActionTest, ZeroDelaysAddNoStepAndResetDropsOldSteps) {
    auto v = Make();
    v->Delay(0).DelayFrame(0).Delay(-1).DelayFrame(-2);
    EXPECT_EQ(v->StepCount(), 0u);
    v->Do([] {}).Repeat([] {}, 3).Repeat([] {}, 2, 0.5f);
    // A repeat is unrolled when it is added: three runs without an interval are 3 steps, and two
    // runs with one are 2 actions plus 2 waits.
    EXPECT_EQ(v->StepCount(), 1u + 3u + 4u);
    v->DelayFrame(5);
    v->Reset();
    EXPECT_EQ(v->StepCount(), 0u);
    // A frame delay at the same position as before the reset is accepted and the old one is gone.
    engine.SetFrameRateCap(10);
    // At a cap of 10 a frame counts as 100 ms, so one 0.05 s frame is too short for the delay and
    // five, 250 ms in all, are enough.
    int hits = 0;
    v->DelayFrame(1).Do([&] { ++hits; }).Execute(true);
    Frame(0.05);
    EXPECT_EQ(hits, 0);
    for (int i = 0; i < 4; ++i) Frame(0.05);
    EXPECT_EQ(hits, 1);
}

TEST_F(VActionTest, FrameDelayUsesIntegerMillisecondsPerFrame) {
    // The length of a frame is cut to whole milliseconds before it is multiplied: 1000 / 30 gives
    // 33, times 3 is 99, and 1000 / 60 gives 16, times 3 is 48. A cap of zero or below means no
    // wait.
    struct Case {
        int fps;
        double waitMs;
    } cases[] = {{30, 99}, {60, 48}, {0, 0}, {-1, 0}};
    for (auto c : cases) {
        engine.SetFrameRateCap(c.fps);
        double start = engine.time();
        double at = -1;
        auto v = Make();
        v->DelayFrame(3).Do([&] { at = engine.time(); }).Execute(true);
        // A negative time means the step has not run yet. The 200 frames of 1 ms are a bound of
        // 0.2 s, about twice the longest wait.
        for (int i = 0; i < 200 && at < 0; ++i) Frame(0.001);
        ASSERT_GE(at, 0) << c.fps;
        // The step is queued when the wait ends and runs at the next drain.
        EXPECT_GE(at - start, c.waitMs / 1000.0 - 1e-6) << c.fps;
        // The margin leaves room for two 1 ms frames, one to notice the end of the wait and one to
        // run the step.
        EXPECT_LE(at - start, c.waitMs / 1000.0 + 0.0025) << c.fps;
    }
}

TEST_F(VActionTest, WaitsCountUnscaledClockTime) {
    // A paused game (time scale 0) does not stop a delay or a time-out.
    engine.SetTimeRate(0);
    bool delayed = false;
    auto v = Make();
    v->Delay(1).Do([&] { delayed = true; }).Execute(true);
    // Both runs are in progress at once: this one checks every 0.5 s and gives up after 2 s.
    auto timeout = Make()->Until([] { return false; }, 0.5f, 2).ExecuteAsync(true);
    for (int i = 0; i < 10; ++i) Frame(0.05);
    EXPECT_FALSE(delayed);
    // The first ten frames made 0.5 s; these bring the total to 1.5 s, past the delay of 1 s.
    for (int i = 0; i < 20; ++i) Frame(0.05);
    EXPECT_TRUE(delayed);
    for (int i = 0; i < 30 && !Ready(timeout); ++i) Frame(0.05);
    ASSERT_TRUE(Ready(timeout));
    EXPECT_THROW(timeout.get(), VActionTimeoutError);
    // The scaled clock has not moved at all, so the waits cannot have been measured with it.
    EXPECT_EQ(engine.time(), 0.0);
}

TEST_F(VActionTest, FrameDelayWaitsNothingUntilAFrameRateIsSet) {
    EXPECT_EQ(engine.frameRateCap(), -1);
    int hits = 0;
    Make()->DelayFrame(3).Do([&] { ++hits; }).Execute(true);
    for (int i = 0; i < 3; ++i) Frame(0);  // no clock time passes at all
    EXPECT_EQ(hits, 1);
}

TEST_F(VActionTest, UntilTimesOutAfterTheFifthCheck) {
    int checks = 0;
    auto v = Make();
    auto task = v->Until(
                     [&] {
                         ++checks;
                         return false;
                     },
                     0.5f, 2)
                    .ExecuteAsync(true);
    // 60 frames of 0.1 s allow 6 s for a 2 s limit, so a run that does not time out fails the next
    // check instead of looping for ever.
    for (int i = 0; i < 60 && !Ready(task); ++i) Frame(0.1);
    ASSERT_TRUE(Ready(task));
    EXPECT_THROW(task.get(), VActionTimeoutError);
    // Five checks have four waits of 0.5 s between them, which add up to the 2 s limit.
    EXPECT_EQ(checks, 5);
    EXPECT_FALSE(v->executing());  // a failed run does not lock the sequence
}

TEST_F(VActionTest, RepeatUntilRunsEveryHalfSecondUntilTheConditionHolds) {
    int runs = 0;
    bool stop = false;
    auto v = Make();
    auto task = v->RepeatUntil([&] { ++runs; }, [&] { return stop; }).ExecuteAsync(true);
    for (int i = 0; i < 25; ++i) Frame(0.1);  // 2.5 s
    // 2.5 s at one run each half second gives 5 or 6, depending on how the waits fall on the 0.1 s
    // frames.
    EXPECT_GE(runs, 5);
    EXPECT_LE(runs, 6);
    stop = true;
    for (int i = 0; i < 10; ++i) Frame(0.1);
    ASSERT_TRUE(Ready(task));
    // The future of a finished run yields the sequence itself.
    EXPECT_EQ(task.get(), v);
    // Counted only after the future is ready, because a last run may still fall between setting
    // the flag and the check that sees it.
    int final = runs;
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_EQ(runs, final);
}

TEST_F(VActionTest, SecondNonParallelRunIsRefusedParallelOnesOverlap) {
    int hits = 0;
    auto v = Make();
    v->Delay(1).Do([&] { ++hits; });
    v->Execute(true);
    // The first run is still in its delay, so this call starts nothing and logs an error; hits
    // then stays at 1.
    v->Execute(true);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "call Parallel() before calling Execute()"), 1);
    for (int i = 0; i < 15; ++i) Frame(0.1);
    EXPECT_EQ(hits, 1);

    auto p = Make();
    p->Parallel().Delay(1).Do([&] { ++hits; });
    p->Execute(true);
    p->Execute(true);
    for (int i = 0; i < 15; ++i) Frame(0.1);
    // One hit from the first sequence and two from the overlapping runs. The error count below is
    // unchanged, so neither parallel run was refused.
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "call Parallel() before calling Execute()"), 1);
}

TEST_F(VActionTest, FailingStepIsLoggedAndSkipped) {
    std::vector<int> seen;
    auto v = Make();
    auto task = v->Do([] { throw std::runtime_error("boom"); })
                    .Do([&] { seen.push_back(2); })
                    .ExecuteAsync(true);
    Frame();
    ASSERT_TRUE(Ready(task));
    // An exception from a step does not reach the future, unlike a time-out, which does end the
    // run.
    EXPECT_NO_THROW(task.get());
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(log.Count(engine::LogKind::Error, "VAction错误: boom, ，已跳过"), 1);
}

TEST_F(VActionTest, CancelInsideAWaitEndsTheRunAndCallsOnCancel) {
    int cancelled = 0, after = 0;
    auto v = Make();
    auto task = v->OnCancel([&] { ++cancelled; })
                    .Until([] { return false; })
                    .Do([&] { ++after; })
                    .ExecuteAsync(true);
    // Moves the run into its wait, so that the cancel arrives between two checks.
    Frame(0.6);
    v->Cancel();
    // The callback has already run when Cancel returns; the run itself ends in one of the later
    // frames.
    EXPECT_EQ(cancelled, 1);
    for (int i = 0; i < 10 && !Ready(task); ++i) Frame(0.6);
    ASSERT_TRUE(Ready(task));
    // Cancelling a run that is waiting ends it as a normal result. VActionCanceledError appears
    // further down, where a run is started on a sequence already cancelled.
    EXPECT_NO_THROW(task.get());
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(v->executing());

    // Without a Reset the cancelled source refuses the next run's hand-offs.
    auto w = Make();
    w->Do([&] { ++after; });
    w->Cancel();
    auto refused = w->ExecuteAsync(true);
    ASSERT_TRUE(Ready(refused));
    EXPECT_THROW(refused.get(), VActionCanceledError);
    EXPECT_FALSE(w->executing());
    // Reset clears the cancelled state and also drops the earlier step, which is why after ends at
    // 1 and not 2.
    w->Reset();
    w->Do([&] { ++after; });
    auto ok = w->ExecuteAsync(true);
    Frame();
    ASSERT_TRUE(Ready(ok));
    EXPECT_NO_THROW(ok.get());
    EXPECT_EQ(after, 1);
}

TEST_F(VActionTest, ResetWithoutForceDuringARunOnlyLogs) {
    auto v = Make();
    v->Delay(1).Do([] {}).Execute(true);
    v->Reset(false);
    EXPECT_EQ(
        log.Count(engine::LogKind::Error,
                  "VAction is currently executing, if you want to force reset, call Reset(true)"),
        1);
    EXPECT_EQ(v->StepCount(), 2u);
    // Without an argument Reset is forced: it clears the steps and frees the sequence even while a
    // run is waiting.
    v->Reset();
    EXPECT_EQ(v->StepCount(), 0u);
    EXPECT_FALSE(v->executing());
    for (int i = 0; i < 15; ++i) Frame(0.1);  // the old run ends quietly
}

TEST_F(VActionTest, PoolThreadActionsAndMainThreadContinuations) {
    // Called on the test's thread first, so that no pool thread is the one to ask for the loom
    // first.
    VornVActionLoom::Current();
    auto main = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::atomic<int> whenRuns{0};
    std::atomic<bool> stop{false};
    bool callbackOnMain = false;
    auto v = Make();
    v->Do([&] {
         if (std::this_thread::get_id() != main) ++offMain;
     })
        .Delay(0.2f)
        .RepeatWhen(
            [&] {
                if (std::this_thread::get_id() != main) ++whenRuns;
                // RepeatWhen goes on while its condition holds, the reverse of RepeatUntil, so
                // setting stop ends the loop after two runs.
                if (whenRuns >= 2) stop = true;
            },
            [&] { return !stop; }, 0.1f)
        .Do([&] {
            if (std::this_thread::get_id() != main) ++offMain;
        })
        .ExecuteAsyncParallel([&] { callbackOnMain = std::this_thread::get_id() == main; });
    // Waits for the final callback as well as both steps, since the steps write to locals of this
    // test.
    ASSERT_TRUE(FramesUntil([&] { return offMain == 2 && callbackOnMain; }, 0.05));
    EXPECT_GE(whenRuns.load(), 2);
}

TEST_F(VActionTest, RunStartedOnAPoolThreadContinuesThere) {
    VornVActionLoom::Current();
    auto main = std::this_thread::get_id();
    std::atomic<bool> checkedOffMain{false}, finished{false};
    auto v = Make();
    // The join only waits for the run to be started. The delay and the check happen after this
    // thread has ended, while the main thread pumps frames.
    std::thread([&] {
        v->Delay(0.1f)
            .Until([&] {
                if (std::this_thread::get_id() != main) checkedOffMain = true;
                return true;
            })
            .ExecuteAsyncParallel([&] { finished = true; });
    }).join();
    ASSERT_TRUE(FramesUntil([&] { return finished.load(); }, 0.05));
    EXPECT_TRUE(checkedOffMain);
}

TEST_F(VActionTest, RunWhoseLoomGoesAwayEndsInsteadOfHanging) {
    auto v = Make();
    auto task = v->Delay(1).Do([] {}).ExecuteAsync(true);
    EXPECT_TRUE(v->executing());
    engine.Destroy(engine.Find("VornVActionLoom"));
    // No frame is pumped here: destroying the object must settle the waiting run at once.
    ASSERT_TRUE(Ready(task));
    // The run ends with the standard library's own error and not a VAction one, so callers that
    // catch only the latter would miss it.
    EXPECT_THROW(task.get(), std::future_error);
    EXPECT_FALSE(v->executing());
}

TEST_F(VActionTest, ManagerCancelsEverySequenceWhenDestroyed) {
    auto* mgr = VActionMgr::Instance();
    ASSERT_NE(mgr, nullptr);
    // Held so that the freed manager's address cannot be handed to its successor.
    auto keepOld = mgr->shared_from_this();
    EXPECT_EQ(VActionMgr::Instance(), mgr);
    EXPECT_NE(engine.Find("VActionMgr"), nullptr);
    auto a = Make();
    auto b = Make();
    int cancels = 0;
    a->OnCancel([&] { ++cancels; });
    b->OnCancel([&] { ++cancels; });
    auto all = VAction::VActions();
    EXPECT_NE(std::find(all.begin(), all.end(), a), all.end());
    engine.Destroy(engine.Find("VActionMgr"));
    // Each callback counts once, so both sequences were cancelled and neither was cancelled twice.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(a->cancelled());
    // TearDown disposes of this sequence again, so a second Dispose has to do no harm.
    a->Dispose();
    // The earlier list is a copy taken before the change, so it has to be read again.
    all = VAction::VActions();
    EXPECT_EQ(std::find(all.begin(), all.end(), a), all.end());
    EXPECT_TRUE(mgr->IsDestroyed());
    // Asking after the destruction makes a new manager instead of returning the dead one.
    EXPECT_NE(VActionMgr::Instance(), mgr);
}

}  // namespace

/*
 * Checks the timer at three levels: one ticked by hand on a manual clock, the service that an
 * engine object ticks in each frame, and a typed variant that hands a payload to its callback.
 * Tasks wait for a time, a number of ticks or a countdown in seconds. A flag given at the add
 * decides where the callback runs: unflagged ones go to the worker, flagged time tasks run inside
 * the tick, and flagged frame and countdown tasks are queued for a later main-thread drain. Tests
 * that check a run right after the tick therefore use flagged time tasks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/timer/VornDTimerGlobalCtrl.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "runtime/timer/VornDTimerSys.h"
#include "runtime/timer/VornDTimerT.h"

using namespace vorn::runtime;
using vorn::engine::Engine;
using vorn::engine::LogCapture;
using vorn::engine::LogKind;
using vorn::engine::ManualClock;

namespace {

struct TimerTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    LogCapture log;
    VornDTimerSys sys;  // a self-ticked timer, ticked by hand

    void SetUp() override { sys.InitSys(std::this_thread::get_id(), false); }
    void TearDown() override {
        // Disposing stops the service and releasing drops the static reference; the mode flags are
        // static too and would reach the next test.
        if (auto s = VornDTimerGlobalMrg::Existing()) s->Dispose();
        VornDTimerGlobalMrg::Release();
        VornDTimerGlobalMrg::IsUnitTestMode(false);
        VornDTimerGlobalMrg::IsDebug(false);
    }
    VornDTimer& timer() { return *sys.timer(); }
    // Zero is allowed: a tick with no time passed moves waiting countdowns into the active list
    // and lets late time tasks catch up.
    void Tick(int64_t advanceMs = 0) {
        clock->AdvanceMs(advanceMs);
        sys.OnLifecycleUpdate();
    }
    void Frame(double seconds = 0.1) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
    double MonotonicMs() const { return clock->Now() * 1000.0; }
};

}  // namespace

// --- ids -----------------------------------------------------------------------------------

TEST_F(TimerTest, IdsStartAtOneWrapAfterTheMaximumAndSkipIdsInUse) {
    EXPECT_EQ(sys.AddTimeTask([] {}, 1000), 1);
    // Moving the counter reaches the wrap without two billion adds. After 2147483645 comes
    // 2147483646, the highest id given out here; the next add gets 0, not 2147483647, and the one
    // after that skips 1 and gets 2.
    timer().SetLastTid(2147483645);
    EXPECT_EQ(sys.AddFrameTask([] {}, 10), 2147483646);
    EXPECT_EQ(sys.AddCountdownTask([](int) {}, 10), 0);
    EXPECT_EQ(sys.AddTimeTask([] {}, 1000), 2);  // 1 is still in use

    // A deleted frame task frees its id at once; a deleted time task keeps its id.
    EXPECT_TRUE(sys.DeleteFrameTask(2147483646));
    EXPECT_TRUE(sys.DeleteTimeTask(1));
    timer().SetLastTid(0);
    // From 0 the search meets 1, deleted but still holding its id, then 2, in use, and settles on
    // 3.
    EXPECT_EQ(sys.AddTimeTask([] {}, 1000), 3);  // 1 and 2 are taken
    timer().SetLastTid(2147483645);
    EXPECT_EQ(sys.AddTimeTask([] {}, 1000), 2147483646);

    VornDTimerSys other;
    other.InitSys(std::this_thread::get_id(), false);
    EXPECT_EQ(other.AddFrameTask([] {}, 1), 1);  // each timer counts on its own
}

// --- time tasks ----------------------------------------------------------------------------

TEST_F(TimerTest, CountThreeAtHundredMillisecondsRunsThreeTimesThenFreesItsId) {
    std::vector<double> at;
    int id = sys.AddTimeTask([&] { at.push_back(MonotonicMs()); }, 100, VornDTimeUnit::Millisecond,
                             3, true);
    for (int i = 0; i < 50; ++i) Tick(10);
    EXPECT_EQ(at, (std::vector<double>{100, 200, 300}));
    EXPECT_FALSE(sys.DeleteTimeTask(id));
    // With the counter one below, id is the first candidate and is given out again just if it is
    // free.
    timer().SetLastTid(id - 1);
    EXPECT_EQ(sys.AddTimeTask([] {}, 1), id);  // freed at the end of the third run's tick
}

TEST_F(TimerTest, RepeatCountsAsATable) {
    struct Case {
        // Zero and below mean no end; the 20 runs are simply one for each of the 20 ticks.
        int count;
        int expectedRuns;
    } cases[] = {{0, 20}, {-3, 20}, {1, 1}, {2, 2}, {5, 5}};
    for (auto c : cases) {
        VornDTimerSys local;
        local.InitSys(std::this_thread::get_id(), false);
        int runs = 0;
        local.AddTimeTask([&] { ++runs; }, 0, VornDTimeUnit::Millisecond, c.count, true);
        for (int i = 0; i < 20; ++i) local.OnLifecycleUpdate();  // delay 0: due every tick
        EXPECT_EQ(runs, c.expectedRuns) << "count " << c.count;
    }
}

TEST_F(TimerTest, DelayUnitsAsATable) {
    struct Case {
        float delay;
        VornDTimeUnit unit;
        int64_t ms;
    } cases[] = {
        {250, VornDTimeUnit::Millisecond, 250},
        {1.5f, VornDTimeUnit::Second, 1500},
        {2, VornDTimeUnit::Minute, 120000},
        {1, VornDTimeUnit::Hour, 3600000},
        {1, VornDTimeUnit::Day, 86400000},
        {250, static_cast<VornDTimeUnit>(7), 250},  // an unknown unit counts as milliseconds
    };
    for (auto c : cases) {
        int runs = 0;
        int id = sys.AddTimeTask([&] { ++runs; }, c.delay, c.unit, 1, true);
        // Stops one millisecond short, then lands on the due time exactly: a task is due when the
        // clock reaches its time, not after it. The clock runs on between cases, which does no
        // harm since a delay counts from the add.
        Tick(c.ms - 1);
        EXPECT_EQ(runs, 0) << c.ms;
        Tick(1);
        EXPECT_EQ(runs, 1) << c.ms;
        EXPECT_FALSE(sys.DeleteTimeTask(id));
    }
}

// A task not ticked for several periods catches up one run per tick, never more.
// The tick finds due tasks by due time, but runs them in the table's order (by id); a
// replaced or deleted task is due by its new state only, and a delay that is no number never
// comes due without holding up the others.
TEST_F(TimerTest, DueTasksOfOneTickRunInIdOrderWhateverTheirDueTimes) {
    std::string ran;
    // Ids follow the order of adding: a 1, b 2, n 3, c 4, x 5, d 6.
    auto add = [&](char name, float delayMs) {
        return sys.AddTimeTask([&ran, name] { ran += name; }, delayMs, VornDTimeUnit::Millisecond,
                               1, true);
    };
    add('a', 30);
    add('b', 10);
    add('n', std::numeric_limits<float>::quiet_NaN());
    add('c', 20);
    int later = add('x', 5);
    // Replaced at time 0, so due at 100 and no longer at 5.
    ASSERT_TRUE(timer().ReplaceTimeTask(
        later, [&] { ran += 'X'; }, 100, VornDTimeUnit::Millisecond, 1, true));
    EXPECT_TRUE(sys.DeleteTimeTask(add('d', 5)));
    // Due times were b 10, c 20, a 30, yet the runs come as a, b, c.
    Tick(40);
    EXPECT_EQ(ran, "abc");
    Tick(60);
    EXPECT_EQ(ran, "abcX");
    for (int i = 0; i < 5; ++i) Tick(1000);
    EXPECT_EQ(ran, "abcX");
}

TEST_F(TimerTest, LateTicksCatchUpOneRunPerTick) {
    int runs = 0;
    sys.AddTimeTask([&] { ++runs; }, 100, VornDTimeUnit::Millisecond, 0, true);
    // The first due time is 100, and each run moves it on by 100 from the old due time, not from
    // now: 100, 200 and 300 run in three ticks, then 400 lies beyond 350.
    Tick(350);
    EXPECT_EQ(runs, 1);
    Tick(0);
    Tick(0);
    EXPECT_EQ(runs, 3);
    Tick(0);
    EXPECT_EQ(runs, 3);  // caught up with 300; next at 400
}

TEST_F(TimerTest, WallClockStepsNeitherStallNorBurstTasks) {
    int runs = 0;
    sys.AddTimeTask([&] { ++runs; }, 1000, VornDTimeUnit::Millisecond, 0, true);
    // Tasks are timed by the monotonic clock. Timed by the wall clock, this step would hold the
    // task up for an hour, and the step forward below would make a whole day of runs due.
    clock->SetUtcNowMs(clock->UtcNowMs() - 3600 * 1000);  // an hour back
    Tick(1000);
    EXPECT_EQ(runs, 1);
    clock->SetUtcNowMs(clock->UtcNowMs() + 24 * 3600 * 1000);  // a day forward
    Tick(10);
    Tick(10);
    EXPECT_EQ(runs, 1);
    Tick(980);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimerTest, DeleteAndReplaceFromInsideTheTasksOwnCallbackFindIt) {
    int selfDeleting = 0;
    bool deleted = false;
    int idA = 0;
    // The callback reads idA by reference, and it is set by then because callbacks run in a later
    // tick, not inside the add.
    idA = sys.AddTimeTask(
        [&] {
            ++selfDeleting;
            deleted = sys.DeleteTimeTask(idA);
        },
        100, VornDTimeUnit::Millisecond, 0, true);

    std::vector<std::string> calls;
    bool replaced = false;
    int idB = 0;
    idB = sys.AddTimeTask(
        [&] {
            calls.push_back("old");
            // The replacement counts from this run at 100, so it is due at 150; with a count of 1
            // it also ends the endless repeat it takes over from.
            replaced = sys.ReplaceTimeTask(
                idB, [&] { calls.push_back("new"); }, 50, VornDTimeUnit::Millisecond, 1, true);
        },
        100, VornDTimeUnit::Millisecond, 0, true);

    for (int i = 0; i < 30; ++i) Tick(10);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(selfDeleting, 1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(calls, (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(log.Count(LogKind::Error, "_taskTime.add:" + std::to_string(idB)), 1);
}

TEST_F(TimerTest, ATaskDeletedByAnEarlierCallbackOfTheSameTickDoesNotRun) {
    int secondRuns = 0;
    int second = 0;
    // Added first, so it has the lower id and runs first in the tick both are due in. Swapped
    // round, the second task would run before the delete reached it.
    sys.AddTimeTask([&] { sys.DeleteTimeTask(second); }, 100, VornDTimeUnit::Millisecond, 1, true);
    second = sys.AddTimeTask([&] { ++secondRuns; }, 100, VornDTimeUnit::Millisecond, 1, true);
    Tick(100);
    EXPECT_EQ(secondRuns, 0);
}

// Deleted and replaced tasks leave entries of the due-time index behind, dropped in bulk once
// they are the greater part: what the deleted callbacks hold goes at once all the same, none
// of them runs, and the tasks that stay come due as before.
TEST_F(TimerTest, ManyDeletedTasksHoldNothingAndLeaveTheRestOnTime) {
    // Each callback keeps a copy of held, so watch expires once the last of them is destroyed.
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::string ran;
    int deletedRuns = 0;
    sys.AddTimeTask([&] { ran += 'L'; }, 300, VornDTimeUnit::Millisecond, 1, true);
    for (int i = 0; i < 1000; ++i) {
        // Half the tasks would be due before the two that stay and half long after, so stale
        // entries lie on both sides of them.
        int id = sys.AddTimeTask([&deletedRuns, held] { ++deletedRuns; }, i % 2 ? 100.0f : 1e9f,
                                 VornDTimeUnit::Millisecond, 1, true);
        if (i % 10 == 0) {
            ASSERT_TRUE(timer().ReplaceTimeTask(
                id, [&deletedRuns, held] { ++deletedRuns; }, 100, VornDTimeUnit::Millisecond, 1,
                true));
        }
        ASSERT_TRUE(sys.DeleteTimeTask(id));
    }
    sys.AddTimeTask([&] { ran += 'E'; }, 200, VornDTimeUnit::Millisecond, 1, true);
    // Gives up the test's own share before any tick: expiry now proves that deleting alone let the
    // callbacks go.
    held.reset();
    EXPECT_TRUE(watch.expired());
    Tick(250);
    EXPECT_EQ(ran, "E");
    Tick(100);
    EXPECT_EQ(ran, "EL");
    EXPECT_EQ(deletedRuns, 0);
}

TEST_F(TimerTest, FailingCallbackGoesToTheTaskLogAndKeepsItsCount) {
    std::vector<std::string> taskLog;
    timer().SetLog([&](const std::string& t) { taskLog.push_back(t); });
    int runs = 0, other = 0;
    sys.AddTimeTask(
        [&] {
            ++runs;
            // A run that throws still uses up one of its two, and the other task in the same tick
            // goes on.
            throw std::runtime_error("callback failed");
        },
        0, VornDTimeUnit::Millisecond, 2, true);
    sys.AddTimeTask([&] { ++other; }, 0, VornDTimeUnit::Millisecond, 0, true);
    for (int i = 0; i < 4; ++i) Tick(1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(other, 4);
    // Two add lines and two failures; ASSERT guards the indexing below. The first failure is at
    // index 2, after both adds.
    ASSERT_GE(taskLog.size(), 4u);
    EXPECT_EQ(taskLog[0], "AddTimeTask,Tid = 1");
    EXPECT_EQ(taskLog[2], "std::runtime_error: callback failed");
}

TEST_F(TimerTest, EmptyAndPendingAnswers) {
    EXPECT_FALSE(sys.DeleteTimeTask(1));
    EXPECT_FALSE(sys.ReplaceTimeTask(
        1, [] {}, 10));
    EXPECT_FALSE(sys.DeleteFrameTask(1));
    EXPECT_FALSE(sys.ReplaceFrameTask(
        1, [] {}, 10));
    EXPECT_FALSE(sys.DeleteCountdownTask(1));

    // A new countdown waits in a pending list until the next tick. There it can be deleted but not
    // replaced, and a replace puts it back there.
    int pending = sys.AddCountdownTask([](int) {}, 5);
    EXPECT_FALSE(sys.ReplaceCountdownTask(
        pending, [](int) {}, 5));  // still pending
    EXPECT_TRUE(sys.DeleteCountdownTask(pending));

    int settled = sys.AddCountdownTask([](std::string) {}, 5);
    Tick(0);
    EXPECT_TRUE(sys.ReplaceCountdownTask(
        settled, [](std::string) {}, 1));
    EXPECT_FALSE(sys.ReplaceCountdownTask(
        settled, [](std::string) {}, 1));  // pending again
}

TEST_F(TimerTest, GetDateTimeAsATable) {
    struct Case {
        // Hours are not cut into days: 360000 / 3600 is 100. 3723 is 1 hour, 2 minutes and 3
        // seconds. A negative value such as -5 goes whole into the seconds, sign included.
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},    {60, "00:01:00"}, {3723, "01:02:03"},
                 {3725, "01:02:05"}, {-5, "00:00:-5"}, {360000, "100:00:00"}};
    for (auto c : cases) EXPECT_EQ(VornDTimer::GetDateTime(c.seconds), c.text) << c.seconds;
}

TEST_F(TimerTest, AddLinesGoToTheTaskLog) {
    std::vector<std::string> lines;
    timer().SetLog([&](const std::string& t) { lines.push_back(t); });
    sys.AddTimeTask([] {}, 1);
    sys.AddFrameTask([] {}, 1);
    sys.AddCountdownTask([](int) {}, 1);
    sys.AddCountdownTask([](std::string) {}, 1);
    sys.AddCountdownTask([](int, std::string) {}, 1);
    // Compared in full, open brackets and stray spaces included. The ids 1 to 5 show one counter
    // shared by the three kinds of task.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"AddTimeTask,Tid = 1", "AddFrameTask,Tid = 2",
                                        "AddCountdownTask(Action<int> callback,Tid = 3",
                                        "AddCountdownTask(Action<string> callback ,Tid = 4",
                                        "AddCountdownTask(Action<int, string> callback,Tid = 5"}));
}

// --- threads -------------------------------------------------------------------------------

TEST_F(TimerTest, UnflaggedCallbacksRunOnTheWorkerFlaggedTimeTasksInsideTheTick) {
    std::atomic<int> onWorker{0}, elsewhere{0};
    // Picks the counter by the thread it finds itself on, so a misplaced run shows up in
    // elsewhere.
    auto record = [&] { (ThreadActionWorker::IsWorkerThread() ? onWorker : elsewhere)++; };
    bool inline_ = false;
    sys.AddTimeTask(record, 10);
    sys.AddFrameTask(record, 1);
    sys.AddCountdownTask([&](int) { record(); }, 0);
    sys.AddTimeTask([&] { inline_ = Engine::IsMainThread(); }, 10, VornDTimeUnit::Millisecond, 1,
                    true);
    Tick(10);
    // A countdown of 0 still takes one second before it calls back.
    Tick(1000);
    EXPECT_TRUE(inline_);
    ASSERT_TRUE(engine.RunUntil([&] { return onWorker == 3; }, 10));
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(TimerTest, TasksAddedAndDeletedFromManyThreadsWhileTicking) {
    constexpr int kThreads = 4, kPerThread = 300;
    std::mutex idsMutex;
    std::vector<int> ids;
    std::atomic<int> deletedRan{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                // Due after 5 ms, so these can end while others are being added; flagged, so their
                // runs stay on the ticking thread.
                int keep = sys.AddTimeTask([] {}, 5, VornDTimeUnit::Millisecond, 1, true);
                // Due about 11.6 days ahead, so the delete must find it still there and it must
                // not run.
                int gone = sys.AddTimeTask([&] { ++deletedRan; }, 1e9f, VornDTimeUnit::Millisecond,
                                           1, true);
                EXPECT_TRUE(sys.DeleteTimeTask(gone));
                int frame = sys.AddFrameTask([] {}, 1000000000);
                EXPECT_TRUE(sys.DeleteFrameTask(frame));
                std::lock_guard lock(idsMutex);
                ids.push_back(keep);
                ids.push_back(gone);
            }
        });
    std::thread ticker([&] {
        while (!stop) {
            clock->AdvanceMs(1);
            sys.OnLifecycleUpdate();
        }
    });
    // Adders are joined first and the ticker last, so ticks go on for as long as tasks are being
    // added.
    for (auto& t : threads) t.join();
    stop = true;
    ticker.join();
    // A set drops duplicates, so equal sizes mean that the 4 * 300 * 2 = 2400 ids are all
    // different.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(deletedRan, 0);
}

// --- countdowns ----------------------------------------------------------------------------

TEST_F(TimerTest, CountdownOfThreeSecondsCallsBackOnceAfterFourSecondsOnTheNextDrain) {
    auto service = VornDTimerGlobalMrg::Instance();
    std::vector<std::pair<int, std::string>> calls;
    std::vector<double> at;
    service->AddCountdownTask(
        [&](int s, std::string text) {
            calls.emplace_back(s, text);
            at.push_back(clock->Now());
        },
        3, true);
    for (int i = 0; i < 20; ++i) Frame(0.5);  // to 10 s
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(0, std::string("00:00:00")));
    EXPECT_DOUBLE_EQ(at[0], 4.5);  // ticked at 4.0, run at the next frame's drain
}

TEST_F(TimerTest, CountdownsBeyondTwentyFiveDaysDoNotOverflow) {
    int calls = 0;
    // 30 days are 2,592,000,000 ms, more than the 2,147,483,647 a 32-bit int holds. Wrapped round
    // to a negative number, the countdown would be over within the first seconds.
    sys.AddCountdownTask([&](int) { ++calls; }, 30 * 24 * 3600);
    for (int i = 0; i < 5; ++i) Tick(1000);
    EXPECT_EQ(calls, 0);
}

TEST_F(TimerTest, NegativeCountdownCallsBackAfterOneSecondWithItsValue) {
    std::atomic<int> got{1};
    sys.AddCountdownTask([&](int s) { got = s; }, -5);
    Tick(999);
    Tick(1);
    ASSERT_TRUE(engine.RunUntil([&] { return got.load() != 1; }, 10));
    EXPECT_EQ(got, -5);
}

// --- the service ---------------------------------------------------------------------------

TEST_F(TimerTest, ServiceIdsDisposeAndRelease) {
    auto service = VornDTimerGlobalMrg::Instance();
    ASSERT_TRUE(engine.Find("VornDTimerGlobalCtrl"));
    EXPECT_TRUE(engine.Find("VornDTimerGlobalCtrl")->IsPersistent());
    EXPECT_EQ(service->AddTimeTask([] {}, 1000), 1);
    EXPECT_EQ(VornDTimerGlobalMrg::Instance(), service);

    // service still holds the object, so it can be called after Dispose: adding answers -1,
    // deleting and replacing answer false.
    service->Dispose();
    EXPECT_EQ(service->AddTimeTask([] {}, 1000), -1);
    EXPECT_EQ(service->AddFrameTask([] {}, 1), -1);
    EXPECT_EQ(service->AddCountdownTask([](int) {}, 1), -1);
    EXPECT_FALSE(service->DeleteTimeTask(1));
    EXPECT_FALSE(service->ReplaceTimeTask(
        1, [] {}, 1));
    EXPECT_FALSE(service->DeleteFrameTask(1));
    EXPECT_FALSE(service->DeleteCountdownTask(1));
    VornDTimerGlobalMrg::QueueOnMainThread([] {});
    EXPECT_EQ(log.Count(LogKind::Warning, "the timer service is disposed"), 1);
    EXPECT_TRUE(engine.Find("VornDTimerGlobalCtrl"));  // the object stays, empty of the component

    VornDTimerGlobalMrg::Release();
    // The old service is still held here, so the new one cannot have its address. Its ids start at
    // 1 again.
    auto fresh = VornDTimerGlobalMrg::Instance();
    EXPECT_NE(fresh, service);
    EXPECT_EQ(fresh->AddTimeTask([] {}, 1000), 1);
}

TEST_F(TimerTest, FlaggedFrameTaskQueuesInTheNextTickAndRunsAtTheDrainAfter) {
    auto service = VornDTimerGlobalMrg::Instance();
    std::vector<int> ranAtFrame;
    service->AddFrameTask([&] { ranAtFrame.push_back(engine.frameCount()); }, 2, 0, true);
    for (int i = 0; i < 7; ++i) Frame();
    // Ticks 2, 4 and 6 (frames 2, 4, 6) queue it; each frame's drain comes before its tick.
    EXPECT_EQ(ranAtFrame, (std::vector<int>{3, 5, 7}));
}

TEST_F(TimerTest, FrameTaskWithCountOneRunsOnceAndReplaceKeepsItsPlace) {
    auto service = VornDTimerGlobalMrg::Instance();
    std::vector<std::string> ran;
    int a = service->AddFrameTask([&] { ran.push_back("a"); }, 1, 1, true);
    service->AddFrameTask([&] { ran.push_back("b"); }, 1, 1, true);
    Frame();                                            // both move to the active list and queue
    // Too late to stop it: its callback is already queued and runs at the next drain, which is why
    // a is in the list below.
    EXPECT_TRUE(service->DeleteFrameTask(a) == false);  // a ended in that tick
    int c = service->AddFrameTask([&] { ran.push_back("c"); }, 2, 1, true);
    service->AddFrameTask([&] { ran.push_back("d"); }, 2, 1, true);
    // A frame task can be replaced before its first tick. It takes the old one's place, so c2
    // comes before d; added at the end, it would come after.
    EXPECT_TRUE(service->ReplaceFrameTask(
        c, [&] { ran.push_back("c2"); }, 2, 1, true));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c2", "d"}));
}

TEST_F(TimerTest, TickOrderIsTimeThenFrameThenCountdown) {
    auto service = VornDTimerGlobalMrg::Instance();
    std::vector<std::string> ran;
    // Added in the reverse of the expected order, so the order of adding cannot produce the
    // result.
    service->AddCountdownTask([&](int) { ran.push_back("countdown"); }, 0, true);
    service->AddFrameTask([&] { ran.push_back("frame"); }, 1, 1, true);
    service->AddTimeTask([&] { ran.push_back("time"); }, 1000, VornDTimeUnit::Millisecond, 1, true);
    Frame(1.0);  // all due in this tick: the time task runs in it, the others queue in order
    EXPECT_EQ(ran, (std::vector<std::string>{"time"}));
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"time", "frame", "countdown"}));
}

TEST_F(TimerTest, ServiceQueueDelaysInFrameTime) {
    VornDTimerGlobalMrg::Instance();
    Frame(1.0);
    int ran = 0;
    // Queued at frame time 1.0, so due at 1.5: not at 1.4, but at 1.5 exactly.
    VornDTimerGlobalMrg::QueueOnMainThread([&] { ++ran; }, 0.5f);
    Frame(0.4);
    EXPECT_EQ(ran, 0);
    Frame(0.1);
    EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, FailingQueuedActionNeitherStopsTheBatchNorSkipsTheTick) {
    auto service = VornDTimerGlobalMrg::Instance();
    std::vector<std::string> ran;
    VornDTimerGlobalMrg::QueueOnMainThread([] { throw std::runtime_error("drain item failed"); });
    VornDTimerGlobalMrg::QueueOnMainThread([&] { ran.push_back("next"); });
    // The drain comes before the tick in a frame, so next is first; the tick task shows that the
    // failure did not cut the frame short.
    service->AddTimeTask([&] { ran.push_back("tick"); }, 100, VornDTimeUnit::Millisecond, 1, true);
    Frame(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"next", "tick"}));
    EXPECT_EQ(log.Count(LogKind::Exception, "drain item failed"), 1);
}

TEST_F(TimerTest, QueuedActionThatReleasesTheServiceLetsTheDrainFinish) {
    // Just a weak reference, so the test itself does not keep the service alive.
    std::weak_ptr<VornDTimerGlobalMrg> weak = VornDTimerGlobalMrg::Instance();
    int ran = 0;
    VornDTimerGlobalMrg::QueueOnMainThread([&] {
        ++ran;
        if (auto s = VornDTimerGlobalMrg::Existing()) s->Dispose();
        VornDTimerGlobalMrg::Release();  // the last reference to the draining service
    });
    // Waits in the same drain as the release and must still run. The delayed one is not due yet,
    // which leaves the count at 2.
    VornDTimerGlobalMrg::QueueOnMainThread([&] { ++ran; });
    VornDTimerGlobalMrg::QueueOnMainThread([&] { ++ran; },
                                           0.5f);  // the drain reads the delayed queue too
    Frame();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(weak.expired());
    Frame(1.0);
}

TEST_F(TimerTest, AFirstServiceAccessOffTheMainThreadMakesNothing) {
    std::shared_ptr<VornDTimerGlobalMrg> offMain;
    size_t before = engine.Objects().size();
    std::thread([&] { offMain = VornDTimerGlobalMrg::Instance(); }).join();
    EXPECT_EQ(offMain, nullptr);
    EXPECT_EQ(engine.Objects().size(), before);
    // offMain was null to begin with, so this line is what shows the call was refused.
    EXPECT_EQ(log.Count(LogKind::Error, "the first access must be on the main thread"), 1);

    auto service = VornDTimerGlobalMrg::Instance();
    ASSERT_TRUE(service);
    std::thread([&] { offMain = VornDTimerGlobalMrg::Instance(); }).join();
    EXPECT_EQ(offMain, service);  // once made, any thread reaches it
}

TEST_F(TimerTest, UnitTestModeServiceStopsWithTheNextSceneLoad) {
    // Set before the service is made, as it decides whether the object outlives a scene load.
    VornDTimerGlobalMrg::IsUnitTestMode(true);
    engine.RegisterScene("empty", [](Engine&) {});
    auto service = VornDTimerGlobalMrg::Instance();
    EXPECT_FALSE(engine.Find("VornDTimerGlobalCtrl")->IsPersistent());
    EXPECT_EQ(service->AddTimeTask([] {}, 10), 1);
    engine.LoadScene("empty");
    EXPECT_EQ(service->AddTimeTask([] {}, 10), -1);
}

TEST_F(TimerTest, DebugModeLogsTasksToTheConsole) {
    VornDTimerGlobalMrg::IsDebug(true);
    auto service = VornDTimerGlobalMrg::Instance();
    service->AddFrameTask([] {}, 1);
    EXPECT_EQ(log.Count(LogKind::Log, "AddFrameTask,Tid = 1"), 1);
}

TEST_F(TimerTest, DeepDebugWarnsOfFlaggedDispatchOffTheMainThread) {
    VornDTimerGlobalMrg::Instance();  // the main-thread queue exists before the other thread ticks
    VornDTimer::DeepDebug(true);
    VornDTimerSys offThread;
    // A default thread id matches no running thread, so every thread counts as the wrong one for
    // this timer.
    offThread.InitSys(std::thread::id(), false);  // a main thread that is not this one
    offThread.AddFrameTask([] {}, 1, 1, true);
    offThread.AddCountdownTask([](int) {}, 0, true);
    clock->AdvanceMs(1000);
    offThread.OnLifecycleUpdate();
    // Static, and not among the flags TearDown resets.
    VornDTimer::DeepDebug(false);
    EXPECT_EQ(log.Count(LogKind::Warning, "now FrameTask run RunMainThread not right thread $"), 1);
    EXPECT_EQ(log.Count(LogKind::Warning, "now CountdownTask run  not right thread $"), 1);
}

// --- the typed timer -----------------------------------------------------------------------

namespace {
struct Payload : IVornDAction {
    int id = 0;
    std::string name;
    int TId() const override { return id; }
    void TId(int tid) override { id = tid; }
};
}  // namespace

TEST_F(TimerTest, TypedTimerHandsThePayloadToItsCallback) {
    // This timer is handed the clock, and its callbacks are checked right after the update, with
    // no worker to wait for.
    VornDTimerT<Payload> typed(std::this_thread::get_id(), clock);
    auto payload = std::make_shared<Payload>();
    payload->name = "my task";
    std::vector<std::string> got;
    int id = typed.AddTimeTask([&](std::shared_ptr<Payload> p) { got.push_back(p->name); }, payload,
                               100, VornDTimeUnit::Millisecond, 2);
    EXPECT_EQ(id, 1);
    // A missing payload is refused at the add with -1, so no task is left that would hand null to
    // its callback.
    EXPECT_EQ(typed.AddTimeTask([](std::shared_ptr<Payload>) {}, nullptr, 100), -1);
    for (int i = 0; i < 5; ++i) {
        clock->AdvanceMs(100);
        typed.LifecycleUpdate();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"my task", "my task"}));
}

TEST_F(TimerTest, TypedTimerGuardsEachCallbackOnItsOwn) {
    // A task with both callbacks: the payload's still runs when the plain one fails.
    struct Typed : VornDTimerT<Payload> {
        using VornDTimerT::AddTypedTask;
        using VornDTimerT::VornDTimerT;
    } typed(std::this_thread::get_id(), clock);
    std::vector<std::string> logged;
    typed.SetLog([&](const std::string& text) { logged.push_back(text); });
    int payloadRuns = 0;
    // The constructor takes the payload's callback; the plain one is set afterwards, and the
    // finished task is added as it is.
    auto task = std::make_shared<VornDTimeTaskT<Payload>>(
        0, 0, 100, 1, [&](std::shared_ptr<Payload>) { ++payloadRuns; },
        std::make_shared<Payload>());
    task->callback = [] { throw std::runtime_error("plain callback failed"); };
    typed.AddTypedTask(task);
    clock->AdvanceMs(100);
    typed.LifecycleUpdate();
    EXPECT_EQ(payloadRuns, 1);
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](auto& t) { return t.find("plain callback failed") != t.npos; }),
              1);
}

/*
 * Checks how work crosses threads: onto the main thread through the loom, the invoker and
 * ThreadManager, and away from it through the pool, ThreadRunner and the limited scheduler. The
 * fixture-based tests act as the main thread and drive queued work by calling Frame, while
 * ThreadManager is drained by calling Update directly. Results come back through promises, atomics
 * and the captured log, because an action's exception is logged rather than passed to the caller.
 * The queues differ in when re-queued work runs, and the tests pin that down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/ThreadPool.h"
#include "engine/testing/WaitUntil.h"
#include "runtime/tests/periph_fixture.h"
#include "runtime/threading/LimitedConcurrencyLevelTaskScheduler.h"
#include "runtime/threading/ThreadManager.h"
#include "runtime/threading/ThreadRunner.h"
#include "runtime/threading/VornInvokerMainThread.h"
#include "runtime/threading/VornVActionLoom.h"

using namespace vorn;
using namespace vorn::runtime;
using runtime::testing::EngineFixture;

namespace {

struct LoomTest : EngineFixture {};

TEST_F(LoomTest, CreatesItsPersistentObjectOnFirstUse) {
    auto* loom = VornVActionLoom::Current();
    ASSERT_NE(loom, nullptr);
    EXPECT_EQ(VornVActionLoom::Current(), loom);
    auto* go = engine.Find("VornVActionLoom");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->IsPersistent());
}

TEST_F(LoomTest, DelayedActionFromPoolThreadRunsOnMainThreadWhenDue) {
    // The loom has to exist before the pool thread queues anything, because off the main thread
    // Current only reports an error and returns null.
    VornVActionLoom::Current();
    Frame();
    std::atomic<bool> ran{false};
    // A plain variable is enough here: the action writes it inside Frame, on the same thread that
    // reads it afterwards.
    std::thread::id ranOn;
    std::promise<void> queued;
    engine::ThreadPool::Shared().Enqueue([&] {
        VornVActionLoom::QueueOnMainThread(
            [&](std::any p) {
                ranOn = std::this_thread::get_id();
                ran = std::any_cast<int>(p) == 7;
            },
            7, 1.0f);
        queued.set_value();
    });
    // Waits until the item is really queued, so that the whole delay is measured over the frames
    // below.
    queued.get_future().wait();
    Frame(0.5);
    EXPECT_FALSE(ran);
    // The clock now stands at 0.5 + 0.49 = 0.99, just short of the delay of 1.0; the next 0.01
    // makes the item due.
    Frame(0.49);
    EXPECT_FALSE(ran);
    Frame(0.01);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(LoomTest, DrainOrderReentryDuplicatesAndFailures) {
    VornVActionLoom::Current();
    std::vector<std::string> seen;
    // An action queued from inside a running action waits for the next frame, so "queued by a" is
    // missing from the first result and comes fifth.
    VornVActionLoom::QueueOnMainThread([&] {
        seen.push_back("a");
        VornVActionLoom::QueueOnMainThread([&] { seen.push_back("queued by a"); });
    });
    // A throwing action costs only itself: it is logged once and "b" still runs after it.
    VornVActionLoom::QueueOnMainThread([&] { throw std::runtime_error("boom"); });
    VornVActionLoom::QueueOnMainThread([&] { seen.push_back("b"); });
    // Two identical delayed items falling due together both run and both leave the queue.
    VornVActionLoom::TAction twice = [&](std::any) { seen.push_back("twice"); };
    VornVActionLoom::QueueOnMainThread(twice, {}, 0.01f);
    VornVActionLoom::QueueOnMainThread(twice, {}, 0.01f);
    // One default frame covers the 0.01 delay, and the delayed items run after the immediate ones.
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "twice", "twice"}));
    EXPECT_EQ(log.Count(engine::LogKind::Exception, "boom"), 1);
    Frame();
    EXPECT_EQ(seen.back(), "queued by a");
    EXPECT_EQ(seen.size(), 5u);
    // A further frame adds nothing, which shows that finished items have left both the immediate
    // and the delayed queue.
    Frame();
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(LoomTest, OtherThreadForwardsToThePool) {
    VornVActionLoom::Current();
    std::promise<std::thread::id> where;
    VornVActionLoom::QueueOnOtherThread([&] { where.set_value(std::this_thread::get_id()); });
    auto f = where.get_future();
    Frame();
    // The wait is bounded so that a lost job fails the test instead of hanging it.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(f.get(), std::this_thread::get_id());
}

TEST_F(LoomTest, DisabledOrDestroyedLoomDropsWithAWarning) {
    auto* loom = VornVActionLoom::Current();
    loom->SetEnabled(false);
    // A disabled loom is not replaced by a second one: Current gives null until the same object is
    // enabled again.
    EXPECT_EQ(VornVActionLoom::Current(), nullptr);
    bool ran = false;
    // The caller learns of the loss from the false result, and the action is not kept for later.
    EXPECT_FALSE(VornVActionLoom::QueueOnMainThread([&] { ran = true; }));
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "the action is dropped"), 1);
    loom->SetEnabled(true);
    EXPECT_EQ(VornVActionLoom::Current(), loom);
    engine.Destroy(engine.Find("VornVActionLoom"));
    // After destruction the next main-thread use builds a fresh one.
    auto* fresh = VornVActionLoom::Current();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(VornVActionLoom::QueueOnMainThread([&] { ran = true; }));
    Frame();
    EXPECT_TRUE(ran);
}

TEST_F(LoomTest, OffMainThreadInitialisationOnlyReports) {
    std::promise<VornVActionLoom*> got;
    // Joining first means the log entry and the promise are both complete before they are checked.
    std::thread([&] { got.set_value(VornVActionLoom::Current()); }).join();
    EXPECT_EQ(got.get_future().get(), nullptr);
    EXPECT_EQ(engine.Find("VornVActionLoom"), nullptr);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "must run on the main thread"), 1);
}

struct InvokerTest : EngineFixture {};

TEST_F(InvokerTest, RunsAppendedActionsInTheSamePassAndSurvivesFailures) {
    bool early = false;
    // Without an attached component the call returns false and warns. The action is lost, not
    // held: early is still false after the frames below.
    EXPECT_FALSE(VornInvokerMainThread::InvokeInMainThread([&] { early = true; }));
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "VornInvokerMainThread"), 1);

    auto go = engine::SceneObject::Create("invoker");
    go->Attach<VornInvokerMainThread>();
    std::vector<int> seen;
    // Unlike the loom, the invoker runs what an action appends within the same pass. The append
    // goes to the tail, so 3 comes after 2 although it was queued by the first action.
    VornInvokerMainThread::InvokeInMainThread([&] {
        seen.push_back(1);
        VornInvokerMainThread::InvokeInMainThread([&] { seen.push_back(3); });
    });
    VornInvokerMainThread::InvokeInMainThread([] { throw std::runtime_error("bad step"); });
    VornInvokerMainThread::InvokeInMainThread([&] { seen.push_back(2); });
    Frame();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Count(engine::LogKind::Exception, "bad step"), 1);
    Frame();
    EXPECT_EQ(seen.size(), 3u);  // nothing runs twice
    EXPECT_FALSE(early);
}

TEST(ThreadManagerTest, UpdateRunsNestedWorkAndKeepsGoingAfterAFailure) {
    engine::LogCapture log;
    std::vector<int> seen;
    ThreadManager::RunInMainThread([&] {
        seen.push_back(1);
        ThreadManager::RunInMainThread([&] { seen.push_back(3); });
    });
    // A null action neither stops the drain nor stays pending.
    ThreadManager::RunInMainThread(nullptr);
    ThreadManager::RunInMainThread([] { throw std::runtime_error("tm"); });
    ThreadManager::RunInMainThread([&] { seen.push_back(2); });
    ThreadManager::Update();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // The queue is static and outlives the test, so anything left here would run in a later test's
    // Update.
    EXPECT_EQ(ThreadManager::Pending(), 0u);
    EXPECT_EQ(log.Count(engine::LogKind::Exception, "tm"), 1);
}

// A drain runs what was queued when it began and what its own actions queue; what another
// thread queues meanwhile waits for the next Update, so a busy producer cannot hold a drain.
// A drain begun inside a drain does nothing.
TEST(ThreadManagerTest, WhatAnotherThreadQueuesDuringUpdateWaitsForTheNextOne) {
    std::vector<std::string> seen;
    ThreadManager::RunInMainThread([&] {
        seen.push_back("queued before");
        // The other thread has queued once join returns.
        std::thread([&] {
            ThreadManager::RunInMainThread([&] { seen.push_back("other thread"); });
        }).join();
        ThreadManager::RunInMainThread([&] { seen.push_back("own"); });
        // This nested call must not drain: doing so could run "other thread" within the outer
        // pass.
        ThreadManager::Update();
    });
    ThreadManager::Update();
    // "own" runs although it was queued after "other thread", because the choice depends on the
    // queueing thread and not on position. The one action left pending is the other thread's.
    EXPECT_EQ(seen, (std::vector<std::string>{"queued before", "own"}));
    EXPECT_EQ(ThreadManager::Pending(), 1u);
    ThreadManager::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"queued before", "own", "other thread"}));
    EXPECT_EQ(ThreadManager::Pending(), 0u);
}

TEST_F(LoomTest, WorkThePoolRefusesFailsOrIsReported) {
    engine::ThreadPool closed(1);
    closed.Shutdown();
    // Makes the shared pool the closed one for this scope. It is declared after the pool, so it is
    // destroyed first and the override ends while the pool still exists.
    engine::ThreadPool::SharedOverride refusing(closed);
    // Scheduler tasks that no drain loop will take fail at once, so Wait returns.
    LimitedConcurrencyLevelTaskScheduler scheduler(2);
    auto first = scheduler.StartNew([] {});
    auto second = scheduler.StartNew([] {});
    for (auto& task : {first, second}) {
        EXPECT_TRUE(task->IsCompleted());
        EXPECT_TRUE(task->Exception());
    }
    // The count has to fall back to zero, or each refused drain would use up one of the two slots
    // for good.
    EXPECT_EQ(scheduler.DelegatesQueuedOrRunning(), 0);
    // Two messages of one task each: the first task had already failed and left the list before
    // the second was queued.
    EXPECT_EQ(log.Count(engine::LogKind::Error, "1 queued tasks failed"), 2);
    // The thread starter and the loom's forwarder say the job is not run.
    EXPECT_FALSE(ThreadRunner::RunShortLiving([] {}));
    EXPECT_EQ(log.Count(engine::LogKind::Error, "RunShortLiving: the thread pool refused"), 1);
    // Queueing succeeds because the loom accepts the job; the pool's refusal shows up only as a
    // log entry, checked after a frame.
    ASSERT_TRUE(VornVActionLoom::QueueOnOtherThread([] {}));
    Frame();
    EXPECT_EQ(log.Count(engine::LogKind::Error, "QueueOnOtherThread: the thread pool refused"), 1);
}

TEST(ThreadRunnerTest, StartsJobsOffTheCallingThread) {
    engine::LogCapture log;
    std::promise<std::thread::id> shortOne, longOne;
    ThreadRunner::RunShortLiving([&] { shortOne.set_value(std::this_thread::get_id()); });
    ThreadRunner::RunLongLiving([&] { longOne.set_value(std::this_thread::get_id()); });
    EXPECT_NE(shortOne.get_future().get(), std::this_thread::get_id());
    EXPECT_NE(longOne.get_future().get(), std::this_thread::get_id());
    std::promise<void> after;
    // An exception that escapes a thread's function ends the process, so reaching the lines below
    // already shows that the runner caught it.
    ThreadRunner::RunLongLiving([] { throw std::runtime_error("long job failed"); });
    ThreadRunner::RunLongLiving([&] { after.set_value(); });
    after.get_future().wait();
    // The failure is logged after the job's thread has run it; `after` may be done first.
    EXPECT_TRUE(vorn::testing::WaitUntil(
        [&] { return log.Count(engine::LogKind::Exception, "long job failed") > 0; }));
    EXPECT_EQ(log.Count(engine::LogKind::Exception, "long job failed"), 1);
}

TEST(TaskSchedulerTest, RefusesAMaximumBelowOne) {
    for (int bad : {0, -3}) {
        // Written as try and catch because the message is checked as well as the type; it holds
        // just the parameter name.
        try {
            LimitedConcurrencyLevelTaskScheduler s(bad);
            FAIL();
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "maxDegreeOfParallelism");
        }
    }
    EXPECT_EQ(LimitedConcurrencyLevelTaskScheduler(4).MaximumConcurrencyLevel(), 4);
}

TEST(TaskSchedulerTest, OneAtATimeRunsInQueueOrder) {
    LimitedConcurrencyLevelTaskScheduler s(1);
    std::mutex m;
    std::vector<int> order;
    std::vector<SchedulerTaskPtr> tasks;
    // The index is captured by value, since the loop has moved on by the time a task runs.
    for (int i = 0; i < 50; ++i)
        tasks.push_back(s.StartNew([&, i] {
            std::lock_guard lock(m);
            order.push_back(i);
        }));
    // Waiting for every task first makes the unlocked read of order below correct.
    for (auto& t : tasks) t->Wait();
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST(TaskSchedulerTest, NeverMoreThanItsMaximumInFlight) {
    LimitedConcurrencyLevelTaskScheduler s(3);
    std::atomic<int> running{0}, peak{0};
    std::vector<SchedulerTaskPtr> tasks;
    for (int i = 0; i < 60; ++i)
        tasks.push_back(s.StartNew([&] {
            int now = ++running;
            int p = peak;
            // Raises peak to now unless another task has already gone higher. A failed exchange
            // reloads p: with now 3 and p 1, if another task stores 2 first, p becomes 2 and the
            // loop tries again.
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            // Holds the slot briefly so that tasks have a chance to overlap; without overlap the
            // limit would not be tested.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
            if (now > 3) throw std::runtime_error("over the limit");
        }));
    for (auto& t : tasks) t->Wait();
    EXPECT_LE(peak.load(), 3);
    // Only one is required, as the pool need not run three tasks at the same moment.
    EXPECT_GE(peak.load(), 1);
    for (auto& t : tasks) EXPECT_FALSE(t->Exception());
    // A task can be complete before its drain loop has given up its slot, so the count is polled.
    EXPECT_TRUE(vorn::testing::WaitUntil([&] { return s.DelegatesQueuedOrRunning() == 0; }));
}

TEST(TaskSchedulerTest, DequeueInlineAndSnapshot) {
    LimitedConcurrencyLevelTaskScheduler s(1);
    std::promise<void> release;
    auto gate = release.get_future().share();
    // With a limit of one, this task holds the only slot until release is set, so whatever is
    // queued behind it stays on the list.
    auto blocker = s.StartNew([gate] { gate.wait(); });
    auto queued = std::make_shared<SchedulerTask>([] {});
    auto removed = std::make_shared<SchedulerTask>([] {});
    s.QueueTask(queued);
    s.QueueTask(removed);
    // The snapshot only tries the lock, so a drain thread holding it makes a try fail.
    decltype(s.GetScheduledTasks()) snapshot;
    ASSERT_TRUE(vorn::testing::WaitUntil([&] {
        snapshot = s.GetScheduledTasks();
        return snapshot.has_value();
    }));
    EXPECT_NE(std::find(snapshot->begin(), snapshot->end(), removed), snapshot->end());
    EXPECT_TRUE(s.TryDequeue(removed));
    // The second attempt fails because the task is no longer listed.
    EXPECT_FALSE(s.TryDequeue(removed));
    // Inline execution is refused off a drain thread.
    EXPECT_FALSE(s.TryExecuteTaskInline(queued, true));
    // On a drain thread it runs the queued task at once and takes it off the list.
    std::promise<bool> inlined;
    // This task is never passed to QueueTask, so only the inline call can complete it.
    auto inner = std::make_shared<SchedulerTask>([] {});
    s.QueueTask(std::make_shared<SchedulerTask>(
        [&] { inlined.set_value(s.TryExecuteTaskInline(inner, false)); }));
    auto failing = s.StartNew([] { throw std::runtime_error("kept"); });
    release.set_value();
    EXPECT_TRUE(inlined.get_future().get());
    EXPECT_TRUE(inner->IsCompleted());
    // Wait returns normally for a failed task; the exception is kept in the task and has to be
    // asked for.
    failing->Wait();
    EXPECT_TRUE(failing->Exception());
    queued->Wait();
    // It stood ahead of the inlining and failing tasks, so with one slot it would have run before
    // them had it still been listed.
    EXPECT_FALSE(removed->IsCompleted());
}

}  // namespace

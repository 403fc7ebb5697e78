/*
 * Checks two ways of handing work between threads: actions queued for the main thread, run by a
 * drain inside an engine frame, and jobs given to a worker thread that runs them one at a time.
 * Each test gets its own engine on a manual clock, so frame time moves when a test says so, while
 * worker jobs finish in real time and are waited for by pumping frames. Refused, dropped and
 * failing work ends in the log, so tests count captured lines as well as results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/threading/VSLoom.h"

using namespace vorn::runtime;
using vorn::engine::Engine;
using vorn::engine::LogCapture;
using vorn::engine::LogKind;
using vorn::engine::ManualClock;

namespace {

struct HandOffTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    LogCapture log;

    void Frame(double seconds = 0.1) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
    // Real threads (the worker) finish in real time; frames keep the main thread's drains going.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
        // The condition is read here while the worker writes, so the flags that tests wait on are
        // atomic. Tests assert the result, since what follows relies on the job having run.
        return engine.RunUntil(done, seconds);
    }
};

}  // namespace

// --- VSLoom ------------------------------------------------------------------------------

TEST_F(HandOffTest, QueuedActionNeverRunsInlineAndRunsAtTheNextDrain) {
    std::vector<int> ran;
    VSLoom::QueueOnMainThread([&] {
        ran.push_back(1);
        // Queued while the drain is running, so the drain must not pick it up itself; otherwise an
        // action that queues itself again could hold a frame forever.
        VSLoom::QueueOnMainThread([&] { ran.push_back(3); });  // lands in the next frame
    });
    VSLoom::QueueOnMainThread([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    // Initialize was not called: queuing from the main thread was enough.
    ASSERT_TRUE(VSLoom::Instance());
    EXPECT_EQ(VSLoom::Instance()->sceneObject()->name(), "VSLoom");
    EXPECT_EQ(VSLoom::Instance()->sceneObject()->hiding(), 61);
    EXPECT_TRUE(VSLoom::Instance()->sceneObject()->IsPersistent());
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(HandOffTest, DelayedItemsRunAtTheFirstDueDrainInQueueOrder) {
    VSLoom::Initialize();
    Frame(1.0);  // frame time 1.0
    std::vector<std::string> ran;
    VSLoom::QueueOnMainThread([&] { ran.push_back("half"); }, 0.5f);      // due 1.5
    VSLoom::QueueOnMainThread([&] { ran.push_back("quarter"); }, 0.25f);  // due 1.25, queued later
    // A delay below zero means no wait: this runs at 1.2 while the two items queued before it stay
    // behind.
    VSLoom::QueueOnMainThread([&] { ran.push_back("negative"); }, -1.0f);
    Frame(0.2);  // 1.2
    EXPECT_EQ(ran, (std::vector<std::string>{"negative"}));
    Frame(0.2);  // 1.4: only the quarter is due
    EXPECT_EQ(ran, (std::vector<std::string>{"negative", "quarter"}));
    ran.clear();
    // Delays count from the frame time at queuing, here 1.4. The half-second item is still waiting
    // ahead of these two.
    VSLoom::QueueOnMainThread([&] { ran.push_back("a"); }, 0.3f);  // due 1.7
    VSLoom::QueueOnMainThread([&] { ran.push_back("b"); }, 0.1f);  // due 1.5
    Frame(0.4);  // 1.8: half, a, b are all due: they run in queue order, not by due time
    EXPECT_EQ(ran, (std::vector<std::string>{"half", "a", "b"}));
}

TEST_F(HandOffTest, FailingActionIsLoggedAndTheRestOfTheFrameStillRuns) {
    std::vector<int> ran;
    VSLoom::QueueOnMainThread([&] { ran.push_back(1); });
    VSLoom::QueueOnMainThread([] { throw std::runtime_error("boom"); });
    VSLoom::QueueOnMainThread([&] { ran.push_back(2); });
    // A negative delay is due in the same frame, so these two put a failure and a follower among
    // the delayed items as well.
    VSLoom::QueueOnMainThread([] { throw std::runtime_error("late boom"); }, -1.0f);
    VSLoom::QueueOnMainThread([&] { ran.push_back(3); }, -1.0f);
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The count matches part of a line, so boom finds late boom too: one line for each failure.
    EXPECT_EQ(log.Count(LogKind::Exception, "boom"), 2);
    Frame();  // a failed delayed item is not run again
    EXPECT_EQ(log.Count(LogKind::Exception, "boom"), 2);
}

TEST_F(HandOffTest, OtherThreadsQueueOnceInitialisedAndCannotInitialise) {
    // Starts true, so the check below passes just when the thread really stored false.
    std::atomic<bool> initialisedFromThread{true};
    std::thread([&] {
        VSLoom::Initialize();  // refused: not the main thread
        initialisedFromThread = VSLoom::IsInitialized();
    }).join();
    EXPECT_FALSE(initialisedFromThread);

    VSLoom::Initialize();
    std::vector<std::thread::id> ranOn;
    std::thread([&] {
        VSLoom::QueueOnMainThread([&] { ranOn.push_back(std::this_thread::get_id()); });
    }).join();
    std::thread([] { VSLoom::Initialize(); }).join();  // does nothing, returns normally
    Frame();
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], std::this_thread::get_id());
}

TEST_F(HandOffTest, AfterDisposeTheMainThreadMakesANewComponentAndOtherThreadsAreReported) {
    VSLoom::Initialize();
    auto first = VSLoom::Instance();
    first->Dispose();
    EXPECT_FALSE(VSLoom::IsInitialized());
    int ran = 0;
    // Another thread may not make a component, so this action has nowhere to go: it is reported
    // and lost, not kept for the next component. The final count of 1 confirms that.
    std::thread([&] { VSLoom::QueueOnMainThread([&] { ++ran; }); }).join();
    EXPECT_EQ(log.Count(LogKind::Warning, "VSLoom.QueueOnMainThread"), 1);
    Frame();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(first->IsDestroyed());

    VSLoom::QueueOnMainThread([&] { ++ran; });  // main thread: a new component
    EXPECT_NE(VSLoom::Instance(), first);
    Frame();
    EXPECT_EQ(ran, 1);
}

// --- ThreadActionWorker -------------------------------------------------------------------

TEST_F(HandOffTest, WorkerRunsEachProducersJobsInOrderOneAtATime) {
    ThreadActionWorker::Init();
    ASSERT_EQ(ThreadActionWorker::Status(), WorkerStatus::Running);
    constexpr int kProducers = 4, kJobs = 2000;
    // Touched by the worker thread only until the count says it is done.
    std::vector<std::pair<int, int>> order;
    // running goes up on entry and down on exit, so two overlapping jobs would show as 2 in
    // maxRunning.
    std::atomic<int> running{0}, maxRunning{0}, done{0};
    std::atomic<bool> offWorker{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kJobs; ++i)
                ThreadActionWorker::Add([&, p, i] {
                    int now = ++running;
                    if (now > maxRunning) maxRunning = now;
                    if (!ThreadActionWorker::IsWorkerThread()) offWorker = true;
                    order.emplace_back(p, i);
                    --running;
                    // Counted last: once the main thread reads the full count, the writes to order
                    // before it are finished and visible, so the plain vector can be read without
                    // a lock.
                    ++done;
                });
        });
    for (auto& t : producers) t.join();
    ASSERT_TRUE(PumpUntil([&] { return done == kProducers * kJobs; }));
    EXPECT_EQ(maxRunning, 1);
    EXPECT_FALSE(offWorker);
    // Checks order within each producer; how producers interleave is free. next holds the job
    // number expected from each: (0,0), (2,0), (0,1) passes, while (0,1) at the start fails
    // because next[0] is still 0.
    std::vector<int> next(kProducers, 0);
    for (auto& [p, i] : order) {
        ASSERT_EQ(next[p], i);
        next[p] = i + 1;
    }
}

TEST_F(HandOffTest, InitOffTheMainThreadHasTheMainThreadMakeTheHolder) {
    size_t before = engine.Objects().size();
    std::thread([] { ThreadActionWorker::Init(); }).join();
    EXPECT_EQ(engine.Objects().size(), before);  // nothing made on the calling thread
    Frame();
    ASSERT_NE(engine.Find("ThreadActionWorker"), nullptr);
    std::atomic<bool> ran{false};
    ThreadActionWorker::Add([&] { ran = true; });
    EXPECT_TRUE(PumpUntil([&] { return ran.load(); }));
}

TEST_F(HandOffTest, FailingJobIsLoggedWithItsNameAndTheNextOneRuns) {
    std::atomic<bool> next{false};
    // No Init here: Add from the main thread starts the worker itself.
    ThreadActionWorker::Add([] { throw std::runtime_error("job failed"); }, "SaveLogFile");
    ThreadActionWorker::Add([&] { next = true; });
    // Jobs run in order on one thread, so when the second has run the first one's error line is
    // already written.
    ASSERT_TRUE(PumpUntil([&] { return next.load(); }));
    EXPECT_EQ(log.Count(LogKind::Error,
                        "actionMehodName:SaveLogFile ThreadActionWorker Run action error = "
                        "std::runtime_error: job failed"),
              1);
}

TEST_F(HandOffTest, NullJobIsIgnoredAndMakesNoHolder) {
    // An Add with a real job would make the holder here, so its absence shows that the empty
    // function was turned away before any start-up.
    ThreadActionWorker::Add(std::function<void()>());
    EXPECT_EQ(engine.Find("ThreadActionWorker"), nullptr);
    EXPECT_NE(ThreadActionWorker::Status(), WorkerStatus::Running);
}

TEST_F(HandOffTest, JobNameDefaultsToTheCallingFunction) {
    std::atomic<bool> ran{false};
    // No name is given, so the log must name the caller. googletest builds the class name from the
    // fixture and test names, so renaming the test changes the text expected below.
    ThreadActionWorker::Add([] { throw std::logic_error("x"); });
    ThreadActionWorker::Add([&] { ran = true; });
    ASSERT_TRUE(PumpUntil([&] { return ran.load(); }));
    EXPECT_EQ(log.Count(LogKind::Error,
                        "actionMehodName:" +
                            std::string(
                                "HandOffTest_JobNameDefaultsToTheCallingFunction_Test::TestBody")),
              1);
}

TEST_F(HandOffTest, ReleaseDropsJobsNotYetRunAndTheNextAddRestarts) {
    std::atomic<bool> blockerStarted{false};
    std::atomic<int> laterRan{0};
    // The blocker holds the worker until the release clears the run flag.
    ThreadActionWorker::Add([&] {
        blockerStarted = true;
        while (ThreadActionWorker::IsRun()) std::this_thread::yield();
    });
    // The blocker must be running before more is added. The worker takes jobs in batches, and a
    // job in the blocker's own batch would no longer be in the queue to be counted as dropped.
    ASSERT_TRUE(PumpUntil([&] { return blockerStarted.load(); }));
    ThreadActionWorker::Add([&] { ++laterRan; });
    ThreadActionWorker::Add([&] { ++laterRan; });
    engine.Destroy(engine.Find("ThreadActionWorker"));  // outside a frame: at once
    EXPECT_EQ(ThreadActionWorker::Status(), WorkerStatus::Release);
    EXPECT_EQ(ThreadActionWorker::PendingCount(), 0);
    EXPECT_EQ(log.Count(LogKind::Warning, "2 queued jobs dropped"), 1);

    std::atomic<bool> afterRestart{false};
    ThreadActionWorker::Add([&] { afterRestart = true; });
    EXPECT_EQ(ThreadActionWorker::Status(), WorkerStatus::Running);
    ASSERT_TRUE(PumpUntil([&] { return afterRestart.load(); }));
    // Checked after a newer job has run: jobs run in order, so survivors of the release would have
    // run before it.
    EXPECT_EQ(laterRan, 0);
}

TEST_F(HandOffTest, QuitRunsLeftoverJobsOnceOnTheMainThread) {
    std::atomic<bool> blockerStarted{false};
    ThreadActionWorker::Add([&] {
        blockerStarted = true;
        while (ThreadActionWorker::IsRun()) std::this_thread::yield();
    });
    ASSERT_TRUE(PumpUntil([&] { return blockerStarted.load(); }));
    std::vector<int> ranOnMain;
    // The sign records the thread: plus for the main thread, minus for another. The numbers 1 and
    // 2 show that queue order is kept.
    ThreadActionWorker::Add([&] { ranOnMain.push_back(Engine::IsMainThread() ? 1 : -1); });
    ThreadActionWorker::Add([] { throw std::runtime_error("leftover fails"); });
    ThreadActionWorker::Add([&] { ranOnMain.push_back(Engine::IsMainThread() ? 2 : -2); });
    engine.Quit();
    EXPECT_EQ(ThreadActionWorker::Status(), WorkerStatus::GameQuit);
    EXPECT_EQ(ranOnMain, (std::vector<int>{1, 2}));  // the failing one did not stop the rest
    EXPECT_EQ(log.Count(LogKind::Exception, "leftover fails"), 1);

    // After quit no worker is left to run a job, so it is refused with a warning instead of being
    // queued.
    ThreadActionWorker::Add([&] { ranOnMain.push_back(99); });
    EXPECT_EQ(log.Count(LogKind::Warning, "added after application quit is not run"), 1);
    EXPECT_EQ(ThreadActionWorker::PendingCount(), 0);
}

// A job that fails while the worker is stopping ends the thread; the jobs of its batch that
// already ran must not run again on the quit path.
TEST_F(HandOffTest, QuitAfterAFailureWhileStoppingRunsEachJobOnce) {
    std::atomic<bool> gate{false}, stoppingStarted{false};
    std::atomic<int> firstRuns{0}, lastRuns{0};
    ThreadActionWorker::Add([&] {
        while (!gate) std::this_thread::yield();
    });
    // These three land in one batch once the gate opens.
    ThreadActionWorker::Add([&] { ++firstRuns; });
    ThreadActionWorker::Add([&] {
        stoppingStarted = true;
        while (ThreadActionWorker::IsRun()) std::this_thread::yield();
        throw std::runtime_error("fails while stopping");
    });
    ThreadActionWorker::Add([&] { ++lastRuns; });
    // Opened after all three are queued; opening it sooner could let the worker take them in
    // separate batches.
    gate = true;
    ASSERT_TRUE(PumpUntil([&] { return stoppingStarted.load(); }));
    // Clears the run flag, so the waiting job throws in the middle of its batch: the job before it
    // has run, the one after it has not and is left to the quit path.
    engine.Quit();
    EXPECT_TRUE(log.Contains("Thread action worker over"));
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(lastRuns, 1);
}

TEST_F(HandOffTest, RunAsyncGoesToTheWorker) {
    std::atomic<bool> onWorker{false};
    VSLoom::RunAsync([&] { onWorker = ThreadActionWorker::IsWorkerThread(); });
    ASSERT_TRUE(PumpUntil([&] { return onWorker.load(); }));
}

// --- application quit --------------------------------------------------------------------

TEST_F(HandOffTest, JobAddedOffTheMainThreadWithoutAHolderRunsAtQuit) {
    std::atomic<int> ran{0};
    // No holder yet: the job waits for the main thread to start the worker, and quit comes
    // before the next frame.
    std::thread([&] { ThreadActionWorker::Add([&] { ++ran; }); }).join();
    std::vector<int> drained;
    // Quit treats the two hand-offs differently: a waiting worker job is still run, a waiting
    // main-thread action is dropped with a warning.
    VSLoom::QueueOnMainThread([&] { drained.push_back(1); });
    engine.Quit();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(drained.empty());
    EXPECT_EQ(log.Count(LogKind::Warning, "VSLoom destroyed with 1 queued actions"), 1);
}

TEST_F(HandOffTest, AfterQuitNoHandOffIsMadeAndWorkIsReported) {
    engine.Quit();
    int ran = 0;
    // Even on the main thread no component is made after quit; before it, this same call would
    // have made one.
    VSLoom::QueueOnMainThread([&] { ++ran; });
    EXPECT_FALSE(VSLoom::IsInitialized());
    EXPECT_EQ(engine.Find("VSLoom"), nullptr);
    EXPECT_EQ(log.Count(LogKind::Warning, "VSLoom.QueueOnMainThread: no live hand-off"), 1);
    ThreadActionWorker::Add([&] { ++ran; });
    std::thread([&] { ThreadActionWorker::Add([&] { ++ran; }); }).join();
    EXPECT_EQ(log.Count(LogKind::Warning, "added after application quit is not run"), 2);
    EXPECT_EQ(ThreadActionWorker::PendingCount(), 0);
    engine.Post([&] { ++ran; });
    EXPECT_EQ(log.Count(LogKind::Warning, "Engine.Post after application quit"), 1);
    EXPECT_EQ(ran, 0);
}

/*
 * Drives the main-thread and async lanes of VQLoom through engine frames and checks when each
 * queued job runs. Jobs queued under one id form a chain and run in turn, while chains of
 * different ids run side by side up to a limit and the rest wait. A main-thread job ends when it
 * calls the completion it was handed, throws or times out, and the lane takes a step per frame, so
 * the tests count frames exactly. Async jobs run on real threads and are therefore polled for.
 * Limits and timeouts are static and outlive a single test.
 */
#include "runtime/threading/VQLoom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/SceneObject.h"
#include "runtime/tests/periph_fixture.h"

using namespace vorn;
using namespace vorn::runtime;

namespace {

struct VQLoomTest : runtime::testing::EngineFixture {
    void SetUp() override {
        // Set again before each test because others change the main limit. The timeouts are in
        // seconds of frame time, so no test has to wait for them.
        VQLoom::SetMaxMainThreads(8);
        VQLoom::SetMainThreadTimeOut(100);
        VQLoom::SetAsyncThreadTimeOut(100);
        ASSERT_NE(VQLoom::Instance(), nullptr);
    }
    int frame = 0;
    void Update(double seconds = 0.1) {
        // Counted before the frame runs, so a job that records the number gets that of the frame
        // it started in.
        ++frame;
        Frame(seconds);
    }
};

TEST_F(VQLoomTest, InstanceIsOnePersistentObjectNamedAfterTheType) {
    auto* loom = VQLoom::Instance();
    EXPECT_EQ(VQLoom::Instance(), loom);
    auto* go = engine.Find("vorn::runtime::VQLoom");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->IsPersistent());
    // A second component on an object of its own is refused with its object.
    auto other = engine::SceneObject::Create("another");
    other->Attach<VQLoom>();
    Frame();
    EXPECT_TRUE(other->IsDestroyed());
    EXPECT_EQ(VQLoom::Instance(), loom);
}

TEST_F(VQLoomTest, JobsOfOneIdRunOneAfterAnother) {
    std::vector<std::pair<int, int>> started;  // job, frame
    std::vector<std::function<void()>> done(3);
    // Each job stores its completion instead of calling it, which lets the test decide when the
    // job ends. The index is captured by copy, as the jobs run after the loop is over.
    for (int j = 0; j < 3; ++j)
        VQLoom::QueueOnMainThread(5, [&, j](std::function<void()> complete) {
            started.push_back({j, frame});
            done[j] = complete;
        });
    Update();
    ASSERT_EQ(started.size(), 1u);
    Update();
    Update();
    EXPECT_EQ(started.size(), 1u);  // still running: never called its completion
    done[0]();
    Update();  // notices the end, moves on
    Update();  // invokes the next
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, 1);
    EXPECT_EQ(started[1].second, frame);
    done[1]();
    Update();
    Update();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2].first, 2);
    done[2]();
    Update();  // chain ends
    Update();  // retired
    EXPECT_FALSE(VQLoom::MainLane().IsActive(5));
}

TEST_F(VQLoomTest, StuckMainJobTimesOutInFrameTime) {
    bool secondRan = false;
    // This job never calls its completion, so only the timeout can free the chain. The frames
    // after the invoking one add up to 90 + 9.9 + 0.1 = 100 s, and the second job must still be
    // waiting then.
    VQLoom::QueueOnMainThread(1, [](std::function<void()>) {});
    VQLoom::QueueOnMainThread(1, [&](std::function<void()> complete) {
        secondRan = true;
        complete();
    });
    Update(1);                               // invoked
    for (int i = 0; i < 9; ++i) Update(10);  // 90 s
    Update(9.9);
    Update();  // not past 100 s before this tick
    EXPECT_FALSE(secondRan);
    Update(1);  // stop noticed -> next job
    Update(1);
    EXPECT_TRUE(secondRan);
}

TEST_F(VQLoomTest, NinthChainWaitsAndMovesInAfterARetirement) {
    std::vector<std::function<void()>> done(8);
    // Eight ids fill the limit from SetUp. Only job 0 is completed later, so exactly one place
    // opens up.
    for (int id = 0; id < 8; ++id)
        VQLoom::QueueOnMainThread(id, [&, id](std::function<void()> c) { done[id] = c; });
    int ninthAt = -1;
    VQLoom::QueueOnMainThread(100, [&](std::function<void()> c) {
        ninthAt = frame;
        c();
    });
    EXPECT_TRUE(VQLoom::MainLane().IsWaiting(100));
    Update();  // all eight invoked
    done[0]();
    Update();  // chain 0: job ended and has no next -> chain END
    Update();  // the update that notices retires it
    EXPECT_FALSE(VQLoom::MainLane().IsActive(0));
    EXPECT_TRUE(VQLoom::MainLane().IsWaiting(100));
    int retiredAt = frame;
    Update();  // moves the waiting chain in
    EXPECT_TRUE(VQLoom::MainLane().IsActive(100));
    Update();  // starts the chain
    Update();  // invokes its first job
    // One frame each to move the chain in, start it and invoke its job makes three after the
    // retirement.
    EXPECT_EQ(ninthAt, retiredAt + 3);
}

TEST_F(VQLoomTest, RequeuedWaitingIdJoinsItsChain) {
    VQLoom::SetMaxMainThreads(1);
    std::function<void()> blockDone;
    VQLoom::QueueOnMainThread(1, [&](std::function<void()> c) { blockDone = c; });
    std::vector<int> ran;
    VQLoom::QueueOnMainThread(2, [&](std::function<void()> c) {
        ran.push_back(1);
        c();
    });
    Update();
    blockDone();
    // A slot frees up; the id waiting in the queue gets more work before it moves in.
    for (int i = 0; i < 2; ++i) Update();
    VQLoom::QueueOnMainThread(2, [&](std::function<void()> c) {
        ran.push_back(2);
        c();
    });
    // More work for a waiting id must join its chain, not form another. The sum is used because
    // the chain may be waiting or already moved in at this point.
    EXPECT_EQ(VQLoom::MainLane().ActiveCount() + VQLoom::MainLane().WaitingCount(), 1u);
    for (int i = 0; i < 12; ++i) Update();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(VQLoomTest, AppendingToAnEndedChainRevivesIt) {
    std::vector<int> ran;
    VQLoom::QueueOnMainThread(3, [&](std::function<void()> c) {
        ran.push_back(1);
        c();
    });
    Update();  // invoke
    Update();  // job END, no next -> chain END (not retired yet)
    // Queued in the gap between the end of the chain and its retirement. A job lost here would
    // never run, so the chain has to pick it up and continue.
    VQLoom::QueueOnMainThread(3, [&](std::function<void()> c) {
        ran.push_back(2);
        c();
    });
    Update();
    Update();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(VQLoomTest, StoppingByCallbackStopsOnlyTheFirstSuchJob) {
    int runs = 0;
    std::function<void()> hold;
    VQLoom::QueueOnMainThread(9, [&](std::function<void()> c) { hold = c; });
    // The returned callback identifies the job: it can be queued again and later named in a stop
    // call. The chain is now the holding job followed by this one twice, and stopping removes one
    // of the two, so a single run remains.
    auto same = VQLoom::QueueOnMainThread(9, [&](std::function<void()> c) {
        ++runs;
        c();
    });
    VQLoom::QueueOnMainThread(9, same);
    VQLoom::StopOnMainThread(9, same);
    Update();
    ASSERT_TRUE(hold);
    hold();
    for (int i = 0; i < 10; ++i) Update();
    EXPECT_EQ(runs, 1);

    // Stopping by id forgets the chain.
    bool ran = false;
    VQLoom::QueueOnMainThread(10, [&](std::function<void()> c) {
        ran = true;
        c();
    });
    VQLoom::StopOnMainThread(10);
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_FALSE(ran);
}

TEST_F(VQLoomTest, FailingMainJobIsLoggedAndItsChainMovesOn) {
    bool next = false;
    VQLoom::QueueOnMainThread(4,
                              [](std::function<void()>) { throw std::runtime_error("lane job"); });
    VQLoom::QueueOnMainThread(4, [&](std::function<void()> c) {
        next = true;
        c();
    });
    // Four frames are only 0.4 s, far below the timeout, so it is the exception itself that ends
    // the first job.
    for (int i = 0; i < 4; ++i) Update();
    EXPECT_TRUE(next);
    EXPECT_EQ(log.Count(engine::LogKind::Exception, "lane job"), 1);
}

TEST_F(VQLoomTest, AsyncJobsRunOnTheirOwnThreadsInChainOrder) {
    // Guards the order list, which the job threads write while the test reads it.
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> offMain{0};
    auto main = std::this_thread::get_id();
    for (int j = 0; j < 3; ++j)
        VQLoom::QueueOnAsyncThread(7, [&, j] {
            if (std::this_thread::get_id() != main) ++offMain;
            std::lock_guard lock(m);
            order.push_back(j);
        });
    // Queued without an id, so it does not hold up chain 7. An exception that left its thread
    // would end the whole process, so the lane has to catch and log it.
    VQLoom::QueueOnAsyncThread([] { throw std::runtime_error("async job"); });
    {
        std::lock_guard lock(m);
        EXPECT_TRUE(order.empty());  // nothing starts before the lane's update
    }
    // Frames have to keep running while waiting, as the next job of a chain starts only from the
    // lane's update.
    ASSERT_TRUE(FramesUntil([&] {
        std::lock_guard lock(m);
        return order.size() == 3;
    }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(offMain.load(), 3);
    EXPECT_TRUE(
        FramesUntil([&] { return log.Count(engine::LogKind::Exception, "async job") == 1; }));
}

TEST_F(VQLoomTest, LimitsFreshIdsAndDisposal) {
    EXPECT_EQ(VQLoom::maxMainThreads(), 8);
    VQLoom::SetMaxAsyncThreads(3);
    EXPECT_EQ(VQLoom::maxAsyncThreads(), 3);
    EXPECT_EQ(VQLoom::AsyncLane().maxThread.load(), 3);
    // Put back by hand, since SetUp resets the main limit but not this one.
    VQLoom::SetMaxAsyncThreads(8);
    bool ran = false;
    VQLoom::QueueOnMainThread([&](std::function<void()> c) {
        ran = true;
        c();
    });
    VQLoom::QueueOnMainThread(1, [](std::function<void()>) {});
    VQLoom::QueueOnMainThread(1, [](std::function<void()>) {});
    // The job without an id gets a chain of its own, and the two jobs under id 1 share one, which
    // makes two.
    EXPECT_EQ(VQLoom::MainLane().ActiveCount(), 2u);
    Update();
    EXPECT_TRUE(ran);
    // Chain 1 is still unfinished here, with one job running and one queued. Disposal must drop
    // both, and the object is gone after the next frame.
    VQLoom::Instance()->Dispose();
    Frame();
    EXPECT_EQ(VQLoom::MainLane().ActiveCount(), 0u);
    EXPECT_EQ(VQLoom::MainLane().WaitingCount(), 0u);
    EXPECT_EQ(engine.Find("vorn::runtime::VQLoom"), nullptr);
}

}  // namespace

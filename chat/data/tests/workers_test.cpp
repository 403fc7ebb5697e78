/*
 * Exercises the delayed workers by queueing named jobs and comparing the names that ran, in order.
 * The coalescing cases call DoNotify by hand and drain the worker thread, while the registration
 * tests let CsdkDelayedTaskMaster hook a worker to the timer and move the clock with Advance. The
 * room retry list is checked through the replays its chat-room double records, and the job holder
 * at the end is called directly without a timer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/data/tests/DataFixture.h"
#include "chat/data/workers/CsdkChatRoomDelayedTaskWorker.h"
#include "chat/data/workers/CsdkDelayedTaskMaster.h"
#include "chat/data/workers/CsdkFrameNotifyTaskAbsJob.h"
#include "chat/data/workers/CsdkFrameNotifyTaskWorker.h"
#include "chat/data/workers/CsdkNewMsgDistributeTaskWorker.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat::testing {
namespace {

// Job runs, in the order the worker thread ran them.
class Ran {
public:
    // The returned job keeps a pointer to this Ran, which must therefore outlive any worker that
    // could still run it. The name is copied, and the lock is needed because the job runs on
    // another thread than the one reading the names.
    std::function<void()> Job(std::string name) {
        return [this, name] {
            MutexLock lock(mutex_);
            names_.push_back(name);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it while jobs still run.
    std::vector<std::string> Names() {
        MutexLock lock(mutex_);
        return names_;
    }

private:
    Mutex mutex_;
    std::vector<std::string> names_ GUARDED_BY(mutex_);
};

struct WorkersTest : DataFixture {
    Ran ran;
    engine::LogCapture log;
    LogHelperScope logging;
};

// One period's marks (name = mark unless given) and what the pass runs.
struct CoalescingCase {
    const char* what;
    int capacity;
    std::vector<std::pair<std::string, std::string>> adds;  // mark, job name ("" = null job)
    // Expected names in run order; shorter than adds when a mark is replaced, evicted or refused.
    std::vector<std::string> runs;
};

TEST_F(WorkersTest, OnePassRunsTheLatestJobOfEachMarkInByteOrder) {
    // Byte order is case-sensitive: "00.RC.LoadAll" runs before "00.Refresh" because 'C' sorts
    // below 'e'. In the capacity-2 case three adds make only two marks, so nothing is evicted: "z"
    // takes the place of "x" under "1.EN" and runs after "y" under "0.EN".
    const std::vector<CoalescingCase> cases = {
        {"the same mark three times runs the last job once",
         60,
         {{"00.Refresh", "a"}, {"00.Refresh", "b"}, {"00.Refresh", "c"}},
         {"c"}},
        {"marks run in byte order, not arrival order",
         60,
         {{"03.RC.Refresh", "03"},
          {"01.RC.Create", "01c"},
          {"00.Refresh", "00r"},
          {"01.RC.AddChatRoomByResp", "01a"},
          {"00.RC.LoadAll", "00l"},
          {"02.RC.Refresh", "02"}},
         {"00l", "00r", "01a", "01c", "02", "03"}},
        {"a replaced mark keeps its place and the capacity counts marks",
         2,
         {{"1.EN", "x"}, {"0.EN", "y"}, {"1.EN", "z"}},
         {"y", "z"}},
        {"the ninth mark of a capacity-8 worker evicts the first inserted",
         8,
         {{"m1", "1"},
          {"m2", "2"},
          {"m3", "3"},
          {"m4", "4"},
          {"m5", "5"},
          {"m6", "6"},
          {"m7", "7"},
          {"m8", "8"},
          {"m9", "9"}},
         {"2", "3", "4", "5", "6", "7", "8", "9"}},
        {"a null job is dropped at the pass without running",
         8,
         {{"0.EN", ""}, {"1.EN", "b"}},
         {"b"}},
        {"an empty mark is refused", 8, {{"", "lost"}, {"1.EN", "b"}}, {"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case keeps the names of one case out of the next.
        Ran local;
        auto worker = std::make_shared<CsdkNewMsgDistributeTaskWorker>(c.capacity, false);
        for (const auto& [mark, name] : c.adds)
            worker->AddNotify(mark, name.empty() ? nullptr : local.Job(name));
        worker->DoNotify();
        // DoNotify only hands the pass to the worker thread, so reading the names before the drain
        // could come too early.
        DrainWorker();
        EXPECT_EQ(local.Names(), c.runs);
        EXPECT_EQ(worker->PendingCount(), 0);
        worker->DoNotify();  // nothing is left for a second pass
        DrainWorker();
        EXPECT_EQ(local.Names(), c.runs);
    }
    // The log spans the whole table, and just one case adds an empty mark, hence one error in
    // total.
    EXPECT_EQ(log.Count(engine::LogKind::Error, "use null mark"), 1);
}

TEST_F(WorkersTest, ARegisteredWorkerRunsOncePerPeriodFromOnePeriodAfterRegistration) {
    CsdkDelayedTaskMaster master;
    auto worker = std::make_shared<CsdkNewMsgDistributeTaskWorker>();  // 200 ms
    const auto id = master.AddWorker(worker);
    ASSERT_TRUE(id);
    EXPECT_EQ(worker->WorkID(), *id);
    EXPECT_TRUE(master.Contains(*id));

    worker->AddNotify("0.EN", ran.Job("first"));
    Advance(0.15);
    EXPECT_TRUE(ran.Names().empty()) << "not yet one period";
    // 0.15 s plus 0.06 s is 0.21 s, just past the 200 ms period, so the first pass is due here and
    // not before.
    Advance(0.06);
    EXPECT_EQ(ran.Names(), std::vector<std::string>{"first"});

    worker->AddNotify("0.EN", ran.Job("second"));
    worker->AddNotify("0.EN", ran.Job("third"));
    // At 0.41 s the second period is over as well. "third" replaced "second" under the same mark,
    // so one job runs.
    Advance(0.2);
    EXPECT_EQ(ran.Names(), (std::vector<std::string>{"first", "third"}));

    master.RemoveWorker(*id);
    EXPECT_FALSE(master.Contains(*id));
    EXPECT_EQ(worker->WorkID(), 0);
    EXPECT_TRUE(worker->IsDisposed());
    // A removed worker is driven by nothing and refuses jobs.
    worker->AddNotify("0.EN", ran.Job("late"));
    // A full second covers five periods, enough for a timer task left behind to show itself.
    Advance(1.0);
    EXPECT_EQ(ran.Names(), (std::vector<std::string>{"first", "third"}));
}

TEST_F(WorkersTest, RemovalRefusals) {
    CsdkDelayedTaskMaster master;
    // Zero fails the range check before the registry is consulted, while 4242 is a valid id that
    // nobody registered; the two messages tell the cases apart.
    master.RemoveWorker(0);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "work id must gather than zero, now workId: 0"), 1);
    master.RemoveWorker(4242);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "can not found workId: 4242"), 1);

    // The timer task is already gone: the worker stays registered and undisposed.
    auto worker = std::make_shared<CsdkFrameNotifyTaskWorker>();
    const auto id = master.AddWorker(worker);
    ASSERT_TRUE(id);
    // Deleting the task directly makes the master's own delete fail, and RemoveWorker then returns
    // before it touches the registry or the worker.
    ASSERT_TRUE(runtime::VornDTimerGlobalMrg::Instance()->DeleteTimeTask(*id));
    master.RemoveWorker(*id);
    EXPECT_EQ(log.Count(engine::LogKind::Log, "delete task fail at workId: " + std::to_string(*id)),
              1);
    EXPECT_TRUE(master.Contains(*id));
    EXPECT_FALSE(worker->IsDisposed());
}

TEST_F(WorkersTest, AWorkerTheTimerCannotTakeIsNotRegistered) {
    CsdkDelayedTaskMaster master;
    // With the timer disposed, AddWorker gets no positive task id and returns before it stores or
    // binds the worker, which is why the count and WorkID stay 0.
    runtime::VornDTimerGlobalMrg::Instance()->Dispose();
    auto worker = std::make_shared<CsdkFrameNotifyTaskWorker>();
    EXPECT_FALSE(master.AddWorker(worker));
    EXPECT_EQ(master.Count(), 0);
    EXPECT_EQ(worker->WorkID(), 0);
}

TEST_F(WorkersTest, CleanWorkersStopsEveryTaskWithoutDisposing) {
    CsdkDelayedTaskMaster master;
    auto a = std::make_shared<CsdkNewMsgDistributeTaskWorker>();
    auto b = std::make_shared<CsdkNewMsgDistributeTaskWorker>();
    ASSERT_TRUE(master.AddWorker(a));
    ASSERT_TRUE(master.AddWorker(b));
    a->AddNotify("0.EN", ran.Job("a"));
    // The workers are unbound and their timer tasks deleted, so the job queued on a never gets a
    // pass, even though a is not disposed.
    master.CleanWorkersUnSafe();
    EXPECT_EQ(master.Count(), 0);
    EXPECT_FALSE(a->InWork());
    EXPECT_FALSE(a->IsDisposed());
    Advance(1.0);
    EXPECT_TRUE(ran.Names().empty());
}

TEST_F(WorkersTest, TheRoomRetryListReplaysEachCustomIdOnceInItsOrder) {
    auto worker = std::make_shared<CsdkChatRoomDelayedTaskWorker>(chatRoom);
    // The quit for c1 arrives third but takes over the join's slot at the front, so the replay
    // order is c1, c2. The entry for c3 is withdrawn before the pass and is not replayed.
    worker->AppendRoomJoin(CsdkChatRoomJoinArg("world", "c1", "t"));
    worker->AppendRoomCreate(CsdkChatRoomCreatArg("world", "c2"));
    worker->AppendRoomQuit(CsdkChatRoomQuitArg("world", "c1", "g1"));  // replaces the join
    worker->AppendRoomJoin(CsdkChatRoomJoinArg("world", "c3", ""));
    worker->RemoveByCustomId("c3");
    EXPECT_EQ(worker->Count(), 2);
    worker->DoChatRoomTask();
    EXPECT_EQ(chatRoom->Replays(), (std::vector<std::string>{"quit c1", "create c2"}));
    EXPECT_EQ(worker->Count(), 0);

    // The 256th custom id evicts the oldest.
    for (int i = 0; i < 256; ++i)
        worker->AppendRoomCreate(CsdkChatRoomCreatArg("world", "k" + std::to_string(i)));
    EXPECT_EQ(worker->Count(), 255);
    EXPECT_FALSE(worker->CanRetry("k0"));
    EXPECT_TRUE(worker->CanRetry("k255"));

    // Dispose empties the 255 waiting records, and the one appended afterwards is refused, so the
    // count is 0 for both reasons.
    worker->Dispose();
    worker->AppendRoomCreate(CsdkChatRoomCreatArg("world", "after"));
    EXPECT_EQ(worker->Count(), 0);
}

// A job holder of the game's own kind.
class CountJob final : public CsdkFrameNotifyMsgAbsTaskJob<int> {
public:
    using CsdkFrameNotifyMsgAbsTaskJob::CsdkFrameNotifyMsgAbsTaskJob;
    // Needs no lock: the test calls DoJobOnce itself and reads the result straight afterwards.
    std::vector<std::string> seen;

protected:
    void OnJob(int32_t code, std::string ta, int tb) override {
        seen.push_back(std::to_string(code) + " " + ta + " " + std::to_string(tb));
    }
};

TEST(FrameNotifyJobTest, KeepsTheLatestValuesAndRunsThemOnce) {
    CountJob job("mark");
    // With no job added yet this call runs nothing. The two adds then collapse into the later
    // values, the next call consumes them, and the last call finds nothing left.
    job.DoJobOnce();
    job.AddJob(1, "a", 1);
    job.AddJob(2, "b", 2);
    job.DoJobOnce();
    job.DoJobOnce();
    EXPECT_EQ(job.Mark(), "mark");
    EXPECT_EQ(job.seen, std::vector<std::string>{"2 b 2"});
}

}  // namespace
}  // namespace vorn::chat::testing

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "runtime/collections/SwapDictionary.h"
#include "runtime/timer/VornDTask.h"
#include "runtime/timer/VornDTimeUnit.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::runtime {

// Runs callbacks later: time tasks (a delay in milliseconds, repeated count times or
// forever), frame tasks (every n ticks) and countdown tasks (whole seconds, one call at the
// end). Its owner ticks it (LifecycleUpdate) once per frame. Flagged callbacks run on the
// main thread (time tasks inside the tick, frame and countdown tasks at the timer service's
// next drain); the others on the SDK worker thread.
//
// Any thread may use the task API: one lock guards the tables and the ids, and no callback
// or log runs under it. Due times follow the injected clock's monotonic time (kept in
// milliseconds since 1970 UTC as read when the timer was made), so stepping the wall clock
// neither stalls nor bursts tasks.
class VornDTimer {
public:
    using TaskLog = std::function<void(const std::string&)>;

    // A null clock means the current engine's clock, or a real clock without an engine.
    explicit VornDTimer(std::thread::id mainTreadId = std::this_thread::get_id(),
                        std::shared_ptr<engine::Clock> clock = nullptr);
    virtual ~VornDTimer() = default;
    VornDTimer(const VornDTimer&) = delete;
    VornDTimer& operator=(const VornDTimer&) = delete;

    // Switch for the wrong-thread warnings of flagged frame and countdown dispatches.
    static bool DeepDebug() { return s_deepDebug.load(); }
    static void DeepDebug(bool on) { s_deepDebug = on; }

    int AddTimeTask(std::function<void()> callback, float delayTime,
                    VornDTimeUnit unit = VornDTimeUnit::Millisecond, int count = 1,
                    bool runMainThread = false);
    // The id of a deleted time task stays in use (never handed out again by this timer).
    bool DeleteTimeTask(int tid);
    bool ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                         VornDTimeUnit unit = VornDTimeUnit::Millisecond, int count = 1,
                         bool runMainThread = false);

    int AddFrameTask(std::function<void()> callback, int delayTime, int count = 1,
                     bool runMainThread = false);
    bool DeleteFrameTask(int tid);
    bool ReplaceFrameTask(int tid, std::function<void()> callback, int delayTime, int count = 1,
                          bool runMainThread = false);

    // totalTime in whole seconds; the callback gets the remaining seconds and/or its text.
    int AddCountdownTask(std::function<void(int)> callback, int totalTime,
                         bool runMainThread = false);
    int AddCountdownTask(std::function<void(std::string)> callback, int totalTime,
                         bool runMainThread = false);
    int AddCountdownTask(std::function<void(int, std::string)> callback, int totalTime,
                         bool runMainThread = false);
    bool DeleteCountdownTask(int tid);
    // Only a countdown already past its first tick can be replaced.
    bool ReplaceCountdownTask(int tid, std::function<void(int)> callback, int totalTime,
                              bool runMainThread = false);
    bool ReplaceCountdownTask(int tid, std::function<void(std::string)> callback, int totalTime,
                              bool runMainThread = false);
    bool ReplaceCountdownTask(int tid, std::function<void(int, std::string)> callback,
                              int totalTime, bool runMainThread = false);

    // One tick: time tasks, frame tasks, countdown tasks, then the ids of ended tasks are freed.
    virtual void LifecycleUpdate();

    void SetLog(TaskLog log);
    void Log(const std::string& text);

    // "hh:mm:ss" of whole seconds, each part at least two digits (3723 -> "01:02:03").
    static std::string GetDateTime(int64_t seconds);
    // Local date and time of a UTC stamp, as log lines show it ("2026-01-01 08:00:00").
    static std::string LocalDateTimeText(int64_t utcMs);

    // The timer's clock in milliseconds (see the class comment).
    double GetUTCMilliseconds() const;
    std::thread::id mainTreadId() const { return _mainTreadId; }
    int frameCounter() const;
    // The next id handed out follows this one (tools and tests).
    void SetLastTid(int tid);

    static constexpr int kMaxTid = 2147483646;

protected:
    int GetTidLocked() REQUIRES(mutex_);
    static double ConvertDelay(float delayTime, VornDTimeUnit unit);
    void RecycleTid() EXCLUDES(mutex_);
    // Hands a callback to the main thread's queue or the worker; a failure to hand it over is
    // logged. Outside the lock: the callback may come straight back to the timer.
    void Dispatch(std::function<void()> action, bool runMainThread, const char* kind, int tid)
        EXCLUDES(mutex_);

    // Walks `list` in order and answers the tasks that are due, after applying their repeat
    // count: count 1 ends a task (its id goes to recTidList and it leaves the list), any
    // other count moves it on to its next due point (`advance`), n > 1 counting down.
    template <class Task, class IsDue, class Advance>
    std::vector<std::shared_ptr<Task>> TakeDueLocked(std::vector<std::shared_ptr<Task>>& list,
                                                     IsDue isDue, Advance advance)
        REQUIRES(mutex_) {
        std::vector<std::shared_ptr<Task>> due;
        std::vector<std::shared_ptr<Task>> keep;
        keep.reserve(list.size());
        for (auto& task : list) {
            if (isDue(*task)) {
                due.push_back(task);
                if (task->count == 1) {
                    recTidList.push_back(task->tid);
                    continue;
                }
                if (task->count > 1) --task->count;  // 0 and negative counts repeat for ever
                advance(*task);
            }
            keep.push_back(std::move(task));
        }
        list.swap(keep);
        return due;
    }

    // Guards the task tables and the ids; the clock and the main thread's id are fixed at
    // construction.
    mutable vorn::Mutex mutex_;
    std::unordered_set<int> tidList GUARDED_BY(mutex_);
    std::vector<int> recTidList GUARDED_BY(mutex_);

private:
    // An entry of the time tasks' due-time index; the table alone owns the task, so a
    // deleted task (and what its callback holds) goes at once.
    struct DueEntry {
        double due;
        std::weak_ptr<VornDTimeTask> task;
    };
    void CheckTimeTask();
    void IndexTimeTaskLocked(const std::shared_ptr<VornDTimeTask>& task) REQUIRES(mutex_);
    // Drops the index entries of tasks no longer in the table, once they are the greater part.
    void DropStaleDueLocked() REQUIRES(mutex_);
    // Adds a new time task to the table and the index.
    void PutTimeTaskLocked(std::shared_ptr<VornDTimeTask> task) REQUIRES(mutex_);
    bool RemoveTimeTaskLocked(int tid) REQUIRES(mutex_);
    void CheckFrameTask();
    void CheckCountdownTask();
    template <class Cb>
    int AddCountdown(Cb callback, int totalTime, bool runMainThread, const char* logText);
    template <class Cb>
    bool ReplaceCountdown(int tid, Cb callback, int totalTime, bool runMainThread);

    static std::atomic<bool> s_deepDebug;

    const std::thread::id _mainTreadId;
    std::shared_ptr<engine::Clock> clock_;
    double originUtcMs_ = 0;      // UTC wall time when the timer was made
    double originMonotonic_ = 0;  // the clock's monotonic reading then, in seconds

    TaskLog taskLog GUARDED_BY(mutex_);
    SwapDictionary<int, std::shared_ptr<VornDTimeTask>> _taskTime GUARDED_BY(mutex_);
    // The due-time index: a min-heap on due time in which each task of _taskTime has one
    // entry, except while its tick runs it, so a tick takes the due tasks off the top without
    // touching the others. A deleted or replaced task's entry stays until it comes up (and is
    // passed over) or the stale entries are dropped.
    std::vector<DueEntry> timeTaskDue_ GUARDED_BY(mutex_);
    int frameCounter_ GUARDED_BY(mutex_) = 0;
    std::vector<std::shared_ptr<VornDFrameTask>> taskFrameList GUARDED_BY(mutex_);
    std::vector<std::shared_ptr<VornDFrameTask>> tmpFrameList GUARDED_BY(mutex_);
    std::map<int, std::shared_ptr<VornDCountdownTask>> _taskCountdown GUARDED_BY(mutex_);
    std::map<int, std::shared_ptr<VornDCountdownTask>> _tmpTaskCountdown GUARDED_BY(mutex_);
    int tid GUARDED_BY(mutex_) = 0;
};

}  // namespace vorn::runtime

/*
 * Runs three kinds of tasks from one tick: time tasks due on a millisecond clock, frame tasks due
 * on a tick count, and countdowns stepped once a second. Adding a task reserves an id in tidList
 * and stores a record under mutex_, and LifecycleUpdate later picks out what is due. Callbacks are
 * called, or handed on through Dispatch, with the lock released. Time tasks have a heap of due
 * times beside their table, while new frame tasks and countdowns are staged until the next tick
 * takes them in.
 */
#include "runtime/timer/VornDTimer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::runtime {

using engine::Debug;

std::atomic<bool> VornDTimer::s_deepDebug{false};

namespace {
std::shared_ptr<engine::Clock> DefaultClock() {
    if (auto* e = engine::Engine::Current()) return e->sharedClock();
    static auto real = std::make_shared<engine::RealClock>();
    return real;
}

// A due time as the index orders it: a due time that is not a number is never reached, like
// +infinity (and must not break the index's order).
double DueKey(double destTime) {
    return std::isnan(destTime) ? std::numeric_limits<double>::infinity() : destTime;
}

std::string Pad2(int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// The order of the due-time heap: the entry due first on top.
constexpr auto kLaterDue = [](const auto& a, const auto& b) { return a.due > b.due; };
}  // namespace

VornDTimer::VornDTimer(std::thread::id mainTreadId, std::shared_ptr<engine::Clock> clock)
    : _mainTreadId(mainTreadId), clock_(clock ? std::move(clock) : DefaultClock()) {
    originUtcMs_ = static_cast<double>(clock_->UtcNowMs());
    originMonotonic_ = clock_->Now();
}

// Wall time is read once, in the constructor. From then on this advances with clock_->Now(), so a
// later jump of the wall clock moves no due time. With an origin of 1000000 ms and Now gone from
// 2.0 to 3.5 seconds, the answer is 1001500.
double VornDTimer::GetUTCMilliseconds() const {
    return originUtcMs_ + (clock_->Now() - originMonotonic_) * 1000.0;
}

int VornDTimer::frameCounter() const {
    vorn::MutexLock lock(mutex_);
    return frameCounter_;
}

// The search for the next id starts after last: 100 makes the next task 101, unless that id is in
// use.
void VornDTimer::SetLastTid(int last) {
    vorn::MutexLock lock(mutex_);
    tid = last;
}

void VornDTimer::SetLog(TaskLog log) {
    vorn::MutexLock lock(mutex_);
    taskLog = std::move(log);
}

void VornDTimer::Log(const std::string& text) {
    // Copied under the lock and called outside it, so a log function may itself call the timer.
    TaskLog log;
    {
        vorn::MutexLock lock(mutex_);
        log = taskLog;
    }
    if (log) log(text);
}

// Hours are not wrapped into days: 3725 gives 01:02:05 and 360000 gives 100:00:00.
std::string VornDTimer::GetDateTime(int64_t s) {
    return Pad2(s / 3600) + ":" + Pad2((s / 60) % 60) + ":" + Pad2(s % 60);
}

std::string VornDTimer::LocalDateTimeText(int64_t utcMs) {
    std::time_t t = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// --- ids -----------------------------------------------------------------------------------

int VornDTimer::GetTidLocked() {
    // Goes on from the last id given, from kMaxTid back to 0, and steps over ids still in tidList:
    // after 7, with 8 in use, the answer is 9. The id is not reserved here, so the caller must
    // insert it under the same lock. The loop ends only if some id is free.
    do {
        tid = tid == kMaxTid ? 0 : tid + 1;
    } while (tidList.count(tid));
    return tid;
}

void VornDTimer::RecycleTid() {
    vorn::MutexLock lock(mutex_);
    if (recTidList.empty()) return;
    for (int id : recTidList) tidList.erase(id);
    recTidList.clear();
}

double VornDTimer::ConvertDelay(float delayTime, VornDTimeUnit unit) {
    // Single precision, as callers' delays always were.
    float d = delayTime;
    switch (unit) {
        case VornDTimeUnit::Second:
            d = d * 1000.0f;
            break;
        case VornDTimeUnit::Minute:
            d = d * 1000.0f * 60.0f;
            break;
        case VornDTimeUnit::Hour:
            d = d * 1000.0f * 60.0f * 60.0f;
            break;
        case VornDTimeUnit::Day:
            d = d * 1000.0f * 60.0f * 60.0f * 24.0f;
            break;
        default:
            break;
    }
    return static_cast<double>(d);
}

// --- time tasks ----------------------------------------------------------------------------

int VornDTimer::AddTimeTask(std::function<void()> callback, float delayTime, VornDTimeUnit unit,
                            int count, bool runMainThread) {
    double delay = ConvertDelay(delayTime, unit);
    int id;
    {
        vorn::MutexLock lock(mutex_);
        id = GetTidLocked();
        tidList.insert(id);
        auto task = std::make_shared<VornDTimeTask>(id, GetUTCMilliseconds() + delay, delay, count,
                                                    std::move(callback));
        task->RunMainThread = runMainThread;
        PutTimeTaskLocked(std::move(task));
    }
    // Log takes mutex_ itself, hence the call after the block. By then a tick on another thread
    // may already have run the task.
    Log("AddTimeTask,Tid = " + std::to_string(id));
    return id;
}

bool VornDTimer::DeleteTimeTask(int id) {
    vorn::MutexLock lock(mutex_);
    return RemoveTimeTaskLocked(id);
}

void VornDTimer::IndexTimeTaskLocked(const std::shared_ptr<VornDTimeTask>& task) {
    // The entry holds a weak reference and a copy of the due time. Removing a task leaves its
    // entry in the heap, to be discarded when it is popped or swept, so a removal needs no search
    // through the heap.
    timeTaskDue_.push_back({DueKey(task->destTime), task});
    std::push_heap(timeTaskDue_.begin(), timeTaskDue_.end(), kLaterDue);
}

void VornDTimer::DropStaleDueLocked() {
    // Each task of the table has at most one entry, so past twice the table's size most
    // entries are stale; dropping them then costs a constant per removal.
    if (timeTaskDue_.size() <= 2 * static_cast<size_t>(_taskTime.WorkingCount()) + 64) return;
    // With 10 tasks in the table, 84 entries are left alone and an 85th brings this sweep. Erasing
    // does not keep the heap order, so the heap is rebuilt afterwards.
    std::erase_if(timeTaskDue_, [](const DueEntry& e) {
        auto task = e.task.lock();
        return !task || !task->inTable;
    });
    std::make_heap(timeTaskDue_.begin(), timeTaskDue_.end(), kLaterDue);
}

void VornDTimer::PutTimeTaskLocked(std::shared_ptr<VornDTimeTask> task) {
    const int id = task->tid;
    _taskTime.Add(id, task);  // throws on a duplicate id: nothing indexed
    task->inTable = true;
    IndexTimeTaskLocked(task);
}

// Clears the flag on the record itself, so a heap entry or a running tick that still refers to it
// can tell that it has left the table. The id stays in tidList, which lets ReplaceTimeTask put a
// new record under it.
bool VornDTimer::RemoveTimeTaskLocked(int id) {
    auto task = _taskTime.TryGetValue(id);
    if (!task) return false;
    (*task)->inTable = false;
    _taskTime.Remove(id);
    DropStaleDueLocked();
    return true;
}

bool VornDTimer::ReplaceTimeTask(int id, std::function<void()> callback, float delayTime,
                                 VornDTimeUnit unit, int count, bool runMainThread) {
    double delay = ConvertDelay(delayTime, unit);
    {
        vorn::MutexLock lock(mutex_);
        if (!RemoveTimeTaskLocked(id)) return false;
        // A tick that is running the old callback holds the old record, whose inTable is now
        // false, and so leaves this new one alone. The new delay counts from now.
        auto task = std::make_shared<VornDTimeTask>(id, GetUTCMilliseconds() + delay, delay, count,
                                                    std::move(callback));
        task->RunMainThread = runMainThread;
        PutTimeTaskLocked(std::move(task));
    }
    Debug::LogError("_taskTime.add:" + std::to_string(id));
    return true;
}

void VornDTimer::CheckTimeTask() {
    vorn::MutexLock lock(mutex_);
    const double now = GetUTCMilliseconds();
    std::vector<std::shared_ptr<VornDTimeTask>> due;
    // All due entries are taken out before the first callback runs, so a task that a callback
    // adds, even without a delay, waits for the next tick.
    while (!timeTaskDue_.empty() && timeTaskDue_.front().due <= now) {
        std::pop_heap(timeTaskDue_.begin(), timeTaskDue_.end(), kLaterDue);
        auto task = timeTaskDue_.back().task.lock();
        timeTaskDue_.pop_back();
        if (task && task->inTable) due.push_back(std::move(task));
    }
    // Due tasks run in the table's order, by id.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->tid < b->tid; });

    // The tasks stay in the table while their callbacks run, so a callback that deletes or
    // replaces its own task (or another due one) finds it; a task deleted or replaced by an
    // earlier callback of this tick is skipped. A due task is back in the index only once it
    // has run, so it runs at most once per tick.
    for (auto& task : due) {
        if (!task->inTable) continue;
        // The callback may add, delete or replace tasks, and each of these takes mutex_.
        lock.Unlock();
        if (task->callback) {
            // A task with RunMainThread is called right here, on whichever thread drives the tick.
            // What it throws is logged, so the remaining due tasks still run.
            if (task->RunMainThread) {
                try {
                    task->callback();
                } catch (...) {
                    Log(Debug::Describe(std::current_exception()));
                }
            } else {
                Dispatch(task->callback, false, "TimeTask", task->tid);
            }
        }
        lock.Lock();
        // The task was deleted or replaced while the lock was open. Going on could remove the new
        // record under this id or free an id that is still in use.
        if (!task->inTable) continue;
        // A count of 3 drops to 2 and then 1 after the first two runs, and the third run ends the
        // task. Its id stays reserved until RecycleTid.
        if (task->count == 1) {
            RemoveTimeTaskLocked(task->tid);
            recTidList.push_back(task->tid);
            continue;
        }
        if (task->count > 1) --task->count;  // 0 and negative counts repeat for ever
        // The next due time builds on the last one, not on now, so periods do not drift. A task
        // with a period of 100 ms, due at 1000 and ticked at 1250, runs once and gets 1100; it
        // then catches up by one run per tick.
        task->destTime += task->delayTime;
        IndexTimeTaskLocked(task);
    }
}

// --- frame tasks ---------------------------------------------------------------------------

int VornDTimer::AddFrameTask(std::function<void()> callback, int delayTime, int count,
                             bool runMainThread) {
    int id;
    {
        vorn::MutexLock lock(mutex_);
        id = GetTidLocked();
        tidList.insert(id);
        // Due on the tick that raises frameCounter_ to this value: added at 10 with a delay of 3,
        // it is taken at 13. A delay of 0 means the next tick, because the counter is raised
        // before the check.
        auto task = std::make_shared<VornDFrameTask>(id, frameCounter_ + delayTime, delayTime,
                                                     count, std::move(callback));
        task->RunMainThread = runMainThread;
        tmpFrameList.push_back(std::move(task));
    }
    Log("AddFrameTask,Tid = " + std::to_string(id));
    return id;
}

bool VornDTimer::DeleteFrameTask(int id) {
    vorn::MutexLock lock(mutex_);
    for (auto* list : {&taskFrameList, &tmpFrameList}) {
        auto it = std::find_if(list->begin(), list->end(), [id](auto& t) { return t->tid == id; });
        if (it == list->end()) continue;
        list->erase(it);
        tidList.erase(id);
        return true;
    }
    return false;
}

bool VornDTimer::ReplaceFrameTask(int id, std::function<void()> callback, int delayTime, int count,
                                  bool runMainThread) {
    vorn::MutexLock lock(mutex_);
    for (auto* list : {&taskFrameList, &tmpFrameList}) {
        auto it = std::find_if(list->begin(), list->end(), [id](auto& t) { return t->tid == id; });
        if (it == list->end()) continue;
        // The new record takes the old one's place in its list and keeps the id; its delay counts
        // from the current tick.
        auto task = std::make_shared<VornDFrameTask>(id, frameCounter_ + delayTime, delayTime,
                                                     count, std::move(callback));
        task->RunMainThread = runMainThread;
        *it = std::move(task);
        return true;
    }
    return false;
}

void VornDTimer::CheckFrameTask() {
    std::vector<std::shared_ptr<VornDFrameTask>> due;
    {
        vorn::MutexLock lock(mutex_);
        for (auto& t : tmpFrameList) taskFrameList.push_back(std::move(t));
        tmpFrameList.clear();
        const int frame = ++frameCounter_;
        // The test is <= so that a due tick already passed, as with a delay of 0, still counts.
        // The step adds the period to the old due tick: 13 with a delay of 3 becomes 16.
        due = TakeDueLocked(
            taskFrameList, [frame](const VornDFrameTask& t) { return t.destFrame <= frame; },
            [](VornDFrameTask& t) { t.destFrame += t.delay; });
    }
    // Frame callbacks are only handed on (queued), never run here, so ending a task before
    // its callback runs changes nothing a callback could see.
    for (auto& task : due) Dispatch(task->callback, task->RunMainThread, "FrameTask", task->tid);
}

// --- countdown tasks -----------------------------------------------------------------------

template <class Cb>
int VornDTimer::AddCountdown(Cb callback, int totalTime, bool runMainThread, const char* logText) {
    int id;
    {
        vorn::MutexLock lock(mutex_);
        id = GetTidLocked();
        tidList.insert(id);
        // The total comes in seconds and is widened before the multiplication: 3000000 seconds are
        // 3000000000 ms, more than a 32-bit int holds.
        auto task = std::make_shared<VornDCountdownTask>(id, static_cast<int64_t>(totalTime) * 1000,
                                                         std::move(callback));
        task->destTime = GetUTCMilliseconds() + 1000.0;
        task->RunMainThread = runMainThread;
        _tmpTaskCountdown[id] = std::move(task);
    }
    Log(logText + std::to_string(id));
    return id;
}

int VornDTimer::AddCountdownTask(std::function<void(int)> callback, int totalTime,
                                 bool runMainThread) {
    return AddCountdown(std::move(callback), totalTime, runMainThread,
                        "AddCountdownTask(Action<int> callback,Tid = ");
}

int VornDTimer::AddCountdownTask(std::function<void(std::string)> callback, int totalTime,
                                 bool runMainThread) {
    return AddCountdown(std::move(callback), totalTime, runMainThread,
                        "AddCountdownTask(Action<string> callback ,Tid = ");
}

int VornDTimer::AddCountdownTask(std::function<void(int, std::string)> callback, int totalTime,
                                 bool runMainThread) {
    return AddCountdown(std::move(callback), totalTime, runMainThread,
                        "AddCountdownTask(Action<int, string> callback,Tid = ");
}

bool VornDTimer::DeleteCountdownTask(int id) {
    vorn::MutexLock lock(mutex_);
    return _taskCountdown.erase(id) > 0 || _tmpTaskCountdown.erase(id) > 0;
}

template <class Cb>
bool VornDTimer::ReplaceCountdown(int id, Cb callback, int totalTime, bool runMainThread) {
    vorn::MutexLock lock(mutex_);
    if (_taskCountdown.erase(id) == 0) return false;
    auto task = std::make_shared<VornDCountdownTask>(id, static_cast<int64_t>(totalTime) * 1000,
                                                     std::move(callback));
    // Staged like a new countdown: the next tick takes it in with its full total, and the first
    // step is a second away.
    task->destTime = GetUTCMilliseconds() + 1000.0;
    task->RunMainThread = runMainThread;
    _tmpTaskCountdown[id] = std::move(task);
    return true;
}

bool VornDTimer::ReplaceCountdownTask(int id, std::function<void(int)> callback, int totalTime,
                                      bool runMainThread) {
    return ReplaceCountdown(id, std::move(callback), totalTime, runMainThread);
}

bool VornDTimer::ReplaceCountdownTask(int id, std::function<void(std::string)> callback,
                                      int totalTime, bool runMainThread) {
    return ReplaceCountdown(id, std::move(callback), totalTime, runMainThread);
}

bool VornDTimer::ReplaceCountdownTask(int id, std::function<void(int, std::string)> callback,
                                      int totalTime, bool runMainThread) {
    return ReplaceCountdown(id, std::move(callback), totalTime, runMainThread);
}

void VornDTimer::CheckCountdownTask() {
    std::vector<std::shared_ptr<VornDCountdownTask>> ended;
    {
        vorn::MutexLock lock(mutex_);
        for (auto& [id, task] : _tmpTaskCountdown) _taskCountdown[id] = std::move(task);
        _tmpTaskCountdown.clear();
        if (_taskCountdown.empty()) return;
        double now = GetUTCMilliseconds();
        for (auto it = _taskCountdown.begin(); it != _taskCountdown.end();) {
            auto& task = it->second;
            // A tick takes at most one step per countdown, so a late one catches up over several
            // ticks. A total of 3 seconds falls to 2000, 1000 and 0 at seconds 1, 2 and 3; the
            // check at second 4 finds nothing left and ends it.
            if (now < task->destTime) {
                ++it;
            } else if (task->totalTime > 0) {
                task->totalTime -= 1000;
                task->destTime += task->delayTime;
                ++it;
            } else {
                // task refers into the map, so the record and its id are copied out before the
                // erase.
                ended.push_back(task);
                recTidList.push_back(task->tid);
                it = _taskCountdown.erase(it);
            }
        }
    }
    for (auto& task : ended) {
        int seconds = static_cast<int>(task->totalTime / 1000);
        std::string text = GetDateTime(seconds);
        // Callbacks are called once, at the end, so seconds is 0 for a countdown that began above
        // zero. The lambda shares ownership of the record, which has already left the map. Each
        // constructor fills one of the three callbacks, and the tests skip the empty ones.
        Dispatch(
            [task, seconds, text] {
                if (task->intCallback) task->intCallback(seconds);
                if (task->strCallback) task->strCallback(text);
                if (task->secondAndTimeCallback) task->secondAndTimeCallback(seconds, text);
            },
            task->RunMainThread, "CountdownTask", task->tid);
    }
}

// --- the tick ------------------------------------------------------------------------------

void VornDTimer::Dispatch(std::function<void()> action, bool runMainThread, const char* kind,
                          int id) {
    if (!action) return;
    // Compared as text, since kind is a plain character pointer. It decides the wording of the
    // thread warning and where a failure is reported.
    bool countdown = std::string_view(kind) == "CountdownTask";
    try {
        if (runMainThread) {
            if (DeepDebug() && std::this_thread::get_id() != _mainTreadId) {
                int64_t utc = clock_->UtcNowMs();
                Debug::LogWarning(
                    std::string(countdown ? "now CountdownTask run  not right thread $"
                                          : "now FrameTask run RunMainThread not right thread $") +
                    LocalDateTimeText(utc) + "." + std::to_string(utc % 1000));
            }
            VornDTimerGlobalMrg::QueueOnMainThread(std::move(action), 0.0f);
        } else {
            VornDTimerGlobalMrg::RunAsync(std::move(action), std::string("VornDTimer.") + kind +
                                                                 " tid " + std::to_string(id));
        }
    } catch (...) {
        // Catches what handing over the action throws, so one failure does not stop the tick. Log
        // takes mutex_, so Dispatch must be called with the lock released.
        auto text = Debug::Describe(std::current_exception());
        if (countdown)
            Debug::LogWarning("CheckCountdownTask error: " + text);
        else
            Log(text);
    }
}

// Recycling comes last: the id of a time task that ended in this tick stays reserved during the
// later checks, so a task added meanwhile cannot receive it.
void VornDTimer::LifecycleUpdate() {
    CheckTimeTask();
    CheckFrameTask();
    CheckCountdownTask();
    RecycleTid();
}

}  // namespace vorn::runtime

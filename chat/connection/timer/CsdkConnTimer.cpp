/*
 * Keeps the countdown tasks in a table and passes the finished ones to the job runner. Add files a
 * record under a fresh id; LifecycleUpdate, once LifecycleStart has set inRun, counts the due
 * records down and moves a finished one from tasks to handed; the queued job then takes it out in
 * RunHanded and calls the callback. An id sits in tidList from Add until the task is deleted or
 * its job picks it up, which keeps it from being given out twice. The jobs share ownership of the
 * state.
 */
#include "chat/connection/timer/CsdkConnTimer.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

using TaskPtr = std::unique_ptr<CsdkConnTimeTask>;

// Records kept for reuse; more are freed.
constexpr size_t kPoolSize = 64;

}  // namespace

// Shared with the jobs handed to the runner, which may run after the timer is gone.
struct CsdkConnTimer::State : std::enable_shared_from_this<State> {
    // The origins read the member clock, so clock must stay declared before them: members are set
    // in declaration order.
    State(std::shared_ptr<const engine::Clock> c, JobRunner r)
        : clock(std::move(c)),
          runner(std::move(r)),
          originUtcMs(static_cast<double>(clock->UtcNowMs())),
          originMonotonic(clock->Now()) {}

    double Now() const { return originUtcMs + (clock->Now() - originMonotonic) * 1000.0; }

    int32_t NextTid() REQUIRES(mutex) {
        do {
            tid = tid == kMaxTid ? 0 : tid + 1;
        } while (tidList.count(tid) != 0);
        return tid;
    }

    TaskPtr Take() REQUIRES(mutex) {
        if (pool.empty()) return std::make_unique<CsdkConnTimeTask>();
        TaskPtr task = std::move(pool.back());
        pool.pop_back();
        return task;
    }

    void Release(TaskPtr task) REQUIRES(mutex) {
        task->Clear();
        if (pool.size() < kPoolSize) pool.push_back(std::move(task));
    }

    template <class Callback>
    int32_t Add(Callback callback, int32_t seconds) {
        MutexLock lock(mutex);
        const int32_t id = NextTid();
        tidList.insert(id);
        TaskPtr task = Take();
        // The milliseconds are a 32-bit product, so seconds may be at most 2147483.
        task->Set(id, seconds * 1000, std::move(callback));
        task->destTime = Now() + CsdkConnTimeTask::kDelayTime;
        tasks.emplace(id, std::move(task));
        return id;
    }

    // The job of a task whose count ran out: its callback, unless it was deleted meanwhile.
    void RunHanded(int32_t id) {
        // The entry and its id are removed under the lock, but the callback runs after the lock is
        // released, so it may add or delete tasks itself.
        TaskPtr task;
        {
            MutexLock lock(mutex);
            auto it = handed.find(id);
            if (it == handed.end()) return;
            task = std::move(it->second.task);
            const bool cancelled = it->second.cancelled;
            handed.erase(it);
            tidList.erase(id);
            if (cancelled) {
                Release(std::move(task));
                return;
            }
        }
        // Returns the record to the pool in a destructor, so that also happens when the callback
        // throws.
        struct BackToPool {
            State& state;
            TaskPtr& task;
            ~BackToPool() {
                MutexLock lock(state.mutex);
                state.Release(std::move(task));
            }
        } backToPool{*this, task};
        task->Inv();
    }

    struct Handed {
        TaskPtr task;
        bool cancelled = false;
    };

    const std::shared_ptr<const engine::Clock> clock;
    const JobRunner runner;
    const double originUtcMs;
    const double originMonotonic;
    std::atomic<bool> inRun{false};

    mutable Mutex mutex;
    int32_t tid GUARDED_BY(mutex) = 0;
    std::set<int32_t> tidList GUARDED_BY(mutex);
    std::map<int32_t, TaskPtr> tasks GUARDED_BY(mutex);
    std::map<int32_t, Handed> handed GUARDED_BY(mutex);
    std::vector<TaskPtr> pool GUARDED_BY(mutex);
};

CsdkConnTimer::CsdkConnTimer(std::shared_ptr<const engine::Clock> clock, JobRunner runner)
    : state_(std::make_shared<State>(std::move(clock), std::move(runner))) {}

void CsdkConnTimer::LifecycleStart() {
    state_->inRun = true;
}

// Stops the stepping only: pending tasks stay in the table, and jobs already handed over still
// run.
void CsdkConnTimer::LifecycleDestroy() {
    state_->inRun = false;
}

bool CsdkConnTimer::InRun() const {
    return state_->inRun.load();
}

void CsdkConnTimer::LifecycleUpdate() {
    VORN_MAIN_THREAD_ONLY("CsdkConnTimer::LifecycleUpdate");
    if (!state_->inRun.load()) return;
    std::vector<int32_t> due;
    {
        MutexLock lock(state_->mutex);
        for (auto it = state_->tasks.begin(); it != state_->tasks.end();) {
            CsdkConnTimeTask& task = *it->second;
            if (state_->Now() < task.destTime) {
                ++it;
                continue;
            }
            // A task of 2 seconds starts with 2000 ms: the steps at 1 s and 2 s bring it to 0, and
            // the step at 3 s falls through to the handover. Moving destTime on by a fixed second,
            // not from now, keeps late steps from adding drift.
            if (task.totalTime > 0) {
                task.totalTime -= 1000;
                task.destTime += CsdkConnTimeTask::kDelayTime;
                ++it;
                continue;
            }
            due.push_back(it->first);
            state_->handed.emplace(it->first, State::Handed{std::move(it->second)});
            it = state_->tasks.erase(it);
        }
    }
    // The runner is called with the lock released, because a runner that ran the job at once would
    // enter RunHanded, which takes the same lock.
    for (int32_t id : due) {
        try {
            state_->runner([state = state_, id] { state->RunHanded(id); });
        } catch (...) {
            engine::Debug::LogWarning("CheckCountdownTask error: " +
                                      engine::Debug::Describe(std::current_exception()));
            // After a throw no job can be relied on to remove the entry, so it and its id are
            // given up here; otherwise the id could stay in use for good.
            MutexLock lock(state_->mutex);
            state_->handed.erase(id);
            state_->tidList.erase(id);
        }
    }
}

int32_t CsdkConnTimer::AddCountdownTask(CsdkConnTimeTask::TaskIntCallback callback,
                                        int32_t seconds) {
    return state_->Add(std::move(callback), seconds);
}

int32_t CsdkConnTimer::AddCountdownTask(CsdkConnTimeTask::IntCallback callback, int32_t seconds) {
    return state_->Add(std::move(callback), seconds);
}

bool CsdkConnTimer::ReplaceCountdownTask(int32_t tid, CsdkConnTimeTask::IntCallback callback,
                                         int32_t seconds) {
    MutexLock lock(state_->mutex);
    auto it = state_->tasks.find(tid);
    if (it == state_->tasks.end()) return false;
    it->second->Set(tid, seconds * 1000, std::move(callback));
    it->second->destTime = state_->Now() + CsdkConnTimeTask::kDelayTime;
    return true;
}

bool CsdkConnTimer::DeleteCountdownTask(int32_t tid) {
    MutexLock lock(state_->mutex);
    if (auto it = state_->tasks.find(tid); it != state_->tasks.end()) {
        state_->Release(std::move(it->second));
        state_->tasks.erase(it);
        state_->tidList.erase(tid);
        return true;
    }
    // The queued job still looks its entry up, so the entry is marked, not erased; RunHanded then
    // frees it without calling back. A second delete returns false.
    if (auto it = state_->handed.find(tid); it != state_->handed.end() && !it->second.cancelled) {
        it->second.cancelled = true;
        return true;
    }
    return false;
}

double CsdkConnTimer::GetUTCMilliseconds() const {
    return state_->Now();
}

size_t CsdkConnTimer::TidCount() const {
    MutexLock lock(state_->mutex);
    return state_->tidList.size();
}

size_t CsdkConnTimer::TaskCount() const {
    MutexLock lock(state_->mutex);
    return state_->tasks.size();
}

void CsdkConnTimer::SetLastTid(int32_t tid) {
    MutexLock lock(state_->mutex);
    state_->tid = tid;
}

}  // namespace vorn::chat

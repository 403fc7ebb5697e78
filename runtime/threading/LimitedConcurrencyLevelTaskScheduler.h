#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// A unit of work for the scheduler: runs at most once; its failure is kept, not thrown.
class SchedulerTask {
public:
    explicit SchedulerTask(std::function<void()> fn) : fn_(std::move(fn)) {}

    bool IsCompleted() const;
    // The failure of the work, once it has run.
    std::exception_ptr Exception() const;
    // Blocks until the work has run. Not on a thread the work itself needs.
    void Wait() const;

private:
    friend class LimitedConcurrencyLevelTaskScheduler;
    // False when it already ran or is running.
    bool TryExecute();
    // Ends a task that will never run with the failure; false when it already ran or runs.
    bool TryFail(std::exception_ptr failure);

    void Finish(std::exception_ptr failure);

    std::function<void()> fn_;
    std::atomic<bool> started_{false};
    mutable vorn::Mutex mutex_;
    mutable vorn::CondVar doneCv_;
    bool done_ GUARDED_BY(mutex_) = false;
    std::exception_ptr failure_ GUARDED_BY(mutex_);
};

using SchedulerTaskPtr = std::shared_ptr<SchedulerTask>;

// Runs queued tasks on pool threads with never more than a fixed number of drain loops queued
// or running at once, in queue order within each loop. When the pool refuses a drain loop and
// no other loop is left to take the queue, the queued tasks fail (their Exception says so,
// Wait returns) and the refusal is written to the console.
class LimitedConcurrencyLevelTaskScheduler {
public:
    // Throws std::out_of_range("maxDegreeOfParallelism") for a value below 1.
    explicit LimitedConcurrencyLevelTaskScheduler(int maxDegreeOfParallelism);
    ~LimitedConcurrencyLevelTaskScheduler();
    LimitedConcurrencyLevelTaskScheduler(const LimitedConcurrencyLevelTaskScheduler&) = delete;
    LimitedConcurrencyLevelTaskScheduler& operator=(const LimitedConcurrencyLevelTaskScheduler&) =
        delete;

    void QueueTask(SchedulerTaskPtr task);
    // Makes a task of the work and queues it.
    SchedulerTaskPtr StartNew(std::function<void()> work);
    // Only on a thread that is running one of this scheduler's drain loops.
    bool TryExecuteTaskInline(const SchedulerTaskPtr& task, bool taskWasPreviouslyQueued);
    bool TryDequeue(const SchedulerTaskPtr& task);
    int MaximumConcurrencyLevel() const { return _maxDegreeOfParallelism; }
    // A copy of the queued tasks; nothing when the list is busy at this moment.
    std::optional<std::vector<SchedulerTaskPtr>> GetScheduledTasks() const;

    // Drain loops queued or running now (for tests and diagnostics).
    int DelegatesQueuedOrRunning() const;

private:
    // Shared with the drain loops so that they stay valid if the scheduler goes first.
    struct State {
        mutable vorn::Mutex lock;
        std::list<SchedulerTaskPtr> _tasks GUARDED_BY(lock);
        int _delegatesQueuedOrRunning GUARDED_BY(lock) = 0;
    };
    static void NotifyThreadPoolOfPendingWork(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    const int _maxDegreeOfParallelism;
};

}  // namespace vorn::runtime

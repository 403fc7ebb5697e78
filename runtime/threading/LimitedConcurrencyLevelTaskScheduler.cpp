/*
 * Runs queued tasks on the shared thread pool with a bounded number of drain loops. QueueTask
 * appends a task and starts a loop if a slot is free; each loop takes tasks from the front until
 * the list is empty, then gives its slot back. The list and the slot count live in a shared State
 * under one lock, and each loop holds a reference to it, so it can outlast the scheduler. A task's
 * started_ flag settles which caller runs or fails it.
 */
#include "runtime/threading/LimitedConcurrencyLevelTaskScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/ThreadPool.h"

namespace vorn::runtime {
namespace {
// The scheduler whose drain loop the current thread is running, if any.
thread_local const void* t_currentThreadIsProcessingItems = nullptr;
}  // namespace

bool SchedulerTask::IsCompleted() const {
    MutexLock lock(mutex_);
    return done_;
}

// Null while the task is unfinished as well as after a success, so check IsCompleted to tell them
// apart.
std::exception_ptr SchedulerTask::Exception() const {
    MutexLock lock(mutex_);
    return failure_;
}

// A task that waits on itself never returns, because done_ is set only after its function ends.
void SchedulerTask::Wait() const {
    MutexLock lock(mutex_);
    doneCv_.Wait(mutex_, [this] {
        mutex_.AssertHeld();
        return done_;
    });
}

bool SchedulerTask::TryExecute() {
    // The exchange lets one caller through, whether it comes to run the task or to fail it. The
    // result tells whether this call ran the function, even if that threw.
    if (started_.exchange(true)) return false;
    std::exception_ptr failure;
    try {
        if (fn_) fn_();
    } catch (...) {
        failure = std::current_exception();
    }
    Finish(std::move(failure));
    return true;
}

bool SchedulerTask::TryFail(std::exception_ptr failure) {
    if (started_.exchange(true)) return false;
    Finish(std::move(failure));
    return true;
}

void SchedulerTask::Finish(std::exception_ptr failure) {
    {
        MutexLock lock(mutex_);
        // Both fields change under one lock, so whoever sees done_ also sees the failure.
        done_ = true;
        failure_ = std::move(failure);
    }
    doneCv_.NotifyAll();
}

LimitedConcurrencyLevelTaskScheduler::LimitedConcurrencyLevelTaskScheduler(
    int maxDegreeOfParallelism)
    : state_(std::make_shared<State>()), _maxDegreeOfParallelism(maxDegreeOfParallelism) {
    // With a limit of 0 no loop would ever start and queued tasks would stay in the list.
    if (maxDegreeOfParallelism < 1) throw std::out_of_range("maxDegreeOfParallelism");
}

// Neither waits for queued tasks nor drops them: running loops own the state and empty the list.
LimitedConcurrencyLevelTaskScheduler::~LimitedConcurrencyLevelTaskScheduler() = default;

void LimitedConcurrencyLevelTaskScheduler::QueueTask(SchedulerTaskPtr task) {
    if (!task) return;
    bool start = false;
    {
        MutexLock lock(state_->lock);
        state_->_tasks.push_back(std::move(task));
        // The append and this count share the lock with the loop's empty check. So a loop either
        // sees the new task or has already given its slot back, and no task is left without a
        // loop.
        if (state_->_delegatesQueuedOrRunning < _maxDegreeOfParallelism) {
            ++state_->_delegatesQueuedOrRunning;
            start = true;
        }
    }
    if (start) NotifyThreadPoolOfPendingWork(state_);
}

SchedulerTaskPtr LimitedConcurrencyLevelTaskScheduler::StartNew(std::function<void()> work) {
    auto task = std::make_shared<SchedulerTask>(std::move(work));
    QueueTask(task);
    return task;
}

void LimitedConcurrencyLevelTaskScheduler::NotifyThreadPoolOfPendingWork(
    std::shared_ptr<State> state) {
    bool queued = engine::ThreadPool::Shared().Enqueue([state] {
        // Marks the thread by the state's address, which TryExecuteTaskInline compares with its
        // own.
        t_currentThreadIsProcessingItems = state.get();
        for (;;) {
            SchedulerTaskPtr item;
            {
                MutexLock lock(state->lock);
                if (state->_tasks.empty()) {
                    --state->_delegatesQueuedOrRunning;
                    break;
                }
                item = std::move(state->_tasks.front());
                state->_tasks.pop_front();
            }
            // Runs outside the lock, so tasks can queue more work and other loops can go on. A
            // task already started elsewhere is passed over.
            item->TryExecute();  // keeps the task's own failure; the loop goes on
        }
        // Pool threads are reused; a mark left behind would allow inline runs outside a loop.
        t_currentThreadIsProcessingItems = nullptr;
    });
    if (queued) return;
    // The pool is shutting down: the slot goes back, and when no loop is left to take the
    // queue, its tasks would wait for ever: they fail instead.
    std::list<SchedulerTaskPtr> stranded;
    {
        MutexLock lock(state->lock);
        // With two other loops counted, 3 drops to 2 and the queue is left to them. Only the last
        // slot takes the tasks, and they are failed after the lock is released.
        if (--state->_delegatesQueuedOrRunning == 0) stranded.swap(state->_tasks);
    }
    if (stranded.empty()) return;
    auto failure = std::make_exception_ptr(std::runtime_error(
        "LimitedConcurrencyLevelTaskScheduler: the thread pool refused the work"));
    for (auto& task : stranded) task->TryFail(failure);
    engine::Debug::LogError(
        "LimitedConcurrencyLevelTaskScheduler: the thread pool refused the work; " +
        std::to_string(stranded.size()) + " queued tasks failed");
}

bool LimitedConcurrencyLevelTaskScheduler::TryExecuteTaskInline(const SchedulerTaskPtr& task,
                                                                bool taskWasPreviouslyQueued) {
    // Inline runs are allowed only on a thread already draining this scheduler, so they use its
    // slot and do not exceed the limit.
    if (!task || t_currentThreadIsProcessingItems != state_.get()) return false;
    // The result does not matter: if another loop has already taken the task, TryExecute decides
    // who runs it.
    if (taskWasPreviouslyQueued) TryDequeue(task);
    return task->TryExecute();
}

// Removes the task without completing it, so anyone in Wait stays blocked until it is run or
// failed by other means.
bool LimitedConcurrencyLevelTaskScheduler::TryDequeue(const SchedulerTaskPtr& task) {
    MutexLock lock(state_->lock);
    auto it = std::find(state_->_tasks.begin(), state_->_tasks.end(), task);
    if (it == state_->_tasks.end()) return false;
    state_->_tasks.erase(it);
    return true;
}

std::optional<std::vector<SchedulerTaskPtr>>
LimitedConcurrencyLevelTaskScheduler::GetScheduledTasks() const {
    // Never blocks: nothing means the lock was busy, unlike an empty list, which means no task was
    // queued.
    if (!state_->lock.try_lock()) return std::nullopt;
    std::vector<SchedulerTaskPtr> tasks(state_->_tasks.begin(), state_->_tasks.end());
    state_->lock.unlock();
    return tasks;
}

// Counts drain loops, including those the pool has not begun yet, not tasks.
int LimitedConcurrencyLevelTaskScheduler::DelegatesQueuedOrRunning() const {
    MutexLock lock(state_->lock);
    return state_->_delegatesQueuedOrRunning;
}

}  // namespace vorn::runtime

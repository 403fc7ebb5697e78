/*
 * Collects actions under two locks and runs them on whichever thread drains. Both drains take the
 * same path: BeginDrain claims the draining_ flag and swaps the plain queue into _currentActions,
 * RunCurrentActions works through that batch, and EndDrain gives the flag back. The two locks are
 * never held together, so there is no lock order to keep.
 */
#include "runtime/threading/MainThreadQueue.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

void RunGuarded(const std::function<void()>& action) {
    if (!action) return;
    try {
        action();
    } catch (...) {
        engine::Debug::LogException(std::current_exception());
    }
}

void MainThreadQueue::AppendPlain(std::function<void()> action) {
    // Outside DrainWithFollowUps joiningThread_ is the default id, which equals no running thread,
    // so the action goes to _actions.
    auto& queue = joiningThread_ == std::this_thread::get_id() ? _currentActions : _actions;
    queue.push_back({std::move(action)});
}

void MainThreadQueue::Queue(std::function<void()> action, float delay, double frameTime) {
    if (delay == 0.0f) {
        vorn::MutexLock lock(actionsMutex_);
        AppendPlain(std::move(action));
        return;
    }
    vorn::MutexLock lock(delayedMutex_);
    _delayed.push_back({frameTime + static_cast<double>(delay), std::move(action)});
}

bool MainThreadQueue::TryQueue(std::function<void()> action, size_t maxPending) {
    vorn::MutexLock lock(actionsMutex_);
    if (_actions.size() >= maxPending) return false;
    AppendPlain(std::move(action));
    return true;
}

bool MainThreadQueue::BeginDrain(bool ownQueueingJoins) {
    vorn::MutexLock lock(actionsMutex_);
    if (draining_) return false;
    draining_ = true;
    if (ownQueueingJoins) joiningThread_ = std::this_thread::get_id();
    // _currentActions is empty here, so the swap leaves _actions empty for the producers.
    _currentActions.swap(_actions);
    return true;
}

void MainThreadQueue::RunCurrentActions() {
    for (size_t i = 0;; ++i) {
        std::function<void()> action;
        {
            // The lock is taken per step: a follow-up may grow the vector and move its elements,
            // so the action is moved out before it runs.
            vorn::MutexLock lock(actionsMutex_);
            if (i == _currentActions.size()) {
                _currentActions.clear();
                return;
            }
            action = std::move(_currentActions[i].action);
        }
        RunGuarded(action);
    }
}

void MainThreadQueue::EndDrain() {
    vorn::MutexLock lock(actionsMutex_);
    draining_ = false;
    joiningThread_ = {};
}

void MainThreadQueue::DrainWithFollowUps() {
    if (!BeginDrain(true)) return;
    RunCurrentActions();
    EndDrain();
}

void MainThreadQueue::Drain(double frameTime) {
    if (!BeginDrain(false)) return;
    RunCurrentActions();
    {
        vorn::MutexLock lock(delayedMutex_);
        // Due items leave the queue before they run, so a failing one is never run again.
        std::vector<DelayedQueueItem> keep;
        for (auto& item : _delayed)
            (item.time <= frameTime ? _currentDelayed : keep).push_back(std::move(item));
        _delayed.swap(keep);
    }
    // draining_ is still set, so a Drain called by one of these actions returns at once and leaves
    // _currentDelayed unchanged under this loop.
    for (auto& item : _currentDelayed) RunGuarded(item.action);
    _currentDelayed.clear();
    EndDrain();
}

void MainThreadQueue::Clean() {
    // Dropped outside the locks: a dropped action's captures may queue again as they go.
    std::vector<NoDelayedQueueItem> actions;
    std::vector<DelayedQueueItem> delayed;
    {
        vorn::MutexLock lock(actionsMutex_);
        actions.swap(_actions);
    }
    vorn::MutexLock lock(delayedMutex_);
    delayed.swap(_delayed);
}

// The two counts are taken one after the other, and a batch being run is in neither.
size_t MainThreadQueue::PendingCount() const {
    size_t n;
    {
        vorn::MutexLock lock(actionsMutex_);
        n = _actions.size();
    }
    vorn::MutexLock lock(delayedMutex_);
    return n + _delayed.size();
}

}  // namespace vorn::runtime

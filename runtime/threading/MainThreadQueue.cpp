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

void MainThreadQueue::Queue(std::function<void()> action, float delay, double frameTime) {
    if (delay == 0.0f) {
        vorn::MutexLock lock(actionsMutex_);
        _actions.push_back(std::move(action));
        return;
    }
    vorn::MutexLock lock(delayedMutex_);
    _delayed.push_back({frameTime + static_cast<double>(delay), std::move(action)});
}

bool MainThreadQueue::RunPlainBatch() {
    std::vector<std::function<void()>> batch;
    {
        vorn::MutexLock lock(actionsMutex_);
        batch.swap(_actions);
    }
    for (auto& a : batch) RunGuarded(a);
    return !batch.empty();
}

void MainThreadQueue::DrainUntilEmpty() {
    while (RunPlainBatch()) {
    }
}

void MainThreadQueue::Drain(double frameTime) {
    RunPlainBatch();

    std::vector<DelayedQueueItem> due;
    {
        vorn::MutexLock lock(delayedMutex_);
        if (_delayed.empty()) return;
        // Due items leave the queue before they run, so a failing one is never run again.
        std::vector<DelayedQueueItem> keep;
        for (auto& item : _delayed)
            (item.time <= frameTime ? due : keep).push_back(std::move(item));
        _delayed.swap(keep);
    }
    for (auto& item : due) RunGuarded(item.action);
}

void MainThreadQueue::Clean() {
    {
        vorn::MutexLock lock(actionsMutex_);
        _actions.clear();
    }
    vorn::MutexLock lock(delayedMutex_);
    _delayed.clear();
}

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

#pragma once

#include <functional>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// An action with the engine frame time (seconds since start-up) at which it falls due.
struct DelayedQueueItem {
    double time = 0;
    std::function<void()> action;
};

// The per-frame hand-off queues of VSLoom, VornVActionLoom, the timer service and the timer
// demo panel: a plain queue and a delayed queue, each with its own lock, drained on the main
// thread.
// Any thread queues; the drain takes each batch out under the lock and runs it outside, so a
// queued action may queue again (it runs at the next drain) and a producer never waits for a
// batch. A failing action is logged and the rest of the batch still runs.
class MainThreadQueue {
public:
    // Delay 0 goes to the plain queue; any other delay (negative too) to the delayed queue,
    // due at frameTime + delay.
    void Queue(std::function<void()> action, float delay, double frameTime);
    // Runs the plain queue in order, then the delayed items due at frameTime, in queue order.
    void Drain(double frameTime);
    void Clean();
    size_t PendingCount() const;

private:
    mutable vorn::Mutex actionsMutex_;
    std::vector<std::function<void()>> _actions GUARDED_BY(actionsMutex_);
    mutable vorn::Mutex delayedMutex_;
    std::vector<DelayedQueueItem> _delayed GUARDED_BY(delayedMutex_);
};

// Runs one queued action; a failure goes to the console as an unhandled failure does.
void RunGuarded(const std::function<void()>& action);

}  // namespace vorn::runtime

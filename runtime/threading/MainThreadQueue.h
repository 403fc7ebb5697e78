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

// The one hand-off queue of the runtime (VSLoom, VornVActionLoom, the timer service, the
// timer demo panel, ThreadManager, VornInvokerMainThread): a plain queue and a delayed queue,
// each with its own lock, drained on the thread that is to run the actions (the main thread).
// Any thread queues; the drain takes each batch out under the lock and runs it outside, so a
// queued action may queue again and a producer never waits for a batch. A failing action is
// logged and the rest of the batch still runs.
class MainThreadQueue {
public:
    // Delay 0 goes to the plain queue; any other delay (negative too) to the delayed queue,
    // due at frameTime + delay.
    void Queue(std::function<void()> action, float delay, double frameTime);
    // To the plain queue.
    void Queue(std::function<void()> action) { Queue(std::move(action), 0.0f, 0.0); }
    // Runs the plain queue in order (what its actions queue runs at the next drain), then the
    // delayed items due at frameTime, in queue order.
    void Drain(double frameTime);
    // Runs the plain queue until it stays empty: what its actions (or other threads) queue
    // meanwhile runs in the same call. The delayed queue is left alone.
    void DrainUntilEmpty();
    void Clean();
    size_t PendingCount() const;

private:
    // Runs the plain queue's current batch; false when it was empty.
    bool RunPlainBatch();

    mutable vorn::Mutex actionsMutex_;
    std::vector<std::function<void()>> _actions GUARDED_BY(actionsMutex_);
    mutable vorn::Mutex delayedMutex_;
    std::vector<DelayedQueueItem> _delayed GUARDED_BY(delayedMutex_);
};

// Runs one queued action; a failure goes to the console as an unhandled failure does.
void RunGuarded(const std::function<void()>& action);

}  // namespace vorn::runtime

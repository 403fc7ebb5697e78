#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// An action queued without a delay (an argument it takes is bound into it).
struct NoDelayedQueueItem {
    std::function<void()> action;
};

// An action with the engine frame time (seconds since start-up) at which it falls due. A
// double: a 32-bit float of engine seconds no longer tells milliseconds apart after hours.
struct DelayedQueueItem {
    double time = 0;
    std::function<void()> action;
};

// The one hand-off queue of the runtime (VSLoom, VornVActionLoom, the timer service, the
// timer demo panel, ThreadManager, VornInvokerMainThread): a plain queue and a delayed queue,
// each with its own lock, drained on the thread that is to run the actions (the main thread).
// Any thread queues; a drain takes its batch out under the lock and runs it outside, so a
// queued action may queue again and a producer never waits for a batch. A failing action is
// logged and the rest of the batch still runs. One drain runs at a time: a drain begun while
// another runs (from one of its actions, or on another thread) does nothing.
class MainThreadQueue {
public:
    // Delay 0 goes to the plain queue; any other delay (negative too) to the delayed queue,
    // due at frameTime + delay.
    void Queue(std::function<void()> action, float delay, double frameTime);
    // To the plain queue.
    void Queue(std::function<void()> action) { Queue(std::move(action), 0.0f, 0.0); }
    // To the plain queue unless it already holds maxPending actions.
    [[nodiscard]] bool TryQueue(std::function<void()> action, size_t maxPending);
    // Runs the plain queue in order (what its actions queue runs at the next drain), then the
    // delayed items due at frameTime, in queue order.
    void Drain(double frameTime);
    // Runs the plain queue in order and, in the same call, the follow-ups its actions queue
    // (on this thread); what other threads queue meanwhile waits for the next drain, so a busy
    // producer cannot hold the frame. The delayed queue is left alone.
    void DrainWithFollowUps();
    void Clean();
    size_t PendingCount() const;

private:
    // To _actions, or to the batch in progress when the caller's queueing joins it.
    void AppendPlain(std::function<void()> action) REQUIRES(actionsMutex_);
    // False when a drain runs already; otherwise _actions becomes the batch _currentActions.
    bool BeginDrain(bool ownQueueingJoins);
    // Runs _currentActions in order, re-reading its length before each step.
    void RunCurrentActions();
    void EndDrain();

    mutable vorn::Mutex actionsMutex_;
    std::vector<NoDelayedQueueItem> _actions GUARDED_BY(actionsMutex_);
    // The plain batch of the drain in progress (empty between drains).
    std::vector<NoDelayedQueueItem> _currentActions GUARDED_BY(actionsMutex_);
    bool draining_ GUARDED_BY(actionsMutex_) = false;
    // The thread whose plain queueing joins _currentActions while DrainWithFollowUps runs on it.
    std::thread::id joiningThread_ GUARDED_BY(actionsMutex_);
    mutable vorn::Mutex delayedMutex_;
    std::vector<DelayedQueueItem> _delayed GUARDED_BY(delayedMutex_);
    // The due items of the drain in progress: only that drain touches it (one at a time).
    std::vector<DelayedQueueItem> _currentDelayed;
};

// Runs one queued action; a failure goes to the console as an unhandled failure does.
void RunGuarded(const std::function<void()>& action);

}  // namespace vorn::runtime

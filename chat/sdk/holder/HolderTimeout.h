#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
class Clock;
}

namespace vorn::chat {

// Runs one action on a thread of its own and waits for it a given time: the caller learns
// whether the action ended in time and without failing. The span is measured on the injected
// clock, so a ManualClock decides when the wait is over.
//
// Threads: DoWithTimeout blocks its caller; the action's thread outlives a call that timed out
// and keeps the shared state alive. Each call is one run: only the current run's end signals
// the waiter and sets the flag, so an older action that ends late changes nothing. The run
// state is guarded by its mutex; the flag is atomic.
class HolderTimeout {
public:
    using Action = std::function<void()>;

    // The clock the spans are measured on (a real clock when null).
    explicit HolderTimeout(std::shared_ptr<const engine::Clock> clock = nullptr);
    ~HolderTimeout();
    HolderTimeout(const HolderTimeout&) = delete;
    HolderTimeout& operator=(const HolderTimeout&) = delete;

    // The action; set it before DoWithTimeout.
    Action Do;

    // false when Do is missing (nothing runs). Otherwise starts Do and waits up to `seconds`:
    // false when it ended in time, true when it did not or when it failed (console warning
    // "HolderTimeout err: {0}"). After Dispose nothing runs and the answer is true.
    bool DoWithTimeout(double seconds);
    // The current run's flag: set when it starts, cleared when it ends well (also after its
    // wait timed out), set again when it fails.
    bool mBoTimeout() const { return timedOut_->load(); }
    // Closes the event: a waiting call ends (true) and later calls start nothing.
    void Dispose();

private:
    struct Run {
        Mutex mutex;
        CondVar changed;
        uint64_t current GUARDED_BY(mutex) = 0;
        // The manual-reset event: signalled when no run is awaited.
        bool signalled GUARDED_BY(mutex) = true;
        bool failed GUARDED_BY(mutex) = false;
        bool closed GUARDED_BY(mutex) = false;
    };

    const std::shared_ptr<const engine::Clock> clock_;
    const std::shared_ptr<Run> _timeoutObject = std::make_shared<Run>();
    const std::shared_ptr<std::atomic<bool>> timedOut_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vorn::chat

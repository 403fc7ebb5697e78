#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// A wait-until or repeat-while step ran past its time-out.
class VActionTimeoutError : public std::runtime_error {
public:
    VActionTimeoutError() : std::runtime_error("The operation has timed out.") {}
};

// A hand-off refused because the sequence was cancelled first.
class VActionCanceledError : public std::runtime_error {
public:
    VActionCanceledError() : std::runtime_error("A task was canceled.") {}
};

// A timed sequence of steps described by chained builder calls and run asynchronously:
//
//   VAction::Create()->Do(a).Delay(2).DelayFrame(3).Until(ready).Do(b).Execute(true);
//
// Plain actions run on the main thread or on pool threads through VornVActionLoom; waits
// (delays, frame delays, polls and time-outs) count unscaled milliseconds of the engine clock,
// checked at each of the loom's drains, so they never block a thread and a time scale of 0
// does not stop them.
// After a wait a run goes on on the main thread when it was started there, otherwise on a
// pool thread. Every live sequence sits in VActions until Dispose.
//
// Threads: the builders, Cancel and Reset may be called from any thread; the steps are
// guarded by one lock, the flags are atomic, and no user callback runs under the lock.
class VAction : public std::enable_shared_from_this<VAction> {
public:
    using Action = std::function<void()>;
    using Condition = std::function<bool()>;
    using Task = std::shared_future<std::shared_ptr<VAction>>;

    static std::shared_ptr<VAction> Create();
    ~VAction();
    VAction(const VAction&) = delete;
    VAction& operator=(const VAction&) = delete;

    // Every live sequence (a snapshot).
    static std::vector<std::shared_ptr<VAction>> VActions();

    // --- builders ---------------------------------------------------------------------------
    VAction& Do(Action action);
    VAction& Delay(float time);
    VAction& DelayFrame(int frame);
    VAction& Until(Condition condition, float frequency = 0.5f, float timeout = -1);
    VAction& RepeatWhen(Action action, Condition condition, float frequency = 0.5f,
                        float timeout = -1);
    VAction& RepeatUntil(Action action, Condition condition, float frequency = 0.5f,
                         float timeout = -1);
    VAction& Repeat(Action action, int counts, float duration = 0);
    VAction& Parallel();
    VAction& OnCancel(Action action);

    // --- running and control ----------------------------------------------------------------
    // A failure of the run is written to the console.
    VAction& Execute(bool onMainThread = false);
    // Completes with the sequence when the run ends, or with the run's failure.
    Task ExecuteAsync(bool onMainThread = false);
    // Calls `callback` after a successful end; a failure is written to the console.
    VAction& ExecuteAsyncParallel(Action callback = nullptr, bool onMainThread = false);
    VAction& Cancel();
    VAction& Reset(bool force = true);
    void Dispose();

    bool executing() const { return _executing.load(); }
    bool parallel() const { return _parallel.load(); }
    bool cancelled() const { return _cancel.load(); }
    int index() const;
    size_t StepCount() const;

private:
    struct CancellationSource {
        std::atomic<bool> cancelled{false};
    };
    // One step of the sequence, in the order the builders added them.
    struct Step {
        enum class Kind { Plain, Delay, DelayFrame, Wait, When };
        Kind kind = Kind::Plain;
        Action action;        // Plain: what runs (may be null); When: what repeats
        Condition condition;  // Wait: what is waited for; When: while what it repeats
        float seconds = 0;    // Delay
        int frames = 0;       // DelayFrame
        float frequency = 0;  // Wait, When: seconds between polls
        float timeout = 0;    // Wait, When: seconds before it fails (none at 0 or below)
    };
    struct Run;
    friend struct Run;

    VAction() = default;
    // Drops the steps and replaces the cancellation source; clears the flags.
    void ResetState() REQUIRES(mutex_);
    Task Launch(bool onMainThread, Action callback, bool logFailure);

    std::atomic<bool> _executing{false};
    std::atomic<bool> _parallel{false};
    std::atomic<bool> _cancel{false};

    mutable Mutex mutex_;
    int _index GUARDED_BY(mutex_) = 0;
    bool disposed_ GUARDED_BY(mutex_) = false;
    std::vector<Step> _steps GUARDED_BY(mutex_);
    Action _onCancel GUARDED_BY(mutex_);
    std::shared_ptr<CancellationSource> _cancellationTokenSource GUARDED_BY(mutex_);
};

}  // namespace vorn::runtime

/*
 * Runs chained step lists without holding a thread during waits. The builders append steps under
 * mutex_; Launch makes a Run, gives it the current cancellation source and calls Advance, which
 * works through the steps on the current thread until one has to wait. A wait goes through Hop,
 * AwaitDue and CheckDue back to Advance, and the queued lambda keeps the Run alive in between.
 * Succeed and Fail end a run and settle its promise. Reset swaps the cancellation source, which is
 * how older runs notice that they are stale. Where both locks are held, s_listMutex is taken
 * before mutex_.
 */
#include "runtime/action/VAction.h"

#include <algorithm>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/ThreadPool.h"
#include "runtime/threading/VornVActionLoom.h"

namespace vorn::runtime {
namespace {

Mutex s_listMutex;
std::vector<std::shared_ptr<VAction>>& List() REQUIRES(s_listMutex) {
    static std::vector<std::shared_ptr<VAction>> list;
    return list;
}

// An exception_ptr can only be read by rethrowing it, so e must not be null. Anything not derived
// from std::exception gets the fixed text.
std::string Describe(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

// One run of a sequence: a small state machine that advances through the steps and
// re-schedules itself through the loom for every wait.
struct VAction::Run : std::enable_shared_from_this<VAction::Run> {
    using Kind = Step::Kind;

    std::shared_ptr<VAction> self;
    std::shared_ptr<CancellationSource> token;
    bool onMainThread = false;    // where plain actions run
    bool continueOnMain = false;  // where the run goes on after a wait
    bool ownsExecuting = false;   // this run set _executing
    bool logFailure = true;
    Action callback;
    std::promise<std::shared_ptr<VAction>> promise;
    bool ended = false;

    // No lock guards the progress fields: a run has one continuation at a time, passed on from
    // queue to queue.
    size_t i = 0;
    bool polling = false;  // inside a wait-until or repeat-while step
    float t = 0;
    double dueAt = 0;  // end of the current wait, unscaled seconds of the engine clock

    // A run whose pending step was dropped (its loom went away) ends here: the flag is
    // cleared and the awaiter sees a broken promise instead of waiting forever.
    ~Run() {
        if (!ended) ClearExecuting();
    }

    void Advance();
    // Goes on (Advance) once ms milliseconds of the engine clock have passed, on the main
    // thread when the run started there, else on a pool thread.
    void Hop(int ms);
    void AwaitDue();
    void CheckDue();
    void Succeed();
    void Fail(std::exception_ptr failure);
    void ClearExecuting();
};

void VAction::Run::ClearExecuting() {
    // Parallel and refused runs did not set the flag, so they must not clear it for the run that
    // did.
    if (!ownsExecuting) return;
    MutexLock lock(self->mutex_);
    // A run left over from before a Reset must not clear the flag of a newer run.
    if (token == self->_cancellationTokenSource) self->_executing = false;
}

void VAction::Run::Succeed() {
    if (ended) return;
    ended = true;
    // Cleared before the callback, so the callback may launch the same sequence again. An
    // exception from the callback is logged and the run still counts as successful.
    ClearExecuting();
    if (callback) {
        try {
            callback();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
    promise.set_value(self);
}

// May take mutex_ through ClearExecuting and index(), so callers must not hold it. The completion
// callback is skipped; awaiters get the failure through the promise.
void VAction::Run::Fail(std::exception_ptr failure) {
    if (ended) return;
    ended = true;
    ClearExecuting();
    if (logFailure)
        engine::Debug::LogError("VAction [" + std::to_string(self->index()) +
                                "] failed: " + Describe(failure));
    promise.set_exception(failure);
}

namespace {
// Unscaled seconds of the engine clock: waits are milliseconds of real time, so a time scale
// of 0 (a paused game) does not stop them. Read from any thread.
double ClockNow() {
    auto* e = engine::Engine::Current();
    return e ? e->realTimeSinceStart() : 0.0;
}
}  // namespace

void VAction::Run::Hop(int ms) {
    dueAt = ClockNow() + static_cast<double>(ms) / 1000.0;
    AwaitDue();
}

void VAction::Run::AwaitDue() {
    auto me = shared_from_this();
    // Every drain looks at the clock; the first one at or past the due time goes on.
    if (!VornVActionLoom::QueueOnMainThread([me] { me->CheckDue(); }))
        Fail(std::make_exception_ptr(std::runtime_error("VornVActionLoom is not available")));
}

// Runs from a loom drain and queues itself again until the wait is over; 1500 ms asked for at
// clock 10.0 ends at 11.5.
void VAction::Run::CheckDue() {
    if (ClockNow() < dueAt) return AwaitDue();
    if (continueOnMain) return Advance();
    auto me = shared_from_this();
    if (!engine::ThreadPool::Shared().Enqueue([me] { me->Advance(); }))
        Fail(std::make_exception_ptr(std::runtime_error("the thread pool refused the sequence")));
}

void VAction::Run::Advance() {
    auto& v = *self;
    for (;;) {
        Step s;
        {
            MutexLock lock(v.mutex_);
            if (token != v._cancellationTokenSource) {
                // Reset replaced the tables under this run: it ends here.
                ended = true;
                promise.set_value(self);
                return;
            }
            // Skipped in mid-poll: a poll tests its condition once more before it honours a
            // cancel.
            if (!polling) {
                if (i >= v._steps.size() || v._cancel) break;
            }
            // Past the end only when Dispose dropped the steps under a poll: a null action.
            if (i < v._steps.size()) s = v._steps[i];
        }

        switch (s.kind) {
            case Kind::Delay: {
                ++i;
                // The cast truncates: 0.25 s gives 250 ms, while anything under 1 ms gives 0 and
                // goes on without a hop.
                int ms = static_cast<int>(s.seconds * 1000.0f);
                if (ms > 0) return Hop(ms);
                continue;
            }
            case Kind::DelayFrame: {
                ++i;
                int fps = 0;
                if (auto* e = engine::Engine::Current()) fps = e->frameRateCap();
                // The integer division comes first: 3 frames at a cap of 60 wait 3 * 16 = 48 ms.
                // Without an engine or a positive cap there is no wait.
                int ms = fps > 0 ? s.frames * (1000 / fps) : 0;
                if (ms > 0) return Hop(ms);
                continue;
            }
            case Kind::Wait:
            case Kind::When: {
                // i stays on this step while polling, so Advance comes back here after a hop; t
                // restarts only on the first visit.
                if (!polling) {
                    polling = true;
                    t = 0;
                }
                bool holds = false;
                try {
                    // A missing condition counts as false: a Wait then polls on until time-out or
                    // cancel, a When finishes at once.
                    holds = s.condition ? s.condition() : false;
                } catch (...) {
                    return Fail(std::current_exception());
                }
                // Until waits for true; RepeatWhen repeats while true.
                bool done = s.kind == Kind::Wait ? holds : !holds;
                if (done) {
                    polling = false;
                    ++i;
                    continue;
                }
                if (v._cancel) return Succeed();
                // With frequency 0.5 and timeout 1 the condition is polled at t = 0, 0.5 and 1; if
                // the step is still not done at the third poll, the run fails.
                if (s.timeout > 0 && t >= s.timeout)
                    return Fail(std::make_exception_ptr(VActionTimeoutError()));
                // Waits of 0 ms still hop to the next drain, so a poll never spins a thread.
                int ms = std::max(0, static_cast<int>(s.frequency * 1000.0f));
                // Adds the nominal interval, not the measured time, so late drains do not use up
                // the time-out.
                t += s.frequency;
                if (s.kind == Kind::Wait) return Hop(ms);
                if (token->cancelled) return Fail(std::make_exception_ptr(VActionCanceledError()));
                if (onMainThread) {
                    if (!VornVActionLoom::QueueOnMainThread(s.action ? s.action : [] {}))
                        return Fail(std::make_exception_ptr(
                            std::runtime_error("VornVActionLoom is not available")));
                    return Hop(ms);
                }
                if (!continueOnMain) {
                    // Already on a pool thread: run it here and wait for it.
                    try {
                        if (s.action) s.action();
                    } catch (...) {
                        return Fail(std::current_exception());
                    }
                    return Hop(ms);
                }
                // The run lives on the main thread but its action belongs on the pool. The pool
                // job carries the run onward, so the interval starts after the action returns and
                // this run's next poll cannot overlap it.
                auto me = shared_from_this();
                bool handed = engine::ThreadPool::Shared().Enqueue([me, action = s.action, ms] {
                    try {
                        if (action) action();
                    } catch (...) {
                        auto failure = std::current_exception();
                        // Report from the thread the run lives on.
                        if (!VornVActionLoom::QueueOnMainThread(
                                [me, failure] { me->Fail(failure); }))
                            me->Fail(failure);
                        return;
                    }
                    me->Hop(ms);
                });
                if (!handed)
                    return Fail(std::make_exception_ptr(
                        std::runtime_error("the thread pool refused the repeated action")));
                return;
            }
            case Kind::Plain: {
                ++i;
                if (token->cancelled) return Fail(std::make_exception_ptr(VActionCanceledError()));
                auto action = s.action;
                // Handed to the loom and not awaited: in Do(a).Delay(1) the second counts from the
                // queueing of a, not from its end. An exception is logged here and the later steps
                // still run.
                std::function<void()> wrapper = [action] {
                    if (!action) return;
                    try {
                        action();
                    } catch (...) {
                        engine::Debug::LogError(
                            "VAction错误: " + Describe(std::current_exception()) + ", " + "" +
                            "，已跳过");
                    }
                };
                bool queued = onMainThread ? VornVActionLoom::QueueOnMainThread(wrapper)
                                           : VornVActionLoom::QueueOnOtherThread(wrapper);
                if (!queued)
                    return Fail(std::make_exception_ptr(
                        std::runtime_error("VornVActionLoom is not available")));
                continue;
            }
        }
    }
    // Reached when the steps run out or a cancel is seen between steps; both count as success.
    Succeed();
}

// --- the sequence ---------------------------------------------------------------------------

std::shared_ptr<VAction> VAction::Create() {
    auto v = std::shared_ptr<VAction>(new VAction());
    MutexLock lock(s_listMutex);
    {
        MutexLock l(v->mutex_);
        v->ResetState();
        v->_index = static_cast<int>(List().size());
    }
    List().push_back(v);
    return v;
}

VAction::~VAction() = default;

// Returning a copy lets callers loop and call Cancel without the list lock, and its references
// keep the sequences alive meanwhile.
std::vector<std::shared_ptr<VAction>> VAction::VActions() {
    MutexLock lock(s_listMutex);
    return List();
}

void VAction::ResetState() {
    _executing = false;
    _parallel = false;
    _cancel = false;
    _steps.clear();
    _onCancel = [] {};
    // A new object instead of a cleared flag: runs holding the old one then fail the pointer
    // comparison in Advance and ClearExecuting.
    _cancellationTokenSource = std::make_shared<CancellationSource>();
}

int VAction::index() const {
    MutexLock lock(mutex_);
    return _index;
}

size_t VAction::StepCount() const {
    MutexLock lock(mutex_);
    return _steps.size();
}

VAction& VAction::Do(Action action) {
    MutexLock lock(mutex_);
    _steps.push_back({.kind = Step::Kind::Plain, .action = std::move(action)});
    return *this;
}

VAction& VAction::Delay(float time) {
    if (time <= 0) return *this;
    MutexLock lock(mutex_);
    _steps.push_back({.kind = Step::Kind::Delay, .seconds = time});
    return *this;
}

VAction& VAction::DelayFrame(int frame) {
    if (frame <= 0) return *this;
    MutexLock lock(mutex_);
    _steps.push_back({.kind = Step::Kind::DelayFrame, .frames = frame});
    return *this;
}

VAction& VAction::Until(Condition condition, float frequency, float timeout) {
    MutexLock lock(mutex_);
    _steps.push_back({.kind = Step::Kind::Wait,
                      .condition = std::move(condition),
                      .frequency = frequency,
                      .timeout = timeout});
    return *this;
}

VAction& VAction::RepeatWhen(Action action, Condition condition, float frequency, float timeout) {
    MutexLock lock(mutex_);
    _steps.push_back({.kind = Step::Kind::When,
                      .action = std::move(action),
                      .condition = std::move(condition),
                      .frequency = frequency,
                      .timeout = timeout});
    return *this;
}

VAction& VAction::RepeatUntil(Action action, Condition condition, float frequency, float timeout) {
    // A missing condition negates to true, so the action repeats until time-out or cancel. If the
    // condition already holds at the first poll, the action does not run at all.
    Condition negated = [condition = std::move(condition)] { return !(condition && condition()); };
    return RepeatWhen(std::move(action), std::move(negated), frequency, timeout);
}

// The steps are unrolled: 3 counts with a duration of 0.5 give 6 steps, the last one a delay; with
// 0 they give 3. Zero or negative counts add nothing.
VAction& VAction::Repeat(Action action, int counts, float duration) {
    for (int n = 0; n < counts; ++n) {
        Do(action);
        Delay(duration);
    }
    return *this;
}

// Read at launch, so it has to come before Execute; it holds until Reset clears it.
VAction& VAction::Parallel() {
    _parallel = true;
    return *this;
}

VAction& VAction::OnCancel(Action action) {
    MutexLock lock(mutex_);
    _onCancel = action ? std::move(action) : [] {};
    return *this;
}

VAction& VAction::Execute(bool onMainThread) {
    Launch(onMainThread, nullptr, true);
    return *this;
}

// Does not set _parallel: a second launch during a run is refused unless Parallel() was called.
VAction& VAction::ExecuteAsyncParallel(Action callback, bool onMainThread) {
    Launch(onMainThread, std::move(callback), true);
    return *this;
}

VAction::Task VAction::ExecuteAsync(bool onMainThread) {
    return Launch(onMainThread, nullptr, false);
}

VAction::Task VAction::Launch(bool onMainThread, Action callback, bool logFailure) {
    auto run = std::make_shared<Run>();
    run->self = shared_from_this();
    run->onMainThread = onMainThread;
    run->continueOnMain = engine::Engine::IsMainThread();
    run->callback = std::move(callback);
    run->logFailure = logFailure;
    Task task = run->promise.get_future().share();
    if (onMainThread)
        engine::Debug::Log("正在往主线程增加 VAction [" + std::to_string(index()) + "]的任务");
    bool refused = false;
    {
        // Token and flag are taken under one lock, so a Reset cannot fall between them and leave a
        // stale token with a fresh flag.
        MutexLock lock(mutex_);
        run->token = _cancellationTokenSource;
        if (!_parallel) {
            bool expected = false;
            refused = !_executing.compare_exchange_strong(expected, true);
            run->ownsExecuting = !refused;
        }
    }
    if (refused) {
        engine::Debug::LogError(
            "VAction is currently executing, if you want to execute VAction multiple times at the "
            "same time, call Parallel() before calling Execute()");
        // A refused launch hands back an already completed task, so waiting on it returns at once;
        // the callback is not called.
        run->ended = true;
        run->promise.set_value(run->self);
        return task;
    }
    _cancel = false;
    // Runs on the caller's thread until the first wait, so conditions and even the completion
    // callback can run before Launch returns.
    run->Advance();
    return task;
}

// Waits are not cut short: a run in a 10 s delay notices the cancel when the delay is over. Plain
// actions already queued still run. The handler is copied and called outside the lock, so it may
// use the sequence itself, and it is called even when nothing is running.
VAction& VAction::Cancel() {
    Action onCancel;
    {
        MutexLock lock(mutex_);
        _cancel = true;
        _cancellationTokenSource->cancelled = true;
        onCancel = _onCancel;
    }
    if (onCancel) {
        try {
            onCancel();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
    return *this;
}

VAction& VAction::Reset(bool force) {
    if (!force && _executing) {
        engine::Debug::LogError(
            "VAction is currently executing, if you want to force reset, call Reset(true)");
        return *this;
    }
    // Comes before the locks because Cancel takes mutex_ itself and calls user code; it also has
    // to mark the old source before ResetState replaces it.
    Cancel();
    MutexLock listLock(s_listMutex);
    MutexLock lock(mutex_);
    ResetState();
    _index = static_cast<int>(List().size());
    return *this;
}

void VAction::Dispose() {
    // The list may hold the last other reference. Declared first, keep outlives the lock on mutex_
    // below.
    std::shared_ptr<VAction> keep = shared_from_this();
    {
        MutexLock listLock(s_listMutex);
        std::erase(List(), keep);
    }
    MutexLock lock(mutex_);
    disposed_ = true;
    _steps.clear();
}

}  // namespace vorn::runtime

/*
 * Runs an action on a detached thread while the caller waits in short slices until a deadline read
 * from the clock. Each call takes a new run number under the mutex, and the thread reports its
 * result only while that number is still current. The thread shares ownership of the run state and
 * the flag, so it can finish after the HolderTimeout is gone.
 */
#include "chat/sdk/holder/HolderTimeout.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

// How often a waiting call looks at the clock again: an injected clock moves without notice.
constexpr double kClockCheckSeconds = 0.01;

}  // namespace

HolderTimeout::HolderTimeout(std::shared_ptr<const engine::Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<engine::RealClock>()) {}

HolderTimeout::~HolderTimeout() {
    Dispose();
}

bool HolderTimeout::DoWithTimeout(double seconds) {
    if (!Do) return false;
    uint64_t run;
    {
        MutexLock lock(_timeoutObject->mutex);
        if (_timeoutObject->closed) {
            engine::Debug::LogWarning("HolderTimeout err: disposed");
            return true;
        }
        run = ++_timeoutObject->current;
        // Reset under the same lock that issues the new number, so an earlier run's result is not
        // taken for this one's.
        _timeoutObject->signalled = false;
        _timeoutObject->failed = false;
    }
    timedOut_->store(true);
    // Measured from before the action starts, so whatever it sees happens inside the span.
    const double deadline = clock_->Now() + seconds;
    std::thread([state = _timeoutObject, flag = timedOut_, action = Do, run] {
        bool failed = false;
        // An exception that leaves a thread's function ends the program, so it is turned into a
        // failed result.
        try {
            action();
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("HolderTimeout err: ") + e.what());
            failed = true;
        } catch (...) {
            engine::Debug::LogWarning("HolderTimeout err: unknown failure");
            failed = true;
        }
        MutexLock lock(state->mutex);
        if (state->current != run) return;  // a later call owns the event now
        flag->store(failed);
        state->failed = failed;
        state->signalled = true;
        state->changed.NotifyAll();
    }).detach();

    MutexLock lock(_timeoutObject->mutex);
    while (!_timeoutObject->signalled && !_timeoutObject->closed) {
        const double left = deadline - clock_->Now();
        if (left <= 0) break;
        // With 2 seconds left this waits 0.01, with 0.004 left it waits 0.004.
        _timeoutObject->changed.WaitFor(
            _timeoutObject->mutex,
            std::chrono::duration<double>(std::min(left, kClockCheckSeconds)));
    }
    if (_timeoutObject->signalled && _timeoutObject->current == run) return _timeoutObject->failed;
    timedOut_->store(true);
    return true;
}

void HolderTimeout::Dispose() {
    MutexLock lock(_timeoutObject->mutex);
    _timeoutObject->closed = true;
    _timeoutObject->changed.NotifyAll();
}

}  // namespace vorn::chat

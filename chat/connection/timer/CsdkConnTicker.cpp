/*
 * Drives the connection countdowns from the engine's frame hooks and watches how many frames are
 * counted per window. Start makes and starts the timer through CheckTimeSys; Update runs the
 * pressure watch and then steps the timer; OnDestroy stops the stepping. Countdown calls made
 * before a timer exists are refused, so Start or CheckTimeSys must come first.
 */
#include "chat/connection/timer/CsdkConnTicker.h"

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::chat {

CsdkConnTicker::CsdkConnTicker(std::shared_ptr<const engine::Clock> clock,
                               CsdkConnTimer::JobRunner runner)
    : clock_(std::move(clock)), runner_(std::move(runner)) {}

void CsdkConnTicker::CheckTimeSys() {
    VORN_MAIN_THREAD_ONLY("CsdkConnTicker::CheckTimeSys");
    MutexLock lock(mutex_);
    if (_timerSys) return;
    _timerSys = std::make_shared<CsdkConnTimer>(clock_, runner_);
    _timerSys->LifecycleStart();
}

// Returns a shared copy taken under the lock, so callers work on the timer with the ticker's lock
// released and the timer cannot be freed under them.
std::shared_ptr<CsdkConnTimer> CsdkConnTicker::Timer() const {
    MutexLock lock(mutex_);
    return _timerSys;
}

int32_t CsdkConnTicker::AddCountdownTask(CsdkConnTimeTask::TaskIntCallback callback,
                                         int32_t seconds) {
    auto timer = Timer();
    if (!timer) {
        engine::Debug::LogWarning("not Init");
        return -1;
    }
    return timer->AddCountdownTask(std::move(callback), seconds);
}

int32_t CsdkConnTicker::AddCountdownTask(CsdkConnTimeTask::IntCallback callback, int32_t seconds) {
    auto timer = Timer();
    if (!timer) {
        engine::Debug::LogWarning("not Init");
        return -1;
    }
    return timer->AddCountdownTask(std::move(callback), seconds);
}

bool CsdkConnTicker::DeleteCountdownTask(int32_t tid) {
    auto timer = Timer();
    if (!timer) {
        engine::Debug::LogWarning("not Init");
        return false;
    }
    return timer->DeleteCountdownTask(tid);
}

void CsdkConnTicker::RunAsync(std::function<void()> action) {
    if (action) runner_(std::move(action));
}

void CsdkConnTicker::Start() {
    VORN_MAIN_THREAD_ONLY("CsdkConnTicker::Start");
    CheckTimeSys();
}

void CsdkConnTicker::Update() {
    VORN_MAIN_THREAD_ONLY("CsdkConnTicker::Update");
    OnUpdatePressure();
    if (auto timer = Timer()) timer->LifecycleUpdate();
}

void CsdkConnTicker::OnDestroy() {
    VORN_MAIN_THREAD_ONLY("CsdkConnTicker::OnDestroy");
    if (auto timer = Timer()) timer->LifecycleDestroy();
    PressureCall = nullptr;
}

void CsdkConnTicker::OnUpdatePressure() {
    const double now = clock_->Now();
    if (_firstTime) {
        _firstTime = false;
        _lastUpdate = now;
        _pressure.fetch_sub(1);
        return;
    }
    // Example: with 130 counted at 0.3 s, PressureCall gets 130 and the count drops to 0, but the
    // window keeps running. It restarts at the first frame past 1.0 s, and a count of 120 or less
    // is then dropped unreported.
    const double elapsed = now - _lastUpdate;
    if (elapsed > UpdateInterval && _pressure.load() > RequiredPressureMax) {
        // Taken and reset in one step, so frames counted meanwhile go to the next report.
        const int32_t count = _pressure.exchange(0);
        if (PressureCall) PressureCall(count);
    }
    if (elapsed > UpdateReset) {
        _lastUpdate = now;
        _pressure.store(0);
    }
}

}  // namespace vorn::chat

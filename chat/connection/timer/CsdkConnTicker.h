#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "chat/connection/timer/CsdkConnTimer.h"
#include "engine/core/Component.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
class Clock;
class SceneObject;
}  // namespace vorn::engine

namespace vorn::chat {

// The per-frame driver of the connection countdowns: each frame on the main thread it runs
// the pressure watch, then steps the countdown timer, whose expired tasks run on the SDK
// worker thread. The pressure watch counts the realtime frames dispatched in a window that
// restarts every second and, from a quarter second into it, reports a count of more than
// 120 to PressureCall (then counts again from 0).
//
// Threads: PressureAdd from the socket receive threads (atomic); the countdown operations
// from any thread (the timer is behind the ticker's lock, the timer locks itself);
// PressureCall and the frame hooks on the main thread only.
class CsdkConnTicker final : public engine::Component {
public:
    static constexpr double UpdateInterval = 0.25;
    static constexpr double UpdateReset = 1.0;
    static constexpr int32_t RequiredPressureMax = 120;

    // Makes the countdown timer when there is none. Main thread.
    void CheckTimeSys();
    void PressureAdd() { _pressure.fetch_add(1); }
    int32_t Pressure() const { return _pressure.load(); }

    // Without a timer: the console warning "not Init" and -1 or false.
    int32_t AddCountdownTask(CsdkConnTimeTask::TaskIntCallback callback, int32_t seconds);
    int32_t AddCountdownTask(CsdkConnTimeTask::IntCallback callback, int32_t seconds);
    bool DeleteCountdownTask(int32_t tid);
    // Hands the action to the SDK worker thread.
    void RunAsync(std::function<void()> action);
    std::shared_ptr<CsdkConnTimer> Timer() const;

    // The flood report. Main thread.
    std::function<void(int32_t)> PressureCall;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class engine::SceneObject;
    CsdkConnTicker(std::shared_ptr<const engine::Clock> clock, CsdkConnTimer::JobRunner runner);

    void OnUpdatePressure();

    const std::shared_ptr<const engine::Clock> clock_;
    const CsdkConnTimer::JobRunner runner_;
    std::atomic<int32_t> _pressure{0};
    // Main thread only.
    bool _firstTime = true;
    double _lastUpdate = 0;

    mutable Mutex mutex_;
    std::shared_ptr<CsdkConnTimer> _timerSys GUARDED_BY(mutex_);
};

}  // namespace vorn::chat

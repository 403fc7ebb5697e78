/*
 * Wraps one payload-carrying timer for an owner that calls InitSys first and then
 * OnLifecycleUpdate for each tick. Until InitSys has run, adding a task answers -1 and a tick does
 * nothing. Each T has its own static pointer to the holder initialised last.
 */
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "engine/core/Debug.h"
#include "runtime/timer/VornDTimerT.h"

namespace vorn::runtime {

// A self-ticked holder of a typed timer.
template <class T>
class VornDTimerSysT {
public:
    VornDTimerSysT() = default;
    ~VornDTimerSysT() {
        // The exchange writes the found value into its first argument on a mismatch, so it needs a
        // local copy of this.
        VornDTimerSysT* self = this;
        s_instance.compare_exchange_strong(self, nullptr);
    }
    VornDTimerSysT(const VornDTimerSysT&) = delete;
    VornDTimerSysT& operator=(const VornDTimerSysT&) = delete;

    static VornDTimerSysT* Instance() { return s_instance.load(); }

    void InitSys(std::thread::id mainThreadId, bool isDebug,
                 std::shared_ptr<engine::Clock> clock = nullptr) {
        s_instance = this;
        timer_ = std::make_unique<VornDTimerT<T>>(mainThreadId, std::move(clock));
        // The timer's constructor already sets this log when the timer service is in debug mode;
        // isDebug turns it on for this holder alone.
        if (isDebug) timer_->SetLog([](const std::string& text) { engine::Debug::Log(text); });
    }

    void OnLifecycleUpdate() {
        if (timer_) timer_->LifecycleUpdate();
    }

    int AddTimeTask(std::function<void(std::shared_ptr<T>)> callback, std::shared_ptr<T> dAction,
                    float delayTime, VornDTimeUnit unit = VornDTimeUnit::Millisecond,
                    int count = 1) {
        return timer_ ? timer_->AddTimeTask(std::move(callback), std::move(dAction), delayTime,
                                            unit, count)
                      : -1;
    }

    VornDTimerT<T>* timer() const { return timer_.get(); }

private:
    static inline std::atomic<VornDTimerSysT*> s_instance{nullptr};
    std::unique_ptr<VornDTimerT<T>> timer_;  // set once by InitSys
};

}  // namespace vorn::runtime

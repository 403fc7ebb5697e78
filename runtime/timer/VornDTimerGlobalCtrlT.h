/*
 * Owns one timer for tasks whose callback receives a shared T, passing new tasks and the frame
 * tick on to it. Both go through the same creation on first use, so a task added before Start
 * makes the timer then, with the adding thread's id.
 */
#pragma once

#include <memory>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "runtime/timer/VornDTimerSysT.h"

namespace vorn::runtime {

// A component that ticks a typed timer once per frame.
template <class T>
class VornDTimerGlobalCtrlT : public engine::Component {
public:
    void CheckTimeSys() {
        vorn::MutexLock lock(mutex_);
        // Later calls keep the existing timer, and with it the thread id it was first given.
        if (_timerSys) return;
        _timerSys = std::make_shared<VornDTimerSysT<T>>();
        _timerSys->InitSys(std::this_thread::get_id(), VornDTimerGlobalMrg::IsDebug());
    }

    int AddTimeTask(std::function<void(std::shared_ptr<T>)> callback, std::shared_ptr<T> dAction,
                    float delayTime, VornDTimeUnit unit = VornDTimeUnit::Millisecond,
                    int count = 1) {
        return Sys()->AddTimeTask(std::move(callback), std::move(dAction), delayTime, unit, count);
    }

protected:
    void Start() override { CheckTimeSys(); }
    void Update() override { Sys()->OnLifecycleUpdate(); }

private:
    // Hands out a shared pointer, so mutex_ is already released when the caller adds a task or
    // ticks.
    std::shared_ptr<VornDTimerSysT<T>> Sys() {
        CheckTimeSys();
        vorn::MutexLock lock(mutex_);
        return _timerSys;
    }

    vorn::Mutex mutex_;
    std::shared_ptr<VornDTimerSysT<T>> _timerSys GUARDED_BY(mutex_);
};

}  // namespace vorn::runtime

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "runtime/timer/VornDTimer.h"
#include "runtime/timer/VornDTimerTaskFront.h"

namespace vorn::runtime {

// A timer that its owner ticks itself (the timer service's component, the voice controller).
// Its task API (VornDTimerTaskFront) goes to the timer; before InitSys the adds answer -1 and
// the rest false.
class VornDTimerSys : public VornDTimerTaskFront<VornDTimerSys> {
public:
    VornDTimerSys() = default;
    ~VornDTimerSys();
    VornDTimerSys(const VornDTimerSys&) = delete;
    VornDTimerSys& operator=(const VornDTimerSys&) = delete;

    // The most recently initialised one, or null once it is gone.
    static VornDTimerSys* Instance() { return s_instance.load(); }

    // Makes the timer, bound to that thread; with isDebug its task log goes to the console.
    void InitSys(std::thread::id mainTreadId, bool isDebug,
                 std::shared_ptr<engine::Clock> clock = nullptr);
    // One tick of the timer on the calling thread.
    void OnLifecycleUpdate();
    VornDTimer* timer() const { return timer_.get(); }

private:
    friend class VornDTimerTaskFront<VornDTimerSys>;
    VornDTimer* TaskTarget() const { return timer_.get(); }

    static std::atomic<VornDTimerSys*> s_instance;
    // Set once by InitSys before the owner shares the holder with other threads.
    std::unique_ptr<VornDTimer> timer_;
};

}  // namespace vorn::runtime

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/timer/VornDTimerSys.h"
#include "runtime/timer/VornDTimerTaskFront.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::runtime {

// The timer service's component: each frame it runs its update handlers (the service's
// drain) and then ticks its timer. Its task API (VornDTimerTaskFront) goes to that timer,
// made on first use.
class VornDTimerGlobalCtrl final : public engine::Component,
                                   public VornDTimerTaskFront<VornDTimerGlobalCtrl> {
public:
    // Makes the timer, bound to the calling thread, if there is none yet.
    void CheckTimeSys();
    std::shared_ptr<VornDTimerSys> timerSys();

    // Handlers of the update event; adding and removing is atomic. Answers an id for removal.
    int AddUpdateAction(std::function<void()> action);
    void RemoveUpdateAction(int id);

    // False once destroyed or disposed; any thread.
    bool IsAlive() const { return alive_.load(); }
    // Stops ticking and draining at once (the destruction follows at the end of the frame).
    void MarkDisposed() { alive_ = false; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class engine::SceneObject;
    friend class VornDTimerTaskFront<VornDTimerGlobalCtrl>;
    std::shared_ptr<VornDTimerSys> TaskTarget() { return timerSys(); }
    VornDTimerGlobalCtrl() = default;

    vorn::Mutex sysMutex_;
    std::shared_ptr<VornDTimerSys> _timerSys GUARDED_BY(sysMutex_);
    vorn::Mutex eventMutex_;
    std::vector<std::pair<int, std::function<void()>>> UpdateEvent GUARDED_BY(eventMutex_);
    int nextHandlerId_ GUARDED_BY(eventMutex_) = 1;
    std::atomic<bool> alive_{true};
};

}  // namespace vorn::runtime

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "chat/foundation/events/Delegate.h"
#include "engine/core/Component.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/timer/VornDTimeUnit.h"
#include "runtime/timer/VornDTimerSys.h"

namespace vorn::chat {

// The per-frame worker of voice, on the voice manager's scene object: each frame it runs the
// update actions, then ticks its private timer, whose tasks all run inside that tick on the
// main thread. The timer operations may come from any thread; they never wait: one that meets
// another in progress fails at once (-1 or false).
class CsdkChatVoiceController final : public engine::Component {
public:
    using UpdateAction = Delegate<>;

    int AddTimeTask(std::function<void()> callback, float delayTime, runtime::VornDTimeUnit unit,
                    int count);
    bool DeleteTimeTask(int tid);
    bool ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                         runtime::VornDTimeUnit unit, int count);

    // Any thread; the actions run on the main thread, in the order added.
    void AddUpdateAction(UpdateAction action);
    void RemoveUpdateAction(const UpdateAction& action);

protected:
    void Start() override { (void)CheckTimeSys(); }
    void Update() override;

private:
    friend class engine::SceneObject;
    CsdkChatVoiceController() = default;

    // The timer, made on first need (normally at Start) and bound to the engine's main thread.
    runtime::VornDTimerSys& CheckTimeSys();
    // Holds _inLock for one timer operation, or answers false at once.
    bool TryLock() { return _inLock.exchange(1) == 0; }
    void Unlock() { _inLock.store(0); }

    std::once_flag timerOnce_;
    std::unique_ptr<runtime::VornDTimerSys> _timerSys;  // set once, inside timerOnce_
    std::atomic<bool> timerReady_{false};
    std::atomic<int> _inLock{0};

    using ActionList = std::vector<UpdateAction>;
    Mutex updateMutex_;  // guards the list pointer; the list itself is never changed in place
    std::shared_ptr<const ActionList> UpdateEvent GUARDED_BY(updateMutex_);
};

}  // namespace vorn::chat

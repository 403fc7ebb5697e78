#pragma once

#include <any>
#include <functional>

#include "engine/core/Component.h"
#include "runtime/threading/MainThreadQueue.h"

namespace vorn::runtime {

// Main-thread queue of one-argument actions, optionally delayed in engine frame time, drained
// once per frame by its component on the scene object "VornVActionLoom". Can also forward an
// action to a pool thread. Queueing works from any thread once the component exists.
class VornVActionLoom : public engine::Component {
public:
    using TAction = std::function<void(std::any)>;

    // Runs Initialize, then answers the component in use (null while it is disabled).
    static VornVActionLoom* Current();
    // Creates the component on first use. Main thread only: elsewhere it only reports.
    static void Initialize();

    // False when there is no active component: the action is logged and dropped.
    static bool QueueOnMainThread(TAction taction, std::any tparam, float time = 0);
    static bool QueueOnOtherThread(TAction taction, std::any tparam, float time = 0);
    // The same for actions without an argument.
    static bool QueueOnMainThread(std::function<void()> action, float time = 0);
    static bool QueueOnOtherThread(std::function<void()> action, float time = 0);

protected:
    void Awake() override;
    void OnEnabled() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    static bool Queue(TAction taction, std::any tparam, float time, const char* what);

    // _actions and _delayed, each with its own lock, and a drain's batches _currentActions and
    // _currentDelayed.
    MainThreadQueue queues_;
};

}  // namespace vorn::runtime

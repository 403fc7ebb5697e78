#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "runtime/threading/MainThreadQueue.h"

namespace vorn::runtime {

// A list of actions run once per frame by a component that a scene places; there is no lazy
// creation. The list is guarded, so any thread may append.
class VornInvokerMainThread : public engine::Component {
public:
    // False when no component is awake: the action is logged and dropped.
    static bool InvokeInMainThread(std::function<void()> action);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    MainThreadQueue _dList;  // its plain queue
};

}  // namespace vorn::runtime

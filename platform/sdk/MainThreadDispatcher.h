#pragma once

#include <cstddef>
#include <functional>

#include "engine/core/Component.h"

namespace vorn::platform {

// Carries platform results onto the main thread: any thread queues an action, and the
// dispatcher component (on the scene object "VornSdk") runs the queue each frame, in order.
// Actions queued before a dispatcher exists, or while none is alive, are held and run by the
// next one. The queue sits behind its own lock; actions run outside it, each guarded. A
// frame's drain also runs what its actions queue on the main thread; what other threads
// queue meanwhile waits for the next frame.
class MainThreadDispatcher : public engine::Component {
public:
    static constexpr size_t kMaxPending = 100000;

    MainThreadDispatcher() = default;

    // Any thread. Past kMaxPending the action is dropped and reported.
    static void RunOnMainThread(std::function<void()> action);
    // The dispatcher in use, or null. Main thread.
    static MainThreadDispatcher* _instance();
    static size_t pendingCount();
    // Drops what is queued (tests, and a bridge started afresh).
    static void ClearPending();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace vorn::platform

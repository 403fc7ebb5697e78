#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <source_location>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/threading/MainThreadQueue.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::runtime {

// Hands actions to the engine's main thread. Any thread queues; the component drains its
// queues once per frame (plain queue, then the delayed items that are due). An action never
// runs inline, even when queued on the main thread.
class VSLoom final : public engine::Component {
public:
    // Creates the hand-off component on the main thread; does nothing once initialised, and
    // nothing on a thread other than the one that first initialised it.
    static void Initialize();
    // Delay in seconds of engine frame time: 0 runs at the next drain; any other value at the
    // first drain whose frame time reached the queue time plus the delay. An action that
    // cannot reach a live hand-off component (disposed, and queued off the main thread) is
    // reported on the console instead of vanishing.
    static void QueueOnMainThread(std::function<void()> action, float time = 0.0f);
    // The same as ThreadActionWorker::Add.
    static void RunAsync(std::function<void()> action,
                         std::source_location where = std::source_location::current());

    // The component in use, without initialising (null before the first Initialize).
    static std::shared_ptr<VSLoom> Instance();
    static bool IsInitialized() { return _initialized.load(); }

    // Destroys this component's object (at the end of the frame) and ends the initialised state.
    void Dispose();
    void Clean();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    friend class engine::SceneObject;
    VSLoom() = default;

    static std::shared_ptr<VSLoom> Current();

    MainThreadQueue queues_;  // _actions and _delayed, each with its own lock

    static vorn::Mutex s_mutex;
    static std::shared_ptr<VSLoom> _current GUARDED_BY(s_mutex);
    static std::atomic<bool> _initialized;
    // None until the first successful Initialize.
    static std::thread::id _threadId GUARDED_BY(s_mutex);
};

}  // namespace vorn::runtime

#include "platform/sdk/MainThreadDispatcher.h"

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/MainThreadQueue.h"

namespace vorn::platform {
namespace {
// Held before a dispatcher exists too. Its drain runs what was queued when the frame's drain
// began and what the results queue on the main thread meanwhile; what other threads queue
// meanwhile waits for the next frame.
runtime::MainThreadQueue& mainThreadQueue() {
    static runtime::MainThreadQueue queue;
    return queue;
}
std::weak_ptr<engine::Component> g_instance;  // main thread only
}  // namespace

void MainThreadDispatcher::RunOnMainThread(std::function<void()> action) {
    if (!action) return;
    auto reported = [action = std::move(action)] {
        try {
            action();
        } catch (...) {
            engine::Debug::LogError("MainThreadDispatcher: a platform result failed: " +
                                    engine::Debug::Describe(std::current_exception()));
        }
    };
    if (!mainThreadQueue().TryQueue(std::move(reported), kMaxPending))
        engine::Debug::LogError("MainThreadDispatcher: queue full, a platform result was dropped");
}

MainThreadDispatcher* MainThreadDispatcher::_instance() {
    VORN_MAIN_THREAD_ONLY("MainThreadDispatcher::_instance");
    auto live = g_instance.lock();
    return engine::Alive(live) ? static_cast<MainThreadDispatcher*>(live.get()) : nullptr;
}

size_t MainThreadDispatcher::pendingCount() {
    return mainThreadQueue().PendingCount();
}

void MainThreadDispatcher::ClearPending() {
    mainThreadQueue().Clean();
}

void MainThreadDispatcher::Awake() {
    if (_instance()) return;
    g_instance = weak_from_this();
    if (auto* e = engine::Engine::Current()) e->SurviveSceneLoads(sceneObject());
}

void MainThreadDispatcher::OnDestroy() {
    if (_instance() == this) g_instance.reset();
}

void MainThreadDispatcher::Update() {
    if (_instance() != this) return;
    mainThreadQueue().DrainWithFollowUps();
}

}  // namespace vorn::platform

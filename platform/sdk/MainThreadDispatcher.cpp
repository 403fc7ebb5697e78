#include "platform/sdk/MainThreadDispatcher.h"

#include <deque>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::platform {
namespace {
vorn::Mutex g_mutex;
std::deque<std::function<void()>> g_queue GUARDED_BY(g_mutex);
std::weak_ptr<engine::Component> g_instance;  // main thread only
}  // namespace

void MainThreadDispatcher::RunOnMainThread(std::function<void()> action) {
    if (!action) return;
    {
        vorn::MutexLock lock(g_mutex);
        if (g_queue.size() < kMaxPending) {
            g_queue.push_back(std::move(action));
            return;
        }
    }
    engine::Debug::LogError("MainThreadDispatcher: queue full, a platform result was dropped");
}

MainThreadDispatcher* MainThreadDispatcher::_instance() {
    VORN_MAIN_THREAD_ONLY("MainThreadDispatcher::_instance");
    auto live = g_instance.lock();
    return engine::Alive(live) ? static_cast<MainThreadDispatcher*>(live.get()) : nullptr;
}

size_t MainThreadDispatcher::pendingCount() {
    vorn::MutexLock lock(g_mutex);
    return g_queue.size();
}

void MainThreadDispatcher::ClearPending() {
    std::deque<std::function<void()>> old;
    vorn::MutexLock lock(g_mutex);
    old.swap(g_queue);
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
    // Batches are taken under the lock and run outside it, so producers never wait for a
    // callback and a callback may queue more; what it queues runs in this same drain.
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            vorn::MutexLock lock(g_mutex);
            batch.swap(g_queue);
        }
        if (batch.empty()) return;
        for (auto& action : batch) {
            try {
                action();
            } catch (...) {
                engine::Debug::LogError("MainThreadDispatcher: a platform result failed: " +
                                        engine::Debug::Describe(std::current_exception()));
            }
        }
    }
}

}  // namespace vorn::platform

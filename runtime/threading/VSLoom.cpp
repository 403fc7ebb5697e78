/*
 * Passes actions from any thread to one hidden component, whose Update drains them once per frame.
 * Queueing asks Current for that component, which the main thread creates on demand, and stamps
 * the action with the engine time from which its delay counts. The statics under s_mutex say which
 * component is in use. Dispose ends that state at once but leaves the destruction of the object to
 * the engine, and OnDestroy reports what was still queued.
 */
#include "runtime/threading/VSLoom.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "runtime/threading/ThreadActionWorker.h"

namespace vorn::runtime {

using engine::Engine;

vorn::Mutex VSLoom::s_mutex;
std::shared_ptr<VSLoom> VSLoom::_current;
std::atomic<bool> VSLoom::_initialized{false};
std::thread::id VSLoom::_threadId;

void VSLoom::Initialize() {
    if (_initialized) return;
    vorn::MutexLock lock(s_mutex);
    if (_initialized) return;
    if (_threadId != std::thread::id() && _threadId != std::this_thread::get_id()) return;
    auto* engine = Engine::Current();
    // Scene objects are made on the main thread only; an early call from elsewhere is refused.
    // From quit on a new component would never drain.
    if (!engine || !Engine::IsMainThread() || engine->isQuitting()) return;
    auto go = engine::SceneObject::Create("VSLoom");
    go->SetHiding(engine::ObjectHiding::HiddenAndNotSaved);
    engine->SurviveSceneLoads(go.get());
    _current = go->Attach<VSLoom>();
    _threadId = std::this_thread::get_id();
    // Set last, so IsInitialized, which takes no lock, answers true only once _current is in
    // place.
    _initialized = true;
}

std::shared_ptr<VSLoom> VSLoom::Current() {
    if (!_initialized) Initialize();
    vorn::MutexLock lock(s_mutex);
    return _initialized ? _current : nullptr;
}

std::shared_ptr<VSLoom> VSLoom::Instance() {
    vorn::MutexLock lock(s_mutex);
    return _current;
}

void VSLoom::QueueOnMainThread(std::function<void()> action, float time) {
    if (!action) return;
    auto current = Current();
    if (!current) {
        engine::Debug::LogWarning(
            "VSLoom.QueueOnMainThread: no live hand-off component for this thread (or the "
            "application quit); the action is not run");
        return;
    }
    auto* engine = Engine::Current();
    current->queues_.Queue(std::move(action), time, engine ? engine->time() : 0.0);
}

void VSLoom::RunAsync(std::function<void()> action, std::source_location where) {
    ThreadActionWorker::Add(std::move(action), where);
}

void VSLoom::Dispose() {
    std::shared_ptr<VSLoom> current;
    {
        // The lock covers just the copy and the flag. OnDestroy takes s_mutex too, so the destroy
        // below runs without it.
        vorn::MutexLock lock(s_mutex);
        current = _current;
        _initialized = false;
    }
    if (!engine::Alive(current) || !sceneObject()) return;
    auto* engine = Engine::Current();
    if (!engine) return;
    if (Engine::IsMainThread()) {
        engine->Destroy(sceneObject());
    } else {
        // The posted call shares ownership, so the component outlives the wait. Its scene object
        // may be gone by then and is looked up again.
        auto self = std::static_pointer_cast<VSLoom>(shared_from_this());
        engine->Post([self] {
            if (auto* e = Engine::Current(); e && self->sceneObject())
                e->Destroy(self->sceneObject());
        });
    }
}

void VSLoom::Clean() {
    queues_.Clean();
}

void VSLoom::Update() {
    auto* engine = Engine::Current();
    queues_.Drain(engine ? engine->time() : 0.0);
}

void VSLoom::OnDestroy() {
    {
        vorn::MutexLock lock(s_mutex);
        // A new component may have been created since Dispose; the old one must not end the new
        // one's state.
        if (_current.get() == this) _initialized = false;
    }
    if (size_t dropped = queues_.PendingCount())
        engine::Debug::LogWarning("VSLoom destroyed with " + std::to_string(dropped) +
                                  " queued actions; they are not run");
}

}  // namespace vorn::runtime

#include "runtime/threading/VornVActionLoom.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {
namespace {

// Guards s_current and s_initialized. Queueing holds it while appending, so an action
// cannot land in a component that is being disabled at the same moment.
Mutex s_mutex;
VornVActionLoom* s_current GUARDED_BY(s_mutex) = nullptr;
bool s_initialized GUARDED_BY(s_mutex) = false;

double FrameTime() {
    auto* e = engine::Engine::Current();
    return e ? e->time() : 0.0;
}

}  // namespace

VornVActionLoom* VornVActionLoom::Current() {
    Initialize();
    MutexLock lock(s_mutex);
    return s_current;
}

void VornVActionLoom::Initialize() {
    {
        MutexLock lock(s_mutex);
        if (s_initialized) return;
    }
    if (!engine::Engine::IsMainThread()) {
        engine::Debug::LogError("VornVActionLoom.Initialize must run on the main thread");
        return;
    }
    {
        MutexLock lock(s_mutex);
        if (s_initialized) return;
        s_initialized = true;
    }
    auto go = engine::SceneObject::Create("VornVActionLoom");
    go->Attach<VornVActionLoom>();  // Awake makes it current and persistent
}

void VornVActionLoom::Awake() {
    {
        MutexLock lock(s_mutex);
        s_current = this;
        s_initialized = true;
    }
    if (auto* e = engine::Engine::Current()) e->SurviveSceneLoads(sceneObject());
}

void VornVActionLoom::OnEnabled() {
    MutexLock lock(s_mutex);
    if (!s_current) s_current = this;
}

void VornVActionLoom::OnDisable() {
    MutexLock lock(s_mutex);
    if (s_current == this) s_current = nullptr;
}

void VornVActionLoom::OnDestroy() {
    {
        MutexLock lock(s_mutex);
        if (s_current == this) s_current = nullptr;
        // A destroyed loom is gone for good: let the next main-thread use build a new one.
        if (!s_current) s_initialized = false;
    }
    // No longer current, so nothing can be queued here any more; what is queued is dropped
    // outside s_mutex (a dropped action's captures may queue elsewhere as they go).
    size_t dropped = queues_.PendingCount();
    queues_.Clean();
    if (dropped)
        engine::Debug::LogWarning("VornVActionLoom destroyed with " + std::to_string(dropped) +
                                  " queued actions; they are dropped");
}

bool VornVActionLoom::Queue(TAction taction, std::any tparam, float time, const char* what) {
    Initialize();
    {
        MutexLock lock(s_mutex);
        if (auto* loom = s_current) {
            std::function<void()> call;
            if (taction)
                call = [taction = std::move(taction), tparam = std::move(tparam)] {
                    taction(tparam);
                };
            loom->queues_.Queue(std::move(call), time, FrameTime());
            return true;
        }
    }
    // Outside the lock: a console listener may queue in turn.
    engine::Debug::LogWarning(std::string("VornVActionLoom.") + what +
                              ": no active VornVActionLoom, the action is dropped");
    return false;
}

bool VornVActionLoom::QueueOnMainThread(TAction taction, std::any tparam, float time) {
    return Queue(std::move(taction), std::move(tparam), time, "QueueOnMainThread");
}

bool VornVActionLoom::QueueOnOtherThread(TAction taction, std::any tparam, float time) {
    // What runs on the main thread is only the hand-over to a pool thread.
    TAction forward = [taction = std::move(taction)](std::any param) {
        if (!engine::ThreadPool::Shared().Enqueue(
                [taction, param = std::move(param)] { taction(param); }))
            engine::Debug::LogError(
                "VornVActionLoom.QueueOnOtherThread: the thread pool refused the action; it is not "
                "run");
    };
    return Queue(std::move(forward), std::move(tparam), time, "QueueOnOtherThread");
}

bool VornVActionLoom::QueueOnMainThread(std::function<void()> action, float time) {
    return QueueOnMainThread([action = std::move(action)](std::any) { action(); }, {}, time);
}

bool VornVActionLoom::QueueOnOtherThread(std::function<void()> action, float time) {
    return QueueOnOtherThread([action = std::move(action)](std::any) { action(); }, {}, time);
}

void VornVActionLoom::Update() {
    queues_.Drain(FrameTime());
}

}  // namespace vorn::runtime

#include "runtime/threading/VornVActionLoom.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ThreadPool.h"

namespace vorn::runtime {
namespace {

// Guards s_current and s_initialized. Queueing holds it while appending, so an action
// cannot land in a component that is being disabled at the same moment.
Mutex s_mutex;
VornVActionLoom* s_current GUARDED_BY(s_mutex) = nullptr;
bool s_initialized GUARDED_BY(s_mutex) = false;

float FrameTime() {
    auto* e = engine::Engine::Current();
    return e ? static_cast<float>(e->time()) : 0.0f;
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
    auto go = engine::GameObject::Create("VornVActionLoom");
    go->AddComponent<VornVActionLoom>();  // Awake makes it current and persistent
}

void VornVActionLoom::Awake() {
    {
        MutexLock lock(s_mutex);
        s_current = this;
        s_initialized = true;
    }
    if (auto* e = engine::Engine::Current()) e->DontDestroyOnLoad(gameObject());
}

void VornVActionLoom::OnEnable() {
    MutexLock lock(s_mutex);
    if (!s_current) s_current = this;
}

void VornVActionLoom::OnDisable() {
    MutexLock lock(s_mutex);
    if (s_current == this) s_current = nullptr;
}

void VornVActionLoom::OnDestroy() {
    size_t dropped = 0;
    {
        MutexLock lock(s_mutex);
        if (s_current == this) s_current = nullptr;
        // A destroyed loom is gone for good: let the next main-thread use build a new one.
        if (!s_current) s_initialized = false;
        MutexLock a(actionsMutex_);
        MutexLock d(delayedMutex_);
        dropped = _actions.size() + _delayed.size();
        _actions.clear();
        _delayed.clear();
    }
    if (dropped)
        engine::Debug::LogWarning("VornVActionLoom destroyed with " + std::to_string(dropped) +
                                  " queued actions; they are dropped");
}

bool VornVActionLoom::Queue(TAction taction, std::any tparam, float time, const char* what) {
    Initialize();
    {
        MutexLock lock(s_mutex);
        if (auto* loom = s_current) {
            if (time == 0) {
                MutexLock a(loom->actionsMutex_);
                loom->_actions.push_back({std::move(taction), std::move(tparam)});
            } else {
                MutexLock d(loom->delayedMutex_);
                loom->_delayed.push_back(
                    {FrameTime() + time, std::move(taction), std::move(tparam)});
            }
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

void VornVActionLoom::RunItem(const TAction& action, const std::any& param) {
    if (!action) return;
    try {
        action(param);
    } catch (...) {
        engine::Debug::LogException(std::current_exception());
    }
}

void VornVActionLoom::Update() {
    {
        MutexLock a(actionsMutex_);
        _currentActions.clear();
        _currentActions.swap(_actions);
    }
    // Each action is caught on its own: one failure never drops the rest of the batch.
    for (auto& item : _currentActions) RunItem(item.action, item.param);
    _currentActions.clear();

    float now = FrameTime();
    {
        MutexLock d(delayedMutex_);
        if (_delayed.empty()) return;
        _currentDelayed.clear();
        std::vector<DelayedQueueItem> waiting;
        for (auto& item : _delayed) {
            if (item.time <= now)
                _currentDelayed.push_back(std::move(item));
            else
                waiting.push_back(std::move(item));
        }
        _delayed.swap(waiting);
    }
    for (auto& item : _currentDelayed) RunItem(item.action, item.param);
    _currentDelayed.clear();
}

}  // namespace vorn::runtime

/*
 * Keeps a scene object whose component ticks the timer and, through an update handler, drains the
 * main-thread queues. QueueOnMainThread hands its action to those queues for a later drain, while
 * RunAsync passes its action to the worker. Disposal detaches the component and has it destroyed
 * on the main thread; from then on QueueOnMainThread drops actions with a warning.
 */
#include "runtime/timer/VornDTimerGlobalMrg.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/timer/VornDTimerGlobalCtrl.h"

namespace vorn::runtime {

using engine::Engine;

std::atomic<bool> VornDTimerGlobalMrg::s_isDebug{false};
std::atomic<bool> VornDTimerGlobalMrg::s_isUnitTestMode{false};

VornDTimerGlobalMrg::VornDTimerGlobalMrg() {
    auto go = engine::SceneObject::Create("VornDTimerGlobalCtrl");
    // Unit test mode is read here, so it has to be set before the service is made.
    if (!IsUnitTestMode()) Engine::Current()->SurviveSceneLoads(go.get());
    _controller = go->Attach<VornDTimerGlobalCtrl>();
    // The timer exists before the first frame, bound to this (the main) thread.
    _controller->CheckTimeSys();
    // Captures the queues and not this, so a handler list already copied by Update can still drain
    // without touching the service.
    updateHandlerId_ = _controller->AddUpdateAction([queues = queues_] { Drain(*queues); });
}

VornDTimerGlobalMrg::~VornDTimerGlobalMrg() {
    // A released service that was never disposed leaves its component ticking the old timer;
    // it must not call back into this object any more.
    vorn::MutexLock lock(controllerMutex_);
    if (_controller) _controller->RemoveUpdateAction(updateHandlerId_);
}

std::shared_ptr<VornDTimerGlobalCtrl> VornDTimerGlobalMrg::controller() const {
    vorn::MutexLock lock(controllerMutex_);
    // The component can be destroyed while this pointer still holds it, so a dead one counts as
    // none.
    return _controller && _controller->IsAlive() ? _controller : nullptr;
}

bool VornDTimerGlobalMrg::IsDisposed() const {
    return controller() == nullptr;
}

void VornDTimerGlobalMrg::Dispose() {
    std::shared_ptr<VornDTimerGlobalCtrl> c;
    {
        vorn::MutexLock lock(controllerMutex_);
        // The swap lets one caller take the component; a second Dispose finds null and returns.
        c.swap(_controller);
    }
    if (!c || !c->IsAlive()) return;
    c->RemoveUpdateAction(updateHandlerId_);
    // Destruction comes later, so the flag stops ticks and drains in the meantime.
    c->MarkDisposed();
    if (auto* engine = Engine::Current()) {
        if (Engine::IsMainThread())
            engine->Destroy(c.get());
        else
            engine->Post([c] {
                // The captured c keeps the component alive until this runs, and the engine is
                // looked up again because it may have gone by then.
                if (auto* e = Engine::Current()) e->Destroy(c.get());
            });
    }
}

void VornDTimerGlobalMrg::RunAsync(std::function<void()> action, std::source_location where) {
    ThreadActionWorker::Add(std::move(action), where);
}

void VornDTimerGlobalMrg::RunAsync(std::function<void()> action, std::string methodName) {
    ThreadActionWorker::Add(std::move(action), std::move(methodName));
}

void VornDTimerGlobalMrg::QueueOnMainThread(std::function<void()> action, float time) {
    if (!action) return;
    auto service = Existing();
    if (!service) {
        // Making the service creates a scene object, so that is left to the main thread.
        if (!Engine::IsMainThread()) {
            engine::Debug::LogWarning(
                "VornDTimerGlobalMrg.QueueOnMainThread: no timer service yet and not on the main "
                "thread; the action is not run");
            return;
        }
        service = Instance();
    }
    if (service->IsDisposed()) {
        engine::Debug::LogWarning(
            "VornDTimerGlobalMrg.QueueOnMainThread: the timer service is disposed; the action is "
            "not run");
        return;
    }
    auto* engine = Engine::Current();
    // Without an engine the time is 0.0 here and in Drain alike, so both sides measure from the
    // same value.
    service->queues_->Queue(std::move(action), time, engine ? engine->time() : 0.0);
}

void VornDTimerGlobalMrg::Drain(MainThreadQueue& queues) {
    auto* engine = Engine::Current();
    queues.Drain(engine ? engine->time() : 0.0);
}

void VornDTimerGlobalMrg::OnUpdateEvent() {
    Drain(*queues_);
}

}  // namespace vorn::runtime

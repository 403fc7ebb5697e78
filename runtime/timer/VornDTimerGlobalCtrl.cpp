/*
 * Runs the registered handlers and then ticks the timer each frame, so whatever the handlers do
 * comes before that frame's timer tasks. The timer is made by the first call that needs it and is
 * given the id of that call's thread. One lock guards the timer pointer and another the handler
 * list; neither is held while handlers or the tick run.
 */
#include "runtime/timer/VornDTimerGlobalCtrl.h"

#include <thread>

#include "engine/core/ThreadSafety.h"
#include "runtime/threading/MainThreadQueue.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::runtime {

void VornDTimerGlobalCtrl::CheckTimeSys() {
    vorn::MutexLock lock(sysMutex_);
    if (_timerSys) return;
    _timerSys = std::make_shared<VornDTimerSys>();
    _timerSys->InitSys(std::this_thread::get_id(), VornDTimerGlobalMrg::IsDebug());
}

std::shared_ptr<VornDTimerSys> VornDTimerGlobalCtrl::timerSys() {
    CheckTimeSys();
    vorn::MutexLock lock(sysMutex_);
    return _timerSys;
}

int VornDTimerGlobalCtrl::AddUpdateAction(std::function<void()> action) {
    vorn::MutexLock lock(eventMutex_);
    int id = nextHandlerId_++;
    UpdateEvent.emplace_back(id, std::move(action));
    return id;
}

void VornDTimerGlobalCtrl::RemoveUpdateAction(int id) {
    vorn::MutexLock lock(eventMutex_);
    std::erase_if(UpdateEvent, [id](auto& h) { return h.first == id; });
}

void VornDTimerGlobalCtrl::Start() {
    CheckTimeSys();
}

void VornDTimerGlobalCtrl::Update() {
    if (!alive_) return;
    // Runs from a copy, so a handler may add or remove handlers. One removed meanwhile still runs
    // this frame; one added waits for the next.
    std::vector<std::pair<int, std::function<void()>>> handlers;
    {
        vorn::MutexLock lock(eventMutex_);
        handlers = UpdateEvent;
    }
    // A failing handler is logged; the timer still ticks this frame.
    for (auto& h : handlers) RunGuarded(h.second);
    // A handler may have disposed the service, and then the timer must not tick again.
    if (!alive_) return;
    if (auto sys = timerSys()) RunGuarded([&] { sys->OnLifecycleUpdate(); });
}

void VornDTimerGlobalCtrl::OnDestroy() {
    alive_ = false;
    vorn::MutexLock lock(eventMutex_);
    UpdateEvent.clear();
}

}  // namespace vorn::runtime

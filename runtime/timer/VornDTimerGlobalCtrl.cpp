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
    std::vector<std::pair<int, std::function<void()>>> handlers;
    {
        vorn::MutexLock lock(eventMutex_);
        handlers = UpdateEvent;
    }
    // A failing handler is logged; the timer still ticks this frame.
    for (auto& h : handlers) RunGuarded(h.second);
    if (!alive_) return;
    if (auto sys = timerSys()) RunGuarded([&] { sys->OnLifecycleUpdate(); });
}

void VornDTimerGlobalCtrl::OnDestroy() {
    alive_ = false;
    vorn::MutexLock lock(eventMutex_);
    UpdateEvent.clear();
}

int VornDTimerGlobalCtrl::AddTimeTask(std::function<void()> callback, float delayTime,
                                      VornDTimeUnit unit, int count, bool runMainThread) {
    return timerSys()->AddTimeTask(std::move(callback), delayTime, unit, count, runMainThread);
}

bool VornDTimerGlobalCtrl::DeleteTimeTask(int tid) {
    return timerSys()->DeleteTimeTask(tid);
}

bool VornDTimerGlobalCtrl::ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                                           VornDTimeUnit unit, int count, bool runMainThread) {
    return timerSys()->ReplaceTimeTask(tid, std::move(callback), delayTime, unit, count,
                                       runMainThread);
}

int VornDTimerGlobalCtrl::AddFrameTask(std::function<void()> callback, int delayTime, int count,
                                       bool runMainThread) {
    return timerSys()->AddFrameTask(std::move(callback), delayTime, count, runMainThread);
}

bool VornDTimerGlobalCtrl::DeleteFrameTask(int tid) {
    return timerSys()->DeleteFrameTask(tid);
}

bool VornDTimerGlobalCtrl::ReplaceFrameTask(int tid, std::function<void()> callback, int delayTime,
                                            int count, bool runMainThread) {
    return timerSys()->ReplaceFrameTask(tid, std::move(callback), delayTime, count, runMainThread);
}

int VornDTimerGlobalCtrl::AddCountdownTask(std::function<void(int)> callback, int totalTime,
                                           bool runMainThread) {
    return timerSys()->AddCountdownTask(std::move(callback), totalTime, runMainThread);
}

int VornDTimerGlobalCtrl::AddCountdownTask(std::function<void(std::string)> callback, int totalTime,
                                           bool runMainThread) {
    return timerSys()->AddCountdownTask(std::move(callback), totalTime, runMainThread);
}

int VornDTimerGlobalCtrl::AddCountdownTask(std::function<void(int, std::string)> callback,
                                           int totalTime, bool runMainThread) {
    return timerSys()->AddCountdownTask(std::move(callback), totalTime, runMainThread);
}

bool VornDTimerGlobalCtrl::DeleteCountdownTask(int tid) {
    return timerSys()->DeleteCountdownTask(tid);
}

bool VornDTimerGlobalCtrl::ReplaceCountdownTask(int tid, std::function<void(int)> callback,
                                                int totalTime, bool runMainThread) {
    return timerSys()->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
}

bool VornDTimerGlobalCtrl::ReplaceCountdownTask(int tid, std::function<void(std::string)> callback,
                                                int totalTime, bool runMainThread) {
    return timerSys()->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
}

bool VornDTimerGlobalCtrl::ReplaceCountdownTask(int tid,
                                                std::function<void(int, std::string)> callback,
                                                int totalTime, bool runMainThread) {
    return timerSys()->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
}

}  // namespace vorn::runtime

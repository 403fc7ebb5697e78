#include "runtime/timer/VornDTimerSys.h"

#include "engine/core/Debug.h"

namespace vorn::runtime {

std::atomic<VornDTimerSys*> VornDTimerSys::s_instance{nullptr};

VornDTimerSys::~VornDTimerSys() {
    VornDTimerSys* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void VornDTimerSys::InitSys(std::thread::id mainTreadId, bool isDebug,
                            std::shared_ptr<engine::Clock> clock) {
    s_instance = this;
    timer_ = std::make_unique<VornDTimer>(mainTreadId, std::move(clock));
    if (isDebug) timer_->SetLog([](const std::string& text) { engine::Debug::Log(text); });
}

void VornDTimerSys::OnLifecycleUpdate() {
    if (timer_) timer_->LifecycleUpdate();
}

int VornDTimerSys::AddTimeTask(std::function<void()> callback, float delayTime, VornDTimeUnit unit,
                               int count, bool runMainThread) {
    return timer_ ? timer_->AddTimeTask(std::move(callback), delayTime, unit, count, runMainThread)
                  : -1;
}

bool VornDTimerSys::DeleteTimeTask(int tid) {
    return timer_ && timer_->DeleteTimeTask(tid);
}

bool VornDTimerSys::ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                                    VornDTimeUnit unit, int count, bool runMainThread) {
    return timer_ &&
           timer_->ReplaceTimeTask(tid, std::move(callback), delayTime, unit, count, runMainThread);
}

int VornDTimerSys::AddFrameTask(std::function<void()> callback, int delayTime, int count,
                                bool runMainThread) {
    return timer_ ? timer_->AddFrameTask(std::move(callback), delayTime, count, runMainThread) : -1;
}

bool VornDTimerSys::DeleteFrameTask(int tid) {
    return timer_ && timer_->DeleteFrameTask(tid);
}

bool VornDTimerSys::ReplaceFrameTask(int tid, std::function<void()> callback, int delayTime,
                                     int count, bool runMainThread) {
    return timer_ &&
           timer_->ReplaceFrameTask(tid, std::move(callback), delayTime, count, runMainThread);
}

int VornDTimerSys::AddCountdownTask(std::function<void(int)> callback, int totalTime,
                                    bool runMainThread) {
    return timer_ ? timer_->AddCountdownTask(std::move(callback), totalTime, runMainThread) : -1;
}

int VornDTimerSys::AddCountdownTask(std::function<void(std::string)> callback, int totalTime,
                                    bool runMainThread) {
    return timer_ ? timer_->AddCountdownTask(std::move(callback), totalTime, runMainThread) : -1;
}

int VornDTimerSys::AddCountdownTask(std::function<void(int, std::string)> callback, int totalTime,
                                    bool runMainThread) {
    return timer_ ? timer_->AddCountdownTask(std::move(callback), totalTime, runMainThread) : -1;
}

bool VornDTimerSys::DeleteCountdownTask(int tid) {
    return timer_ && timer_->DeleteCountdownTask(tid);
}

bool VornDTimerSys::ReplaceCountdownTask(int tid, std::function<void(int)> callback, int totalTime,
                                         bool runMainThread) {
    return timer_ &&
           timer_->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
}

bool VornDTimerSys::ReplaceCountdownTask(int tid, std::function<void(std::string)> callback,
                                         int totalTime, bool runMainThread) {
    return timer_ &&
           timer_->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
}

bool VornDTimerSys::ReplaceCountdownTask(int tid, std::function<void(int, std::string)> callback,
                                         int totalTime, bool runMainThread) {
    return timer_ &&
           timer_->ReplaceCountdownTask(tid, std::move(callback), totalTime, runMainThread);
}

}  // namespace vorn::runtime

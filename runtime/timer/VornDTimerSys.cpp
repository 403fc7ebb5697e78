/*
 * Keeps one timer for an owner that ticks it by hand, and publishes the holder initialised last
 * through an atomic pointer.
 */
#include "runtime/timer/VornDTimerSys.h"

#include "engine/core/Debug.h"

namespace vorn::runtime {

std::atomic<VornDTimerSys*> VornDTimerSys::s_instance{nullptr};

// Clears the pointer only while it still names this holder, so one initialised later stays
// published.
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

}  // namespace vorn::runtime

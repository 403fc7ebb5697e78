/*
 * Runs voice's per-frame work: Update calls a snapshot of the action list, then ticks a timer that
 * is built once on first need. Other threads may edit the list or the timer meanwhile. List edits
 * build a new list and swap the pointer under a mutex, while timer operations share a flag that
 * turns a second caller away instead of making it wait.
 */
#include "chat/sdk/voice/CsdkChatVoiceController.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::chat {

runtime::VornDTimerSys& CsdkChatVoiceController::CheckTimeSys() {
    std::call_once(timerOnce_, [this] {
        auto timer = std::make_unique<runtime::VornDTimerSys>();
        // With no engine running, the thread that got here first is taken as the timer's main
        // thread.
        auto* engine = engine::Engine::Current();
        timer->InitSys(engine ? engine->mainThreadId() : std::this_thread::get_id(),
                       runtime::VornDTimerGlobalMrg::IsDebug());
        _timerSys = std::move(timer);
        // Stored last and with release order, so that Update, once it reads true, also sees the
        // finished timer pointer without entering the once-flag.
        timerReady_.store(true, std::memory_order_release);
    });
    return *_timerSys;
}

int CsdkChatVoiceController::AddTimeTask(std::function<void()> callback, float delayTime,
                                         runtime::VornDTimeUnit unit, int count) {
    auto& timer = CheckTimeSys();
    // Refused before the callback is moved, so -1 means that nothing was added.
    if (!TryLock()) return -1;
    const int id = timer.AddTimeTask(std::move(callback), delayTime, unit, count, true);
    Unlock();
    return id;
}

bool CsdkChatVoiceController::DeleteTimeTask(int tid) {
    auto& timer = CheckTimeSys();
    if (!TryLock()) return false;
    const bool deleted = timer.DeleteTimeTask(tid);
    Unlock();
    return deleted;
}

bool CsdkChatVoiceController::ReplaceTimeTask(int tid, std::function<void()> callback,
                                              float delayTime, runtime::VornDTimeUnit unit,
                                              int count) {
    auto& timer = CheckTimeSys();
    if (!TryLock()) return false;
    const bool replaced =
        timer.ReplaceTimeTask(tid, std::move(callback), delayTime, unit, count, true);
    Unlock();
    return replaced;
}

void CsdkChatVoiceController::AddUpdateAction(UpdateAction action) {
    if (!action) return;
    MutexLock lock(updateMutex_);
    // Update may be walking the old list, so the change goes into a copy. If one of two running
    // actions adds a third, the current pass still runs two and the next frame runs three.
    auto next =
        UpdateEvent ? std::make_shared<ActionList>(*UpdateEvent) : std::make_shared<ActionList>();
    next->push_back(std::move(action));
    UpdateEvent = std::move(next);
}

void CsdkChatVoiceController::RemoveUpdateAction(const UpdateAction& action) {
    MutexLock lock(updateMutex_);
    if (!UpdateEvent) return;
    auto next = std::make_shared<ActionList>(*UpdateEvent);
    // Searched from the back, so of equal actions the one added last goes: from A, B, A the entry
    // at index 2 is erased. The step with std::next turns the reverse iterator into the forward
    // one for the same element.
    auto it = std::find(next->rbegin(), next->rend(), action);
    if (it == next->rend()) return;
    next->erase(std::next(it).base());
    UpdateEvent = next->empty() ? nullptr : std::shared_ptr<const ActionList>(std::move(next));
}

void CsdkChatVoiceController::Update() {
    std::shared_ptr<const ActionList> actions;
    {
        // The mutex covers just the pointer copy; the actions run without it and can therefore add
        // or remove actions themselves.
        MutexLock lock(updateMutex_);
        actions = UpdateEvent;
    }
    if (actions) {
        for (const auto& action : *actions) {
            // Caught per action, so a failing one stops neither those after it nor the timer tick.
            try {
                action();
            } catch (...) {
                engine::Debug::LogError("CsdkChatVoiceController update action failed: " +
                                        engine::Debug::Describe(std::current_exception()));
            }
        }
    }
    if (timerReady_.load(std::memory_order_acquire)) _timerSys->OnLifecycleUpdate();
}

}  // namespace vorn::chat

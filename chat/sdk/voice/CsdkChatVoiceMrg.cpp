/*
 * Keeps the one registered voice agency and forwards the agency calls to it, and passes timers,
 * update actions and routines on to a controller component on its own scene object. WithAgency
 * fills the slot and ProxyUnInit empties it, after which another agency can be registered. The
 * slot is read under a mutex, but the agency is called on a copied pointer after the mutex is
 * released, so it may call back into this class.
 */
#include "chat/sdk/voice/CsdkChatVoiceMrg.h"

#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::chat {

CsdkChatVoiceMrg::CsdkChatVoiceMrg() {
    auto go = engine::SceneObject::Create("CsdkChatVoiceMrg");
    // Kept across scene loads, because the controller on this object carries the timers and
    // routines of voice.
    if (auto* engine = engine::Engine::Current()) engine->SurviveSceneLoads(go.get());
    _controller = go->Attach<CsdkChatVoiceController>();
}

std::shared_ptr<CsdkVoicePrototype> CsdkChatVoiceMrg::Registered() const {
    // The returned copy also keeps the agency alive for the caller's call if the slot is emptied
    // meanwhile.
    MutexLock lock(mutex_);
    return _voicePrototype;
}

void CsdkChatVoiceMrg::WithAgency(std::shared_ptr<CsdkVoicePrototype> prototype) {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::WithAgency");
    if (!prototype) return;
    {
        MutexLock lock(mutex_);
        if (_voicePrototype) {
            lock.Unlock();
            LogHelper::LogWarning([] { return "do not With Agency Twice!"; });
            return;
        }
        // Stored before it is bound, and bound after the mutex is released, so code reached from
        // ProxyStartBind can already get it through Agency().
        _voicePrototype = prototype;
    }
    prototype->ProxyStartBind();
}

bool CsdkChatVoiceMrg::CheckAgency(std::string_view) {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::CheckAgency");
    // The answer reads as "missing": callers return when it is true.
    if (Registered()) return false;
    LogHelper::LogError(
        [] { return "please use WithAgency(CsdkVoicePrototype prototype) first !"; },
        LogEnum::ERROR, true);
    return true;
}

void CsdkChatVoiceMrg::ProxyStartBind() {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::ProxyStartBind");
    // Binding, unbinding and un-initialising do nothing without an agency, whereas creating the
    // helper and initialising report the error through CheckAgency.
    if (auto agency = Registered()) agency->ProxyStartBind();
}

void CsdkChatVoiceMrg::ProxyDestroyBind() {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::ProxyDestroyBind");
    if (auto agency = Registered()) agency->ProxyDestroyBind();
}

void CsdkChatVoiceMrg::ProxyCreateHelper() {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::ProxyCreateHelper");
    if (CheckAgency()) return;
    if (auto agency = Registered()) agency->ProxyCreateHelper();
}

void CsdkChatVoiceMrg::ProxyInit(const CsdkVoiceAgencyInitArg& arg) {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::ProxyInit");
    if (CheckAgency()) return;
    if (auto agency = Registered()) agency->ProxyInit(arg);
}

void CsdkChatVoiceMrg::ProxyUnInit() {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::ProxyUnInit");
    auto agency = Registered();
    if (!agency) return;
    agency->ProxyUnInit();
    MutexLock lock(mutex_);
    // The slot is compared again because the agency ran outside the mutex; if another one was
    // registered during that call, it stays.
    if (_voicePrototype == agency) _voicePrototype.reset();
}

std::shared_ptr<CsdkVoicePrototype> CsdkChatVoiceMrg::Agency() {
    return Registered();
}

void CsdkChatVoiceMrg::OnSingletonDestroy() {
    engine::Debug::LogError("OnSingletonDestroy");
    VLockSingleton::OnSingletonDestroy();
    if (auto agency = Registered()) agency->ProxyDestroyBind();
}

int CsdkChatVoiceMrg::AddTimeTask(std::function<void()> callback, float delayTime,
                                  runtime::VornDTimeUnit unit, int count) {
    return _controller->AddTimeTask(std::move(callback), delayTime, unit, count);
}

bool CsdkChatVoiceMrg::DeleteTimeTask(int tid) {
    return _controller->DeleteTimeTask(tid);
}

bool CsdkChatVoiceMrg::ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                                       runtime::VornDTimeUnit unit, int count) {
    return _controller->ReplaceTimeTask(tid, std::move(callback), delayTime, unit, count);
}

void CsdkChatVoiceMrg::AddUpdateAction(CsdkChatVoiceController::UpdateAction action) {
    _controller->AddUpdateAction(std::move(action));
}

void CsdkChatVoiceMrg::RemoveUpdateAction(const CsdkChatVoiceController::UpdateAction& action) {
    _controller->RemoveUpdateAction(action);
}

int CsdkChatVoiceMrg::AddRoutine(engine::Coroutine routine) {
    // Routines are held to the main thread here. The timer and update-action forwards have no such
    // check, as the controller does its own locking for them.
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::AddRoutine");
    return _controller->StartRoutine(std::move(routine));
}

void CsdkChatVoiceMrg::RemoveRoutine(int handle) {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::RemoveRoutine");
    _controller->StopRoutine(handle);
}

void CsdkChatVoiceMrg::RemoveAllRoutines() {
    VORN_MAIN_THREAD_ONLY("CsdkChatVoiceMrg::RemoveAllRoutines");
    _controller->StopAllRoutines();
}

Result<void> CsdkChatVoiceMrg::Invoke(std::function<void()> action, float seconds) {
    // Tested before the delay, so both the immediate and the delayed path can call the action
    // without checking it.
    if (!action) return Result<void>::Fail(-1, "action can not be null!");
    // Here the action runs on the calling thread and has finished when Ok is returned.
    if (seconds <= 0) {
        action();
        return Ok();
    }
    (void)AddRoutine(InvokeRoutine(std::move(action), seconds));
    // Ok means that the action was handed to a routine, not that it ran. The handle is dropped, so
    // RemoveRoutine cannot be given it, but RemoveAllRoutines still stops the wait.
    return Ok();
}

// The action is taken by value because the coroutine resumes after the caller's own function
// object may be gone.
engine::Coroutine CsdkChatVoiceMrg::InvokeRoutine(std::function<void()> action, float seconds) {
    co_await engine::WaitSeconds(seconds);
    action();
}

}  // namespace vorn::chat

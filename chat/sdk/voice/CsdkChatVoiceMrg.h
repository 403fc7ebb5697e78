#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "chat/sdk/voice/CsdkChatVoiceController.h"
#include "chat/sdk/voice/CsdkVoicePrototype.h"
#include "chat/sdk/voice/ICsdkVoiceAgency.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Result.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

// The registry of the one voice agency the chat SDK uses, and the host of voice's per-frame
// work (a private timer, update actions, routines, delayed calls) on the scene object
// "CsdkChatVoiceMrg". It makes that object when first reached, so its first access belongs on
// the main thread; the agency operations are called there too (the login flow queues them).
class CsdkChatVoiceMrg : public runtime::VLockSingleton<CsdkChatVoiceMrg>, public ICsdkVoiceAgency {
public:
    // Registers the agency and binds its handlers; a second one while one is registered is
    // refused with a warning.
    void WithAgency(std::shared_ptr<CsdkVoicePrototype> prototype);
    // True (and an error on screen) when no agency is registered; the key is not read.
    bool CheckAgency(std::string_view key = {});

    void ProxyStartBind() override;
    void ProxyDestroyBind() override;
    void ProxyCreateHelper() override;
    void ProxyInit(const CsdkVoiceAgencyInitArg& arg) override;
    // Un-initialises the agency and forgets it; its handlers stay bound to the voice service.
    void ProxyUnInit() override;
    std::shared_ptr<CsdkVoicePrototype> Agency() override;

    // --- per-frame services, on the controller ------------------------------------------
    // Any thread; -1 or false at once while another timer operation is in progress.
    int AddTimeTask(std::function<void()> callback, float delayTime, runtime::VornDTimeUnit unit,
                    int count);
    bool DeleteTimeTask(int tid);
    bool ReplaceTimeTask(int tid, std::function<void()> callback, float delayTime,
                         runtime::VornDTimeUnit unit, int count);
    void AddUpdateAction(CsdkChatVoiceController::UpdateAction action);
    void RemoveUpdateAction(const CsdkChatVoiceController::UpdateAction& action);
    // Main thread. A routine runs across frames until it ends or is removed.
    int AddRoutine(engine::Coroutine routine);
    void RemoveRoutine(int handle);
    void RemoveAllRoutines();
    // Seconds of 0 or less run the action now; more run it that much engine time later on the
    // main thread. No action is refused with "action can not be null!".
    Result<void> Invoke(std::function<void()> action, float seconds);
    static engine::Coroutine InvokeRoutine(std::function<void()> action, float seconds);

    std::shared_ptr<CsdkChatVoiceController> controller() const { return _controller; }

    void OnSingletonDestroy() override;

private:
    friend class runtime::VLockSingleton<CsdkChatVoiceMrg>;
    CsdkChatVoiceMrg();

    std::shared_ptr<CsdkVoicePrototype> Registered() const;

    std::shared_ptr<CsdkChatVoiceController> _controller;  // set by the constructor
    mutable Mutex mutex_;
    std::shared_ptr<CsdkVoicePrototype> _voicePrototype GUARDED_BY(mutex_);
};

}  // namespace vorn::chat

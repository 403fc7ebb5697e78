/*
 * Ties the voice service to the engine's component callbacks: frames poll it, focus changes pause
 * or resume it, and quitting shuts it down. The helper keeps no voice state of its own, since each
 * callback goes straight to the shared VoiceSdk instance. Creation and destruction are checked to
 * run on the main thread.
 */
#include "chat/sdk/voice/gme/GmeEnginePollHelper.h"

#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/voice/VoiceCode.h"
#include "engine/voice/VoiceSdk.h"

namespace vorn::chat {

using engine::voice::VoiceCode;
using engine::voice::VoiceSdk;

std::shared_ptr<GmeEnginePollHelper> GmeEnginePollHelper::CreateEnginePollHelper() {
    VORN_MAIN_THREAD_ONLY("GmeEnginePollHelper::CreateEnginePollHelper");
    auto go = engine::SceneObject::Create("GmeEnginePollHelper");
    go->SetHiding(engine::ObjectHiding::HiddenAndNotSaved);
    if (auto* engine = engine::Engine::Current()) engine->SurviveSceneLoads(go.get());
    return go->Attach<GmeEnginePollHelper>();
}

bool GmeEnginePollHelper::DestroyEnginePollHelper(
    const std::shared_ptr<GmeEnginePollHelper>& helper) {
    VORN_MAIN_THREAD_ONLY("GmeEnginePollHelper::DestroyEnginePollHelper");
    // No helper counts as already destroyed, so callers may pass null.
    if (!helper) return true;
    auto* engine = engine::Engine::Current();
    // The name is copied before the object is destroyed, because the log line below still needs
    // it.
    std::string objectName = "null";
    if (auto* go = helper->sceneObject()) {
        objectName = go->name();
        if (engine && !go->IsDestroyed()) engine->Destroy(go);
    }
    if (engine && !helper->IsDestroyed()) engine->Destroy(helper.get());
    LogHelper::Log(
        [&] { return "DestroyEnginePollHelper:" + objectName + ",GmeEnginePollHelper"; });
    return true;
}

void GmeEnginePollHelper::Awake() {
    // Repeats the marking done at creation, so a helper attached to another object also survives
    // scene loads.
    if (auto* engine = engine::Engine::Current()) engine->SurviveSceneLoads(sceneObject());
}

void GmeEnginePollHelper::Update() {
    VoiceSdk::Instance().Poll();
}

void GmeEnginePollHelper::OnApplicationFocus(bool focused) {
    if (focused)
        (void)VoiceSdk::Instance().Resume();
    else
        (void)VoiceSdk::Instance().Pause();
}

void GmeEnginePollHelper::OnApplicationQuit() {
    const int ret = VoiceSdk::Instance().Uninit();
    // A failed uninit is only logged.
    if (ret != VoiceCode::Ok)
        LogHelper::LogWarning([ret] { return "ret: " + std::to_string(ret); });
}

}  // namespace vorn::chat

#include "launcher/screens/UILogo.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::launcher {
namespace {

float RealTime() {
    auto* engine = engine::Engine::Current();
    return engine ? static_cast<float>(engine->realTimeSinceStart()) : 0;
}

// Holds the logo, so the wait reads its settings even once the logo is destroyed.
engine::Coroutine WaitFor(std::shared_ptr<UILogo> logo) {
    while (logo->duration > RealTime() - logo->startTime()) co_await engine::WaitFixedStep{};
}

}  // namespace

void UILogo::Start() {
    if (auto* engine = engine::Engine::Current(); engine && sceneObject())
        engine->SurviveSceneLoads(sceneObject());
    _startTime = RealTime();
}

engine::Coroutine UILogo::Wait() {
    VORN_MAIN_THREAD_ONLY("UILogo::Wait");
    return WaitFor(std::static_pointer_cast<UILogo>(shared_from_this()));
}

}  // namespace vorn::launcher

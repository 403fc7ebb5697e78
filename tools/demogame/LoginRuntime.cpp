// The demo game's login code package ("Login.Runtime"): it registers the login scene, whose
// component greets from the host's engine, and the return-to-login prompt's template.
// Everything it calls is the host's.
#include <string>

#include "engine/codeload/CodePackageEntry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

using vorn::engine::Engine;

class LoginScene : public vorn::engine::Component {
protected:
    void Start() override {
        vorn::engine::Debug::Log("[Login] the login scene is open in engine run " +
                                 std::to_string(Engine::Current()->runId()));
    }
};

// The prompt the platform bridge shows when the platform kicks the player off.
class ReturnToLogin : public vorn::engine::Component {
protected:
    void Start() override { vorn::engine::Debug::Log("[Login] back to the login screen"); }
};

const VornCodePackageInfo kInfo{vorn::engine::codeload::kCodePackageEntryVersion,
                                "Login.Runtime 1.0.0"};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VornCodePackageInfo* VornCodePackageMain(
    uint32_t hostEntryVersion) {
    if (hostEntryVersion != vorn::engine::codeload::kCodePackageEntryVersion) return nullptr;
    Engine::Current()->RegisterScene("Login", [](Engine& engine) {
        engine.CreateGameObject("LoginScene")->AddComponent<LoginScene>();
    });
    Engine::Current()->RegisterTemplate("ReturnToLogin", [] {
        auto prompt = Engine::Current()->CreateGameObject("ReturnToLogin");
        prompt->AddComponent<ReturnToLogin>();
        return prompt;
    });
    return &kInfo;
}

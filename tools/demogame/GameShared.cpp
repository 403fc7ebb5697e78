// The demo game's shared code package ("Game.Shared"): the first code package of the demo's
// code list. It registers the probe scene; everything it calls is the host's (its engine, its
// console), which the probe's log line shows.
#include <string>

#include "engine/codeload/CodePackageEntry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace {

using vorn::engine::Engine;

// Says, when it starts, which engine run it lives in.
class SharedProbe : public vorn::engine::Component {
protected:
    void Start() override {
        vorn::engine::Debug::Log("Game.Shared probe started in engine run " +
                                 std::to_string(Engine::Current()->runId()));
    }
};

const VornCodePackageInfo kInfo{vorn::engine::codeload::kCodePackageEntryVersion,
                                "Game.Shared 1.0.0"};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VornCodePackageInfo* VornCodePackageMain(
    uint32_t hostEntryVersion) {
    if (hostEntryVersion != vorn::engine::codeload::kCodePackageEntryVersion) return nullptr;
    Engine::Current()->RegisterScene("Game.Shared.Probe", [](Engine& engine) {
        engine.CreateSceneObject("SharedProbe")->Attach<SharedProbe>();
    });
    vorn::engine::Debug::Log("Game.Shared registered its scenes");
    return &kInfo;
}

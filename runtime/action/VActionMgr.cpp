/*
 * Keeps one manager component reachable through a main-thread pointer, which Awake sets and
 * OnDestroy clears, and cancels the listed sequences on destruction.
 */
#include "runtime/action/VActionMgr.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "runtime/action/VAction.h"

namespace vorn::runtime {
namespace {
VActionMgr* s_instance = nullptr;  // main thread only
}

VActionMgr* VActionMgr::Instance() {
    if (s_instance) return s_instance;
    if (!engine::Engine::IsMainThread()) {
        engine::Debug::LogError("VActionMgr.Instance must be used on the main thread");
        return nullptr;
    }
    auto go = engine::SceneObject::Create("VActionMgr");
    return go->Attach<VActionMgr>().get();
}

void VActionMgr::Awake() {
    if (!s_instance) s_instance = this;
}

void VActionMgr::OnDestroy() {
    // A second manager does not clear the pointer to the first, but its destruction still cancels
    // the sequences.
    if (s_instance == this) s_instance = nullptr;
    for (auto& v : VAction::VActions()) v->Cancel();
}

}  // namespace vorn::runtime

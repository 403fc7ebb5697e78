/*
 * Keeps a component's enabled flag and message handlers, and passes lifecycle changes and routines
 * to the current engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    auto* engine = Engine::Current();
    // The flag is already stored, but no hook is run from here while the object is inactive.
    if (!engine || !sceneObject_ || !sceneObject_->activatedInTree()) return;
    if (enabled) {
        // Awaken comes before Enable, so a component first enabled now is awake by then.
        engine->Awaken(*this);
        engine->Enable(*this);
    } else {
        engine->Disable(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && sceneObject_ && sceneObject_->activatedInTree();
}

int Component::StartRoutine(Coroutine coroutine) {
    auto* engine = Engine::Current();
    // Without an engine the routine is not started and the id is 0.
    return engine ? engine->StartRoutine(this, std::move(coroutine)) : 0;
}

void Component::StopRoutine(int id) {
    if (auto* engine = Engine::Current()) engine->StopRoutine(id);
}

void Component::StopAllRoutines() {
    if (auto* engine = Engine::Current()) engine->StopRoutines(this);
}

void Component::RegisterMessage(const std::string& method,
                                std::function<void(const std::string&)> fn) {
    // A second handler under the same name replaces the first.
    messages_[method] = std::move(fn);
}

}  // namespace vorn::engine

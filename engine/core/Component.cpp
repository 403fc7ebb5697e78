#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    auto* engine = Engine::Current();
    if (!engine || !sceneObject_ || !sceneObject_->activatedInTree()) return;
    if (enabled) {
        engine->Awaken(*this);
        engine->Enable(*this);
    } else {
        engine->Disable(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && sceneObject_ && sceneObject_->activatedInTree();
}

int Component::StartCoroutine(Coroutine coroutine) {
    auto* engine = Engine::Current();
    return engine ? engine->StartCoroutine(this, std::move(coroutine)) : 0;
}

void Component::StopCoroutine(int id) {
    if (auto* engine = Engine::Current()) engine->StopCoroutine(id);
}

void Component::StopAllCoroutines() {
    if (auto* engine = Engine::Current()) engine->StopCoroutines(this);
}

void Component::RegisterMessage(const std::string& method,
                                std::function<void(const std::string&)> fn) {
    messages_[method] = std::move(fn);
}

}  // namespace vorn::engine

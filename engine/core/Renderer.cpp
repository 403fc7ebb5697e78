/*
 * Keeps a renderer's first material slot and its visibility flag. A change of visibility goes from
 * SetVisible to the listeners among the components of the same object, one after another on the
 * calling thread.
 */
#include "engine/core/Renderer.h"

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VisibilityListener.h"

namespace vorn::engine {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    VORN_MAIN_THREAD_ONLY("Renderer::sharedMaterial");
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    VORN_MAIN_THREAD_ONLY("Renderer::SetMaterial");
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
}

void Renderer::SetVisible(bool visible) {
    VORN_MAIN_THREAD_ONLY("Renderer::SetVisible");
    if (visible == visible_) return;
    // Stored before the hooks run, so a hook that reads isVisible() gets the new value and one
    // that repeats the call returns at once.
    visible_ = visible;
    auto* object = sceneObject();
    if (!object) return;
    // A hook may destroy a component or add one: walk over a copy of the owners.
    for (auto& c : std::vector(object->components())) {
        auto* listener = dynamic_cast<VisibilityListener*>(c.get());
        // Checked at each turn, since an earlier hook may have destroyed a component still in the
        // copy.
        if (!listener || c->IsDestroyed()) continue;
        try {
            visible ? listener->OnBecameVisible() : listener->OnBecameInvisible();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

}  // namespace vorn::engine

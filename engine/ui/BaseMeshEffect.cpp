/*
 * Finds the Graphic on the effect's own scene object and marks its vertices dirty, doing nothing
 * when there is none.
 */
#include "engine/ui/BaseMeshEffect.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {

Graphic* BaseMeshEffect::graphic() const {
    VORN_MAIN_THREAD_ONLY("BaseMeshEffect::graphic");
    return sceneObject() ? sceneObject()->Get<Graphic>().get() : nullptr;
}

void BaseMeshEffect::MarkGraphic() const {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

}  // namespace vorn::engine::ui

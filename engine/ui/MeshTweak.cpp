/*
 * Looks the graphic up afresh on each call and dirties its vertices; without an owner or a graphic
 * it does nothing.
 */
#include "engine/ui/MeshTweak.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {

Graphic* MeshTweak::graphic() const {
    VORN_MAIN_THREAD_ONLY("MeshTweak::graphic");
    return sceneObject() ? sceneObject()->Get<Graphic>().get() : nullptr;
}

void MeshTweak::MarkGraphic() const {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

}  // namespace vorn::engine::ui

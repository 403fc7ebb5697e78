/*
 * Looks the drawer up and applies the priority on enabling only; later RenderQ changes wait for
 * the next enabling.
 */
#include "ui/widgets/ChangeRenderQ.h"

#include "engine/core/SceneObject.h"

namespace vorn::ui {

void ChangeRenderQ::OnEnabled() {
    Render = sceneObject() ? sceneObject()->Get<engine::MeshDrawer>() : nullptr;
    if (Render) Render->SetRendererPriority(RenderQ);
}

}  // namespace vorn::ui

#include "ui/widgets/ChangeRenderQ.h"

#include "engine/core/SceneObject.h"

namespace vorn::ui {

void ChangeRenderQ::OnEnable() {
    Render = sceneObject() ? sceneObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    if (Render) Render->SetRendererPriority(RenderQ);
}

}  // namespace vorn::ui

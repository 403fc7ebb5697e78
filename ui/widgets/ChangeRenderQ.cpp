#include "ui/widgets/ChangeRenderQ.h"

#include "engine/core/GameObject.h"

namespace vorn::ui {

void ChangeRenderQ::OnEnable() {
    Render = gameObject() ? gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    if (Render) Render->SetRendererPriority(RenderQ);
}

}  // namespace vorn::ui

#pragma once

#include <memory>

#include "engine/core/MeshRenderer.h"
#include "engine/ui/UiComponent.h"

namespace vorn::ui {

// Sets the render priority of the mesh renderer on its own object to RenderQ when enabled.
class ChangeRenderQ : public engine::ui::UiComponent {
public:
    std::shared_ptr<engine::MeshRenderer> Render;
    int RenderQ = 1;

protected:
    void OnEnabled() override;
};

}  // namespace vorn::ui

#pragma once

#include <memory>

#include "engine/core/MeshDrawer.h"
#include "engine/ui/UiComponent.h"

namespace vorn::ui {

// Sets the render priority of the mesh renderer on its own object to RenderQ when enabled.
class ChangeRenderQ : public engine::ui::UiComponent {
public:
    std::shared_ptr<engine::MeshDrawer> Render;
    int RenderQ = 1;

protected:
    void OnEnabled() override;
};

}  // namespace vorn::ui

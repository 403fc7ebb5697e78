/*
 * Refreshes the graphic after an animation step, running only the updates whose flags are set;
 * flags combine, so 3 marks both layout and vertices.
 */
#include "ui/graphics/AnimationMeshGraphic.h"

#include <memory>

namespace vorn::ui {

void AnimationMeshGraphic::OnDidApplyAnimationProperties() {
    if (animDirtyMode_ & AnimDirtyMode::Layout) SetLayoutDirty();
    if (animDirtyMode_ & AnimDirtyMode::Vertices) SetVerticesDirty();
    if (animDirtyMode_ & AnimDirtyMode::Materal) UpdateMaterial();
    if (animDirtyMode_ & AnimDirtyMode::MateralParameter) {
        // The copy is installed before the write below, so the shared material keeps its own
        // vector.
        if (!hasOwnMaterial()) {
            auto own = std::make_shared<engine::Material>(*material());
            own->SetName(own->name() + " (own)");
            SetMaterial(std::move(own));
        }
        material()->SetVector(engine::Material::kMainTexST, mainTexST_);
    }
}

}  // namespace vorn::ui

#pragma once

#include <memory>

#include "engine/ui/MeshTweak.h"
#include "engine/ui/UiRect.h"

namespace vorn::ui {

// Replaces its graphic's mesh by the rectangle of another layout rectangle (two triangles),
// shifted into the graphic's local units by the layout offset between the two; texture
// coordinates map the graphic's rectangle onto its sprite's outer coordinates. Only a stored
// mask rectangle counts: without one the mesh is left as it is. Does nothing while not active.
class RectMask : public engine::ui::MeshTweak {
public:
    // The stored rectangle, else the parent's.
    std::shared_ptr<engine::ui::UiRect> maskRect() const;
    // A different rectangle marks the graphic.
    void SetMaskRect(std::shared_ptr<engine::ui::UiRect> rect);

    void TweakMesh(engine::ui::MeshBuilder& vh) override;

    static engine::Vector2 GetLayoutRectOffset(const engine::ui::UiRect* rect1,
                                               const engine::ui::UiRect* rect2);

private:
    engine::ui::UiRect* ownRect();

    std::shared_ptr<engine::ui::UiRect> maskRect_;
    std::weak_ptr<engine::ui::UiRect> ownRect_;  // looked up once
    bool ownRectLooked_ = false;
};

}  // namespace vorn::ui

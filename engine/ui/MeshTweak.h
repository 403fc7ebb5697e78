#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

// Base of the mesh effects: a component beside a graphic that rewrites the graphic's mesh
// after it is built. Enabling, disabling or animating the effect marks the graphic's
// vertices dirty, so that the mesh is built again with or without it. Main thread only.
class MeshTweak : public UiComponent, public IMeshTweak {
public:
    // The graphic on the same object, or null.
    Graphic* graphic() const;
    void OnDidApplyAnimationProperties() override { MarkGraphic(); }

protected:
    void OnEnabled() override { MarkGraphic(); }
    void OnDisable() override { MarkGraphic(); }
    // Marks the graphic's vertices dirty when there is a graphic.
    void MarkGraphic() const;
};

}  // namespace vorn::engine::ui

#pragma once

#include "engine/core/Vectors.h"
#include "ui/graphics/MeshGraphic.h"

namespace vorn::ui {

// What an animation changes on an AnimationMeshGraphic: flags, with the stored names.
struct AnimDirtyMode {
    enum : int {
        None = 0,
        Layout = 1,
        Vertices = 2,
        Materal = 4,
        MateralParameter = 8,
    };
};

// A mesh graphic refreshed after an animator on its object has applied animated properties:
// by its dirty-mode flags, in this order, the layout is marked, the vertices are marked, the
// material is updated and mainTexST is written into the material's "_MainTex_ST". That write
// goes into a material of the graphic's own: a graphic on the shared default material first
// gets its own copy, so the other graphics keep theirs. Main thread only.
class AnimationMeshGraphic : public MeshGraphic {
public:
    int animDirtyMode() const { return animDirtyMode_; }
    void SetAnimDirtyMode(int mode) { animDirtyMode_ = mode; }
    // Texture scale (x, y) and offset (z, w); (1, 1, 0, 0) by default.
    const engine::Vector4& mainTexST() const { return mainTexST_; }
    void SetMainTexST(const engine::Vector4& st) { mainTexST_ = st; }

    void OnDidApplyAnimationProperties() override;

private:
    int animDirtyMode_ = AnimDirtyMode::None;
    engine::Vector4 mainTexST_{1, 1, 0, 0};
};

}  // namespace vorn::ui

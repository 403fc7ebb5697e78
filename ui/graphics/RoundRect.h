#pragma once

#include <array>

#include "engine/ui/Image.h"

namespace vorn::ui {

// An image with rounded corners: one corner of a sliced sprite (with a border) is mirrored
// into all four, so the mesh is symmetric about the local origin (it matches the rectangle
// when the pivot is at its centre). The corner cells measure half the radius, the radius first
// clamped to the rectangle's width and height; the cell across the middle is left out when
// fillCenter is off. A sprite without a border draws one quad; no sprite, what an image draws.
// Marking the vertices dirty switches the image to the sliced type first.
// The mesh builders share two four-point scratch arrays: main thread only, checked in debug
// builds.
class RoundRect : public engine::ui::Image {
public:
    float radius() const { return radius_; }
    // A different value marks the vertices dirty.
    void SetRadius(float radius);
    void SetVerticesDirty() override;

protected:
    void OnBuildMesh(engine::ui::MeshBuilder& vh) override;

private:
    void GenerateRounded(engine::ui::MeshBuilder& vh) const;

    float radius_ = 4;
    // Shared by every instance during mesh building: the corner points (X, Y) and their
    // texture coordinates (U, V), outer edge first; the fourth slot is spare.
    static std::array<engine::Vector2, 4> s_positions;
    static std::array<engine::Vector2, 4> s_uvs;
};

}  // namespace vorn::ui

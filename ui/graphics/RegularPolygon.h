#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace vorn::ui {

// A regular polygon (innerPercent 0) or ring centred on the local origin, with radius half
// the smaller side of the size delta and its first point straight above the centre, the
// points counter-clockwise. A polygon is a fan around a centre vertex; a ring joins the outer
// points to inner ones at innerPercent of the radius. Texture coordinates map the pixel-
// adjusted rectangle onto the override sprite's outer coordinates. A side count so large that
// the mesh would exceed a mesh's vertices draws nothing (reported). Never takes pointer hits.
// Main thread only.
class RegularPolygon : public engine::ui::ClippedGraphic {
public:
    const std::shared_ptr<engine::ui::Sprite>& overrideSprite() const { return overrideSprite_; }
    // Marks everything dirty.
    void SetOverrideSprite(std::shared_ptr<engine::ui::Sprite> sprite);
    uint32_t side() const { return side_; }
    // Marks the vertices dirty (no range check).
    void SetSide(uint32_t side);
    float innerPercent() const { return innerPercent_; }
    // Marks the vertices dirty (no range check).
    void SetInnerPercent(float percent);
    // Does nothing.
    void ChangeSideCount() {}

    // The sprite's texture, else the material's main texture, else the white texture.
    std::shared_ptr<engine::Texture> mainTexture() const override;
    bool IsRaycastLocationValid(const engine::Vector2& localPoint) const override;

    // Point k of n around the origin at radius r: at 90 + k * 360 / n degrees.
    static engine::Vector2 PointAt(uint32_t k, uint32_t n, float r);

protected:
    void OnBuildMesh(engine::ui::MeshBuilder& vh) override;

private:
    std::shared_ptr<engine::ui::Sprite> overrideSprite_;
    uint32_t side_ = 3;
    float innerPercent_ = 0;
};

}  // namespace vorn::ui

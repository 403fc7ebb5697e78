#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"
#include "engine/ui/MeshTweak.h"
#include "engine/ui/UiVertex.h"

namespace vorn::ui {

// A drop shadow and a four-way outline in one pass: the mesh becomes six copies of itself,
// drawn back to front: the shadow (moved by the shadow distance, in the shadow colour), four
// outlines (moved by the outline distance with each sign combination, in the outline colour),
// then the mesh unchanged. A copy's alpha is the effect colour's times the vertex's over 255
// when its use-graphic-alpha switch is set. Distances are held within -600..600 on each axis.
// Does nothing while not active.
class OutlineShadow : public engine::ui::MeshTweak {
public:
    static constexpr float kMaxEffectDistance = 600;

    const engine::Color& outlineEffectColor() const { return outlineColor_; }
    void SetOutlineEffectColor(const engine::Color& color);
    const engine::Vector2& outlineEffectDistance() const { return outlineDistance_; }
    // Each axis held within -600..600; stored and marked only when it moves by at least
    // 1e-5 (a squared distance of 1e-10).
    void SetOutlineEffectDistance(const engine::Vector2& distance);
    bool outlineUseGraphicAlpha() const { return outlineUseAlpha_; }
    void SetOutlineUseGraphicAlpha(bool on);
    const engine::Color& shadowEffectColor() const { return shadowColor_; }
    void SetShadowEffectColor(const engine::Color& color);
    const engine::Vector2& shadowEffectDistance() const { return shadowDistance_; }
    void SetShadowEffectDistance(const engine::Vector2& distance);
    bool shadowUseGraphicAlpha() const { return shadowUseAlpha_; }
    void SetShadowUseGraphicAlpha(bool on);

    void TweakMesh(engine::ui::MeshBuilder& vh) override;

    static engine::Vector2 DistanceLimit(const engine::Vector2& distance);

private:
    using Stream = std::vector<engine::ui::UiVertex>;
    // Appends an unchanged copy of each vertex in [start, end) and moves and recolours the
    // vertex in place.
    static void ApplyShadow(Stream& list, const engine::Color& color, size_t start, size_t end,
                            float x, float y, bool useGraphicAlpha);
    bool SetDistance(engine::Vector2& field, const engine::Vector2& distance);

    engine::Color outlineColor_{0, 0, 0, 0.5f};
    engine::Vector2 outlineDistance_{1, -1};
    bool outlineUseAlpha_ = true;
    engine::Color shadowColor_{0, 0, 0, 0.5f};
    engine::Vector2 shadowDistance_{1, -1};
    bool shadowUseAlpha_ = true;
};

}  // namespace vorn::ui

#pragma once

#include "engine/core/Color.h"
#include "engine/ui/MeshTweak.h"

namespace vorn::ui {

// Recolours its graphic's mesh with a two-colour gradient across the graphic's rectangle. The
// angle (degrees, taken modulo 360 with the sign of the dividend and stored back) picks the
// direction: [0, 90) left to right from start to end colour, [90, 180) bottom to top from end
// to start, [180, 270) left to right from end to start, anything else bottom to top from start
// to end. Red, green and blue are interpolated and truncated; alpha likewise, then times the
// vertex's alpha over 255. A zero-width (or zero-height) rectangle counts as position 0.
// The setters only store. Does nothing while not active or on an empty mesh.
class Gradient : public engine::ui::MeshTweak {
public:
    const engine::ByteColor& startColor() const { return startColor_; }
    void SetStartColor(const engine::ByteColor& color) { startColor_ = color; }
    const engine::ByteColor& endColor() const { return endColor_; }
    void SetEndColor(const engine::ByteColor& color) { endColor_ = color; }
    float angle() const { return angle_; }
    void SetAngle(float angle) { angle_ = angle; }
    // Stored only.
    float percent() const { return percent_; }
    void SetPercent(float percent) { percent_ = percent; }

    void TweakMesh(engine::ui::MeshBuilder& vh) override;

private:
    engine::ByteColor startColor_{255, 255, 255, 255};
    engine::ByteColor endColor_{0, 0, 0, 255};
    float angle_ = 0;
    float percent_ = 0;
};

}  // namespace vorn::ui

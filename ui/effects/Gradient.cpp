/*
 * Recolours a mesh by where each vertex lies in the graphic's rectangle. TweakMesh turns the angle
 * into an axis and a colour order, then uses Truncated to blend the channels of each vertex and
 * hands the changed triangle stream back to the builder.
 */
#include "ui/effects/Gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/MeshMath.h"

namespace vorn::ui {

using engine::ByteColor;
using engine::ui::MeshMath;

namespace {

// The difference is taken as int, so a falling channel goes negative instead of wrapping. The cast
// drops the fraction: 255 to 0 at t = 0.5 is 127.5 and gives 127.
uint8_t Truncated(uint8_t from, uint8_t to, float t) {
    const float v = static_cast<float>(from) + static_cast<float>(to - from) * t;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

void Gradient::TweakMesh(engine::ui::MeshBuilder& vh) {
    if (!IsActive() || vh.currentVertCount() == 0) return;
    std::vector<engine::ui::UiVertex> stream;
    vh.GetUIVertexStream(stream);
    auto* g = graphic();
    const engine::Rect r = g ? g->GetPixelAdjustedRect() : engine::Rect{};
    // The sign survives fmod: 450 becomes 90, but -90 stays -90 and so falls under "anything else"
    // in the two tests below.
    angle_ = std::fmod(angle_, 360.0f);
    const float a = angle_;
    const bool alongX = (a >= 0 && a < 90) || (a >= 180 && a < 270);
    const bool fromStart = (a >= 0 && a < 90) || !(a >= 0 && a < 270);
    const ByteColor from = fromStart ? startColor_ : endColor_;
    const ByteColor to = fromStart ? endColor_ : startColor_;
    for (auto& v : stream) {
        const float t = std::clamp(alongX ? MeshMath::SafeRatio(v.position.x - r.xMin(), r.width)
                                          : MeshMath::SafeRatio(v.position.y - r.yMin(), r.height),
                                   0.0f, 1.0f);
        // Kept as int for the product with the vertex's alpha; 128 * 128 / 255 gives 64.
        const int alpha = Truncated(from.a, to.a, t);
        v.color = {Truncated(from.r, to.r, t), Truncated(from.g, to.g, t),
                   Truncated(from.b, to.b, t), static_cast<uint8_t>(alpha * v.color.a / 255)};
    }
    vh.AddUIVertexTriangleStream(stream);
}

}  // namespace vorn::ui

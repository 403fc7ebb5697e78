/*
 * Generates the triangles of a polygon or ring from a side count and an inner fraction, and
 * chooses the texture under them. The setters store and mark dirty without comparing, so setting
 * the same value again still asks for a rebuild. OnBuildMesh checks the vertex budget, then adds
 * its points in a fixed order that the triangle indices rely on.
 */
#include "ui/graphics/RegularPolygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/ui/MeshMath.h"
#include "engine/ui/UiRect.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::MeshBuilder;
using engine::ui::MeshMath;

void RegularPolygon::SetOverrideSprite(std::shared_ptr<engine::ui::Sprite> sprite) {
    VORN_MAIN_THREAD_ONLY("RegularPolygon::SetOverrideSprite");
    overrideSprite_ = std::move(sprite);
    // The sprite supplies both the texture and the texture coordinates, so the vertices have to be
    // redone along with the material.
    SetAllDirty();
}

void RegularPolygon::SetSide(uint32_t side) {
    VORN_MAIN_THREAD_ONLY("RegularPolygon::SetSide");
    side_ = side;
    SetVerticesDirty();
}

void RegularPolygon::SetInnerPercent(float percent) {
    VORN_MAIN_THREAD_ONLY("RegularPolygon::SetInnerPercent");
    innerPercent_ = percent;
    SetVerticesDirty();
}

std::shared_ptr<engine::Texture> RegularPolygon::mainTexture() const {
    if (overrideSprite_) return overrideSprite_->texture();
    if (auto m = material(); m && m->mainTexture()) return m->mainTexture();
    return engine::Texture::whiteTexture();
}

bool RegularPolygon::IsRaycastLocationValid(const Vector2& /*localPoint*/) const {
    return false;
}

// With n = 4 and r = 30, k = 1 lies at 180 degrees, (-30, 0). n must not be 0; the loops in
// OnBuildMesh do not run in that case.
Vector2 RegularPolygon::PointAt(uint32_t k, uint32_t n, float r) {
    const double degrees = 90.0 + static_cast<double>(k) * 360.0 / static_cast<double>(n);
    const double a = degrees * std::numbers::pi / 180.0;
    return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
}

void RegularPolygon::OnBuildMesh(MeshBuilder& vh) {
    vh.Clear();
    const uint32_t n = side_;
    const bool ring = innerPercent_ != 0;
    // Counted in 64 bits because 2 * n can wrap in 32. Four sides need 8 vertices as a ring and 5
    // as a fan.
    const uint64_t needed = ring ? 2ull * n : 1ull + n;
    if (needed > static_cast<uint64_t>(MeshBuilder::kMaxVertices)) {
        engine::Debug::LogError("RegularPolygon: " + std::to_string(n) +
                                " sides exceed one mesh; nothing is drawn");
        return;
    }
    auto* rt = uiRect();
    const Vector2 size = rt ? rt->sizeDelta() : Vector2{};
    const float radius = std::min(size.x, size.y) / 2;
    const engine::Rect rect = GetPixelAdjustedRect();
    const engine::Vector4 uv = overrideSprite_ ? overrideSprite_->outerUV() : engine::Vector4{};
    const engine::ByteColor c = engine::ByteColor::FromColor(color());
    auto add = [&](Vector2 p) { vh.AddVert({p.x, p.y, 0}, c, MeshMath::UvAt(uv, rect, p)); };

    if (!ring) {
        add({0, 0});
        for (uint32_t k = 0; k < n; ++k) add(PointAt(k, n, radius));
        // The centre is vertex 0 and the rim 1 to n, so the last triangle wraps to 1: for n = 4, k
        // = 4 gives (0, 1, 4).
        for (uint32_t k = 1; k <= n; ++k) {
            const int next = k == n ? 1 : static_cast<int>(k) + 1;
            vh.AddTriangle(0, next, static_cast<int>(k));
        }
        return;
    }
    for (uint32_t k = 0; k < n; ++k) add(PointAt(k, n, radius));
    for (uint32_t k = 0; k < n; ++k) add(PointAt(k, n, radius * innerPercent_));
    const auto count = static_cast<int>(n);
    // Outer points are 0 to n - 1, inner ones n to 2n - 1. For n = 4, side k = 3 becomes (7, 0, 3)
    // and (0, 4, 7).
    for (int k = 0; k < count; ++k) {
        const int next = k + 1 == count ? 0 : k + 1;
        vh.AddTriangle(count + k, next, k);
        vh.AddTriangle(next, count + next, count + k);
    }
}

}  // namespace vorn::ui

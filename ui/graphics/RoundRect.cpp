/*
 * Builds a rounded image by computing one quarter of it, the part with the lowest x and y, and
 * emitting each cell of that quarter four times with flipped signs. OnBuildMesh chooses between
 * this, a single quad and the base image, depending on the sprite and its border.
 */
#include "ui/graphics/RoundRect.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/ui/MeshMath.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::MeshMath;

std::array<Vector2, 4> RoundRect::s_positions{};
std::array<Vector2, 4> RoundRect::s_uvs{};

void RoundRect::SetRadius(float radius) {
    VORN_MAIN_THREAD_ONLY("RoundRect::SetRadius");
    if (radius == radius_) return;
    radius_ = radius;
    SetVerticesDirty();
}

void RoundRect::SetVerticesDirty() {
    if (type_ != Type::Sliced) type_ = Type::Sliced;
    Image::SetVerticesDirty();
}

void RoundRect::OnBuildMesh(engine::ui::MeshBuilder& vh) {
    if (!activeSprite()) {
        Image::OnBuildMesh(vh);
        return;
    }
    if (hasBorder()) {
        GenerateRounded(vh);
        return;
    }
    vh.Clear();
    GenerateSimpleSprite(vh, false);
}

void RoundRect::GenerateRounded(engine::ui::MeshBuilder& vh) const {
    VORN_MAIN_THREAD_ONLY("RoundRect");
    const auto& sprite = activeSprite();
    const engine::Vector4 o = sprite->outerUV(), n = sprite->innerUV(), p = sprite->padding();
    const engine::Rect r = GetPixelAdjustedRect();
    // Clamping to the full width and then halving keeps x[1] from passing the middle x[2]: radius
    // 10 on width 6 gives 3, exactly half.
    const float a = r.width < radius_ ? r.width : radius_;
    const float b = r.height < radius_ ? r.height : radius_;
    const float ppu = pixelsPerUnit();

    auto& x = s_positions;
    auto& uv = s_uvs;
    x[0] = {MeshMath::SafeRatio(p.x, ppu) * 0.5f + r.x, MeshMath::SafeRatio(p.y, ppu) * 0.5f + r.y};
    x[1] = {a * 0.5f + r.x, b * 0.5f + r.y};
    x[2] = {r.width * 0.5f + r.x, r.height * 0.5f + r.y};
    uv[0] = {o.x, o.y};
    uv[1] = {n.x, n.y};
    uv[2] = {n.z, n.w};

    vh.Clear();
    const engine::ByteColor c = engine::ByteColor::FromColor(color());
    // Corner, side strip, bottom strip, middle. A centred 100 by 40 rectangle with radius 10 and
    // no padding has x at -50, -45, 0 and y at -20, -15, 0; the result is 16 quads, or 12 without
    // the middle.
    const int cells[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (auto [i, j] : cells) {
        if (i == 1 && j == 1 && !fillCenter()) continue;
        const float x0 = x[i].x, x1 = x[i + 1].x, y0 = x[j].y, y1 = x[j + 1].y;
        const float u0 = uv[i].x, u1 = uv[i + 1].x, v0 = uv[j].y, v1 = uv[j + 1].y;
        vh.AddQuad({x0, y0}, {x1, y1}, c, {u0, v0}, {u1, v1});
        // The texture coordinates swap along with the corners, so the outer edge of the sprite
        // stays on the outer edge of the image.
        vh.AddQuad({-x1, y0}, {-x0, y1}, c, {u1, v0}, {u0, v1});    // across the vertical axis
        vh.AddQuad({x0, -y1}, {x1, -y0}, c, {u0, v1}, {u1, v0});    // across the horizontal axis
        vh.AddQuad({-x0, -y0}, {-x1, -y1}, c, {u0, v0}, {u1, v1});  // through the origin
    }
}

}  // namespace vorn::ui

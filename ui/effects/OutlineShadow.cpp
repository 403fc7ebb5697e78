/*
 * Turns a triangle list into a shadow, four outlines and the untouched mesh by repeating one step:
 * the last block of the list is copied to its end, then moved and recoloured where it stands. Each
 * pass therefore works on the unchanged copy left by the pass before, and the final copy is drawn
 * on top. The setters store the colours, distances and alpha switches that TweakMesh reads.
 */
#include "ui/effects/OutlineShadow.h"

#include <algorithm>

#include "ui/pools/ListPool.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::UiVertex;

Vector2 OutlineShadow::DistanceLimit(const Vector2& d) {
    return {std::clamp(d.x, -kMaxEffectDistance, kMaxEffectDistance),
            std::clamp(d.y, -kMaxEffectDistance, kMaxEffectDistance)};
}

bool OutlineShadow::SetDistance(Vector2& field, const Vector2& distance) {
    const Vector2 d = DistanceLimit(distance);
    const float dx = d.x - field.x, dy = d.y - field.y;
    // Compared after the limit, so a request of 700 with 600 stored changes nothing. The test is
    // negated because NaN fails every ordered comparison and would otherwise be stored.
    if (!(dx * dx + dy * dy >= 1e-10f)) return false;  // also NaN
    field = d;
    MarkGraphic();
    return true;
}

void OutlineShadow::SetOutlineEffectColor(const engine::Color& color) {
    outlineColor_ = color;
    MarkGraphic();
}

void OutlineShadow::SetOutlineEffectDistance(const Vector2& distance) {
    SetDistance(outlineDistance_, distance);
}

void OutlineShadow::SetOutlineUseGraphicAlpha(bool on) {
    outlineUseAlpha_ = on;
    MarkGraphic();
}

void OutlineShadow::SetShadowEffectColor(const engine::Color& color) {
    shadowColor_ = color;
    MarkGraphic();
}

void OutlineShadow::SetShadowEffectDistance(const Vector2& distance) {
    SetDistance(shadowDistance_, distance);
}

void OutlineShadow::SetShadowUseGraphicAlpha(bool on) {
    shadowUseAlpha_ = on;
    MarkGraphic();
}

void OutlineShadow::ApplyShadow(Stream& list, const engine::Color& color, size_t start, size_t end,
                                float x, float y, bool useGraphicAlpha) {
    const engine::ByteColor c = engine::ByteColor::FromColor(color);
    for (size_t i = start; i < end; ++i) {
        const UiVertex original = list[i];  // by value: appending may move the storage
        list.push_back(original);
        UiVertex& v = list[i];
        v.position.x += x;
        v.position.y += y;
        engine::ByteColor shaded = c;
        // Integer division rounds down: 128 times 128 over 255 gives 64.
        if (useGraphicAlpha) shaded.a = static_cast<uint8_t>(c.a * original.color.a / 255);
        v.color = shaded;
    }
}

void OutlineShadow::TweakMesh(engine::ui::MeshBuilder& vh) {
    if (!IsActive()) return;
    ListPool<UiVertex>::Lease list;
    vh.GetUIVertexStream(*list);
    const size_t n = list->size();
    // Five passes append n vertices each, so 6n holds the final list without moving its storage.
    list->reserve(6 * n);
    ApplyShadow(*list, shadowColor_, 0, n, shadowDistance_.x, shadowDistance_.y, shadowUseAlpha_);
    const Vector2 d = outlineDistance_;
    // With n = 6 the shadow took 0..6; the outlines take 6..12, 12..18, 18..24 and 24..30, leaving
    // 30..36 unchanged.
    size_t start = n;
    for (Vector2 offset : {Vector2{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}}) {
        const size_t end = list->size();
        ApplyShadow(*list, outlineColor_, start, end, offset.x, offset.y, outlineUseAlpha_);
        start = end;
    }
    vh.AddUIVertexTriangleStream(*list);
}

}  // namespace vorn::ui

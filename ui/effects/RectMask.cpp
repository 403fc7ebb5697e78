/*
 * Swaps the graphic's triangles for the two that cover the mask rectangle, without reading the old
 * ones. TweakMesh takes the mask's corners in the mask's own units, subtracts the offset between
 * the two rectangles and passes each to MaskShape with the graphic's rectangle, texture range and
 * colour.
 */
#include "ui/effects/RectMask.h"

#include "engine/core/SceneObject.h"
#include "ui/effects/MaskShape.h"
#include "ui/pools/ListPool.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::UiRect;
using engine::ui::UiVertex;

std::shared_ptr<UiRect> RectMask::maskRect() const {
    if (maskRect_) return maskRect_;
    auto* parent = sceneObject() ? sceneObject()->parent() : nullptr;
    return parent ? parent->Get<UiRect>() : nullptr;
}

void RectMask::SetMaskRect(std::shared_ptr<UiRect> rect) {
    if (rect == maskRect_) return;
    maskRect_ = std::move(rect);
    MarkGraphic();
}

Vector2 RectMask::GetLayoutRectOffset(const UiRect* rect1, const UiRect* rect2) {
    return MaskShape::LayoutRectOffset(rect1, rect2);
}

UiRect* RectMask::ownRect() {
    // Even a lookup that finds nothing counts as done; only a missing scene object leaves it to be
    // tried again.
    if (!ownRectLooked_ && sceneObject()) {
        ownRect_ = sceneObject()->Get<UiRect>();
        ownRectLooked_ = true;
    }
    return ownRect_.lock().get();
}

void RectMask::TweakMesh(engine::ui::MeshBuilder& vh) {
    // Tests the stored field, not maskRect(), so the parent fallback does not turn the mask on.
    if (!IsActive() || !engine::Alive(maskRect_)) return;
    auto* g = graphic();
    const engine::Rect r = g ? g->GetPixelAdjustedRect() : engine::Rect{};
    const engine::Vector4 uv = MaskShape::SpriteUV(g, false);
    const engine::ByteColor color =
        engine::ByteColor::FromColor(g ? g->color() : engine::Color::White());
    const engine::Rect m = maskRect_->rect();
    const Vector2 offset = GetLayoutRectOffset(ownRect(), maskRect_.get());
    // Both triangles run counter-clockwise and share the diagonal from the lower left to the upper
    // right corner.
    const Vector2 corners[6] = {{m.xMin(), m.yMin()}, {m.xMax(), m.yMin()}, {m.xMax(), m.yMax()},
                                {m.xMin(), m.yMin()}, {m.xMax(), m.yMax()}, {m.xMin(), m.yMax()}};
    ListPool<UiVertex>::Lease stream;
    // With an offset of 20, a mask corner at x = -50 lands at -70.
    for (const Vector2& p : corners) stream->push_back(MaskShape::Vertex(p - offset, r, uv, color));
    vh.AddUIVertexTriangleStream(*stream);
}

}  // namespace vorn::ui

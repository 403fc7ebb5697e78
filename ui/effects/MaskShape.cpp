/*
 * Helpers without state for building mask meshes: one makes a vertex from a local point, one
 * measures how far apart two layout rectangles are, and one reads a sprite's texture coordinates.
 * The distance comes from walking up the scene's parents with SumUpTo, tried from either side.
 */
#include "ui/effects/MaskShape.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshMath.h"
#include "engine/ui/UiRect.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::UiRect;

engine::ui::UiVertex MaskShape::Vertex(const Vector2& v, const engine::Rect& r,
                                       const engine::Vector4& uv, engine::ByteColor color) {
    engine::ui::UiVertex vertex;
    vertex.position = {v.x, v.y, 0};
    vertex.color = color;
    vertex.uv0 = engine::ui::MeshMath::UvAt(uv, r, v);
    return vertex;
}

namespace {

// Sums anchored positions from rect upward, stopping at (and not counting) stop. Answers
// whether stop was reached.
bool SumUpTo(const UiRect* rect, const UiRect* stop, Vector2& sum) {
    const engine::SceneObject* node = rect ? rect->sceneObject() : nullptr;
    const engine::SceneObject* target = stop ? stop->sceneObject() : nullptr;
    for (; node; node = node->parent()) {
        // Tested before adding, so the position of stop itself stays out of the sum and a
        // rectangle measured against itself gives zero.
        if (node == target) return true;
        if (auto rt = node->Get<UiRect>()) sum += rt->anchoredPosition();
    }
    // Running past the root counts as success only when no stop was given. On failure sum still
    // holds the whole way to the root, which LayoutRectOffset needs for its last case.
    return target == nullptr;
}

}  // namespace

Vector2 MaskShape::LayoutRectOffset(const UiRect* rect1, const UiRect* rect2) {
    Vector2 sum1;
    if (SumUpTo(rect1, rect2, sum1)) return sum1;
    Vector2 sum2;
    if (SumUpTo(rect2, rect1, sum2)) return -sum2;
    // Neither is above the other, so whatever lies above both cancels out: siblings at x 10 and 4
    // under a parent at 100 give 110 - 104 = 6.
    return sum1 - sum2;
}

engine::Vector4 MaskShape::SpriteUV(const engine::ui::Graphic* graphic, bool inner) {
    // The cast gives null for a null graphic as well as for one that is no image, so both answer
    // zero.
    auto* image = dynamic_cast<const engine::ui::Image*>(graphic);
    if (!image || !image->activeSprite()) return {};
    return inner ? image->activeSprite()->innerUV() : image->activeSprite()->outerUV();
}

}  // namespace vorn::ui

#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"
#include "engine/ui/UiVertex.h"

namespace vorn::engine::ui {
class Graphic;
class UiRect;
}  // namespace vorn::engine::ui

namespace vorn::ui {

// What the polygon and rectangle masks share: how a mask point becomes a vertex, and how
// far apart two layout rectangles are.
class MaskShape {
public:
    // A vertex at local point v: the colour converted to 32 bits, texture coordinates mapping
    // the rectangle r onto uv, the rest the plain defaults.
    static engine::ui::UiVertex Vertex(const engine::Vector2& v, const engine::Rect& r,
                                       const engine::Vector4& uv, engine::ByteColor color);
    // The offset of rect1 from rect2 by anchored positions: summed from rect1 up to rect2 when
    // rect2 is above it; the negated sum from rect2 up to rect1 when rect1 is above rect2;
    // otherwise the difference of both sums up to the root. A missing rectangle counts as the
    // root.
    static engine::Vector2 LayoutRectOffset(const engine::ui::UiRect* rect1,
                                            const engine::ui::UiRect* rect2);
    // The sprite's coordinates when the graphic is an image with a sprite (inner or outer),
    // else zero.
    static engine::Vector4 SpriteUV(const engine::ui::Graphic* graphic, bool inner);
};

}  // namespace vorn::ui

#pragma once

#include <optional>

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"
#include "engine/ui/MeshBuilder.h"

namespace vorn::ui {

// Line quads added to a mesh under construction. A segment from start to end of width w
// becomes the quad start -/+ the half-width normal and end +/- it, with texture coordinates
// (0, 0), (0, 1), (1, 1), (1, 0) and the start colour at the start, the end colour at the end.
// A polyline draws one segment from each point to the next, without joins.
class DrawUtility {
public:
    static void Draw() {}
    static void DrawLine(engine::ui::MeshBuilder& vh, const engine::Vector2& start,
                         const engine::Vector2& end, const engine::Color& color, float width);
    static void DrawLine(engine::ui::MeshBuilder& vh, const engine::Vector2& start,
                         const engine::Vector2& end, const engine::Color& startColor,
                         const engine::Color& endColor, float width);
    // Any sequence of points: an array, a list, a vector.
    template <class Points>
    static void DrawLine(engine::ui::MeshBuilder& vh, const Points& points,
                         const engine::Color& color, float width) {
        std::optional<engine::Vector2> previous;
        for (const engine::Vector2& p : points) {
            if (previous) DrawLine(vh, *previous, p, color, color, width);
            previous = p;
        }
    }
};

}  // namespace vorn::ui

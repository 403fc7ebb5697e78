/*
 * Draws a straight line as a quad of two triangles, appended to what the mesh already holds; the
 * one-colour form passes its colour for both ends.
 */
#include "ui/graphics/DrawUtility.h"

#include <cmath>

namespace vorn::ui {

using engine::ByteColor;
using engine::Vector2;

void DrawUtility::DrawLine(engine::ui::MeshBuilder& vh, const Vector2& start, const Vector2& end,
                           const engine::Color& color, float width) {
    DrawLine(vh, start, end, color, color, width);
}

void DrawUtility::DrawLine(engine::ui::MeshBuilder& vh, const Vector2& start, const Vector2& end,
                           const engine::Color& startColor, const engine::Color& endColor,
                           float width) {
    // Start minus end in y gives the negated angle, which makes (dx, dy) perpendicular to the
    // line. From (0, 0) to (10, 0) with width 2 it is (0, 1), so the corners lie at y = -1 and 1.
    const float theta = std::atan2(start.y - end.y, end.x - start.x);
    const float dx = std::sin(theta) * width / 2;
    const float dy = std::cos(theta) * width / 2;
    const ByteColor a = ByteColor::FromColor(startColor), b = ByteColor::FromColor(endColor);
    // Read before the vertices are added, since the triangle indexes count from here.
    const int s = vh.currentVertCount();
    vh.AddVert({start.x - dx, start.y - dy, 0}, a, {0, 0, 0, 0});
    vh.AddVert({start.x + dx, start.y + dy, 0}, a, {0, 1, 0, 0});
    vh.AddVert({end.x + dx, end.y + dy, 0}, b, {1, 1, 0, 0});
    vh.AddVert({end.x - dx, end.y - dy, 0}, b, {1, 0, 0, 0});
    vh.AddTriangle(s, s + 1, s + 2);
    vh.AddTriangle(s + 2, s + 3, s);
}

}  // namespace vorn::ui

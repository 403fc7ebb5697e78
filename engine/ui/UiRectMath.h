#pragma once

#include <optional>

#include "engine/core/Vectors.h"

namespace vorn::engine {
class Camera;
}

namespace vorn::engine::ui {

class UiRect;

// Screen points against UI rectangles. Without a camera (a canvas drawn over the screen) a
// screen point is a point of the UI's own plane, seen straight on.
class UiRectMath {
public:
    // The camera's ray, or without one a ray along +z from 100 units in front of the point.
    static Ray ScreenPointToRay(const Camera* cam, const Vector2& screenPoint);
    // Where that ray meets the rectangle's plane (z = its position's z); nothing when it runs
    // parallel to the plane or away from it.
    static std::optional<Vector3> ScreenPointToWorldPointInRectangle(const UiRect& rect,
                                                                     const Vector2& screenPoint,
                                                                     const Camera* cam);
    // The same point in the rectangle's local units.
    static std::optional<Vector2> ScreenPointToLocalPointInRectangle(const UiRect& rect,
                                                                     const Vector2& screenPoint,
                                                                     const Camera* cam);
};

}  // namespace vorn::engine::ui

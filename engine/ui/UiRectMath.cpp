/*
 * Turns a screen point into a ray, meets it with the plane at the rectangle's z and converts the
 * hit to local units. The rectangle's size plays no part, so points outside its edges get an
 * answer as well.
 */
#include "engine/ui/UiRectMath.h"

#include "engine/core/Camera.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

Ray UiRectMath::ScreenPointToRay(const Camera* cam, const Vector2& screenPoint) {
    if (cam) return cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    return {{screenPoint.x, screenPoint.y, -100}, {0, 0, 1}};
}

std::optional<Vector3> UiRectMath::ScreenPointToWorldPointInRectangle(const UiRect& rect,
                                                                      const Vector2& screenPoint,
                                                                      const Camera* cam) {
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    if (ray.direction.z == 0) return std::nullopt;
    // Counts in lengths of the direction: from z -100 along +z to a rectangle at z 0 it is (0 +
    // 100) / 1 = 100. A negative value puts the plane behind the ray's origin.
    const float t = (rect.position().z - ray.origin.z) / ray.direction.z;
    if (t < 0) return std::nullopt;
    return Vector3{ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y,
                   rect.position().z};
}

std::optional<Vector2> UiRectMath::ScreenPointToLocalPointInRectangle(const UiRect& rect,
                                                                      const Vector2& screenPoint,
                                                                      const Camera* cam) {
    auto world = ScreenPointToWorldPointInRectangle(rect, screenPoint, cam);
    if (!world) return std::nullopt;
    const Vector3 local = rect.InverseTransformPoint(*world);
    return Vector2{local.x, local.y};
}

}  // namespace vorn::engine::ui

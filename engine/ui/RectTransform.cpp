/*
 * Converts points between world and local units by offset and scale alone. Both directions take
 * their factors from lossyScale, which walks the parent chain on each call and skips parents
 * without a rectangle.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

namespace vorn::engine::ui {

Vector3 RectTransform::lossyScale() const {
    Vector3 s = localScale_;
    for (auto* node = gameObject() ? gameObject()->parent() : nullptr; node;
         node = node->parent()) {
        if (auto rt = node->GetComponent<RectTransform>()) {
            s.x *= rt->localScale_.x;
            s.y *= rt->localScale_.y;
            s.z *= rt->localScale_.z;
        }
    }
    return s;
}

Vector3 RectTransform::InverseTransformPoint(const Vector3& world) const {
    const Vector3 s = lossyScale();
    // With position 10 and scale 2, world 14 gives (14 - 10) / 2 = 2, and TransformPoint brings 2
    // back to 14.
    auto div = [](float v, float k) { return k == 0 ? 0.0f : v / k; };
    return {div(world.x - position_.x, s.x), div(world.y - position_.y, s.y),
            div(world.z - position_.z, s.z)};
}

Vector3 RectTransform::TransformPoint(const Vector3& local) const {
    const Vector3 s = lossyScale();
    return {position_.x + local.x * s.x, position_.y + local.y * s.y, position_.z + local.z * s.z};
}

}  // namespace vorn::engine::ui

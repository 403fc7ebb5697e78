/*
 * Finds the main camera and converts points between world, viewport and screen space. The
 * conversions rest on position, right, up and forward, which read the object's Transform or,
 * without one, the camera's own fields. Viewport conversions do the projection, screen conversions
 * scale them by the pixel size, and ScreenPointToRay builds on those. The view is orthographic, so
 * depth never changes a point's x or y.
 */
#include "engine/core/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace vorn::engine {

// Searches the engine's objects afresh on each call, in their order. A tagged object without an
// enabled camera does not end the search.
std::shared_ptr<Camera> Camera::main() {
    VORN_MAIN_THREAD_ONLY("Camera::main");
    auto* engine = Engine::Current();
    if (!engine) return nullptr;
    for (auto& object : engine->Objects()) {
        if (object->IsDestroyed() || !object->activatedInTree() || object->tag() != "MainCamera")
            continue;
        if (auto camera = object->Get<Camera>(); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

// Looked up on every call, so a Transform added later takes over from the camera's own place.
Transform* Camera::OwnTransform() const {
    auto* object = sceneObject();
    return object ? object->Get<Transform>().get() : nullptr;
}

Vector3 Camera::position() const {
    VORN_MAIN_THREAD_ONLY("Camera::position");
    auto* t = OwnTransform();
    return t ? t->position() : position_;
}

void Camera::SetPosition(const Vector3& position) {
    VORN_MAIN_THREAD_ONLY("Camera::SetPosition");
    if (auto* t = OwnTransform())
        t->SetPosition(position);
    else
        position_ = position;
}

Vector3 Camera::forward() const {
    VORN_MAIN_THREAD_ONLY("Camera::forward");
    auto* t = OwnTransform();
    return t ? t->forward() : forward_;
}

Vector3 Camera::up() const {
    VORN_MAIN_THREAD_ONLY("Camera::up");
    auto* t = OwnTransform();
    return t ? t->up() : up_;
}

Vector3 Camera::right() const {
    VORN_MAIN_THREAD_ONLY("Camera::right");
    auto* t = OwnTransform();
    return t ? t->right() : right_;
}

bool Camera::SetRotation(const Vector3& forward, const Vector3& up) {
    VORN_MAIN_THREAD_ONLY("Camera::SetRotation");
    const Vector3 f = forward.normalized();
    // A zero forward has no direction, and the test relies on normalized() giving zero for it.
    if (f == Vector3{}) return false;
    // Left-handed, as screen x grows to the right when looking along +z with y up.
    const Vector3 r = Vector3::Cross(up, f).normalized();
    // An up parallel to forward has a zero cross product. Both refusals come before the first
    // write, so a refused call leaves the facing whole.
    if (r == Vector3{}) return false;
    if (auto* t = OwnTransform()) {
        t->SetRotation(Quaternion::LookRotation(f, up));
        return true;
    }
    forward_ = f;
    right_ = r;
    // Recomputed from the two unit axes, so up is square to forward even if the given up was
    // tilted. Forward (0, 0, 1) and right (1, 0, 0) give (0, 1, 0).
    up_ = Vector3::Cross(f, right_);
    return true;
}

void Camera::SetOrthographicSize(float size) {
    VORN_MAIN_THREAD_ONLY("Camera::SetOrthographicSize");
    // NaN fails this test too. A positive size keeps the projection from dividing by zero.
    if (size > 0) orthographicSize_ = size;
}

void Camera::SetPixelSize(int width, int height) {
    VORN_MAIN_THREAD_ONLY("Camera::SetPixelSize");
    // Both change or neither does, and a height above zero keeps aspect() defined.
    if (width <= 0 || height <= 0) return;
    pixelWidth_ = width;
    pixelHeight_ = height;
}

// With the defaults, camera at (0, 0, -10) and size 5, the point (0, 5, 0) is 5 up and 10 ahead: y
// is 5 / 10 + 0.5 = 1, giving (0.5, 1, 10).
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    VORN_MAIN_THREAD_ONLY("Camera::WorldToViewportPoint");
    const Vector3 d = world - position();
    const float halfHeight = orthographicSize_, halfWidth = orthographicSize_ * aspect();
    return {Vector3::Dot(d, right()) / (2 * halfWidth) + 0.5f,
            Vector3::Dot(d, up()) / (2 * halfHeight) + 0.5f, Vector3::Dot(d, forward())};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    VORN_MAIN_THREAD_ONLY("Camera::WorldToScreenPoint");
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth_), v.y * static_cast<float>(pixelHeight_), v.z};
}

// The inverse of WorldToViewportPoint: by default (0.5, 1, 10) leads back to (0, 5, 0).
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    VORN_MAIN_THREAD_ONLY("Camera::ViewportToWorldPoint");
    const float halfHeight = orthographicSize_, halfWidth = orthographicSize_ * aspect();
    return position() + right() * ((viewport.x - 0.5f) * 2 * halfWidth) +
           up() * ((viewport.y - 0.5f) * 2 * halfHeight) + forward() * viewport.z;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    VORN_MAIN_THREAD_ONLY("Camera::ScreenToWorldPoint");
    return ViewportToWorldPoint({screen.x / static_cast<float>(pixelWidth_),
                                 screen.y / static_cast<float>(pixelHeight_), screen.z});
}

// The near distance serves as the depth of the start point, so by default pixel (640, 360) starts
// at (0, 0, -9.7). Rays from different pixels are parallel.
Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    VORN_MAIN_THREAD_ONLY("Camera::ScreenPointToRay");
    return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane_}), forward()};
}

}  // namespace vorn::engine

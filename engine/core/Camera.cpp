#include "engine/core/Camera.h"

#include <cmath>

namespace vorn::engine {
namespace {

Vector3 Add(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vector3 Sub(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector3 Scale(const Vector3& a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector3& a) {
    return std::sqrt(Dot(a, a));
}

}  // namespace

bool Camera::SetRotation(const Vector3& forward, const Vector3& up) {
    const float fl = Length(forward);
    if (!(fl > 1e-6f)) return false;
    const Vector3 f = Scale(forward, 1 / fl);
    // Left-handed, as screen x grows to the right when looking along +z with y up.
    const Vector3 r = Cross(up, f);
    const float rl = Length(r);
    if (!(rl > 1e-6f)) return false;
    forward_ = f;
    right_ = Scale(r, 1 / rl);
    up_ = Cross(f, right_);
    return true;
}

void Camera::SetOrthographicSize(float size) {
    if (size > 0) orthographicSize_ = size;
}

void Camera::SetPixelSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    pixelWidth_ = width;
    pixelHeight_ = height;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 d = Sub(world, position_);
    const float halfHeight = orthographicSize_, halfWidth = orthographicSize_ * aspect();
    return {Dot(d, right_) / (2 * halfWidth) + 0.5f, Dot(d, up_) / (2 * halfHeight) + 0.5f,
            Dot(d, forward_)};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth_), v.y * static_cast<float>(pixelHeight_), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float halfHeight = orthographicSize_, halfWidth = orthographicSize_ * aspect();
    Vector3 p = Add(position_, Scale(right_, (viewport.x - 0.5f) * 2 * halfWidth));
    p = Add(p, Scale(up_, (viewport.y - 0.5f) * 2 * halfHeight));
    return Add(p, Scale(forward_, viewport.z));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(pixelWidth_),
                                 screen.y / static_cast<float>(pixelHeight_), screen.z});
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane_}), forward_};
}

}  // namespace vorn::engine

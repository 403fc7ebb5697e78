/*
 * Converts between local and world space by climbing the scene tree on demand. Only local values
 * are stored and nothing is cached, so a world read goes through parent() and recurses up to the
 * topmost Transform. World setters bring the given value into the parent's space first and store
 * the result as a local one.
 */
#include "engine/core/Transform.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine {

std::shared_ptr<Transform> Transform::Of(SceneObject& object) {
    VORN_MAIN_THREAD_ONLY("Transform::Of");
    if (auto existing = object.Get<Transform>()) return existing;
    return object.Attach<Transform>();
}

Transform* Transform::parent() const {
    VORN_MAIN_THREAD_ONLY("Transform::parent");
    auto* object = sceneObject();
    // The search starts above the own object, and a component without an object gets null. The
    // result is a borrowed pointer, good only while the object above keeps its Transform.
    for (SceneObject* above = object ? object->parent() : nullptr; above; above = above->parent())
        if (auto t = above->Get<Transform>()) return t.get();
    return nullptr;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    VORN_MAIN_THREAD_ONLY("Transform::TransformPoint");
    // Scale, then rotate, then move. With scale 2, no rotation and position (5, 0, 0), the local
    // point (1, 0, 0) becomes (7, 0, 0).
    const Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    const Transform* above = parent();
    return above ? above->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    VORN_MAIN_THREAD_ONLY("Transform::InverseTransformPoint");
    const Transform* above = parent();
    const Vector3 inParent = above ? above->InverseTransformPoint(world) : world;
    // Undoes TransformPoint in reverse order, after the parents have undone theirs: 7 - 5 = 2, and
    // 2 / 2 gives back 1.
    const Vector3 turned = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    // A zero scale flattens its axis, so the coordinate is lost; 0 stands in for an infinity or
    // NaN.
    const auto divide = [](float v, float s) { return s == 0 ? 0 : v / s; };
    return {divide(turned.x, localScale_.x), divide(turned.y, localScale_.y),
            divide(turned.z, localScale_.z)};
}

Vector3 Transform::position() const {
    VORN_MAIN_THREAD_ONLY("Transform::position");
    const Transform* above = parent();
    return above ? above->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& position) {
    VORN_MAIN_THREAD_ONLY("Transform::SetPosition");
    const Transform* above = parent();
    localPosition_ = above ? above->InverseTransformPoint(position) : position;
}

Quaternion Transform::rotation() const {
    VORN_MAIN_THREAD_ONLY("Transform::rotation");
    const Transform* above = parent();
    // Normalising at each level keeps rounding errors from building up along a deep chain.
    return above ? (above->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::SetRotation(const Quaternion& rotation) {
    VORN_MAIN_THREAD_ONLY("Transform::SetRotation");
    const Transform* above = parent();
    // Solves world = parent * local for local, so the inverse has to stand on the left.
    localRotation_ =
        (above ? Quaternion::Inverse(above->rotation()) * rotation : rotation).normalized();
}

void Transform::SetForward(const Vector3& forward) {
    VORN_MAIN_THREAD_ONLY("Transform::SetForward");
    // Lengths up to 1e-5 also normalise to zero and leave the rotation as it is.
    if (forward.normalized() == Vector3{}) return;
    SetRotation(Quaternion::LookRotation(forward, {0, 1, 0}));
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    VORN_MAIN_THREAD_ONLY("Transform::RotateAround");
    const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    // Turning 180 degrees about the y axis through (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0): the
    // offset 2 becomes -2.
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

std::shared_ptr<Component> Transform::CloneOnto(SceneObject& copy) const {
    // Reuses a Transform the copy already has. Local values are copied, so the copy's world place
    // follows from its own parents.
    auto t = Transform::Of(copy);
    t->localPosition_ = localPosition_;
    t->localRotation_ = localRotation_;
    t->localScale_ = localScale_;
    return t;
}

}  // namespace vorn::engine

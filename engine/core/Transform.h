#pragma once

#include <memory>

#include "engine/core/Clone.h"
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vectors.h"

namespace vorn::engine {

// The place of a scene object: position, rotation and scale relative to the nearest object
// above it that has a Transform (objects without one count as no change), so moving a parent
// moves its children. Reparenting is SceneObject::SetParent and keeps the local values.
// Main thread only.
class Transform : public Component, public Cloneable {
public:
    // The object's Transform, added when it has none.
    static std::shared_ptr<Transform> Of(SceneObject& object);

    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& position) { localPosition_ = position; }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& rotation) { localRotation_ = rotation.normalized(); }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale) { localScale_ = scale; }
    // Degrees, each in [0, 360).
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        localRotation_ = Quaternion::Euler(degrees);
    }

    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    // Turns the object to face the direction (nothing for a zero one).
    void SetForward(const Vector3& forward);

    // Turns the object by degrees about an axis through a world point: its position swings
    // round the point and its rotation turns with it.
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

    // The Transform of the nearest object above that has one, or null.
    Transform* parent() const;

    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

private:
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
};

}  // namespace vorn::engine

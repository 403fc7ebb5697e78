#pragma once

#include "engine/core/Vectors.h"

namespace vorn::engine {

// A rotation of the scene's left-handed axes (x right, y up, z forward). Angles are degrees;
// Euler angles turn about z, then x, then y, so (pitch, yaw, roll) reads as a camera's.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static Quaternion Identity() { return {}; }
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    static Quaternion Euler(const Vector3& degrees);
    // Facing forward with up turned square to it; the identity for a zero forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = {0, 1, 0});
    static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(const Vector3& v) const;
    // Each angle in [0, 360).
    Vector3 eulerAngles() const;
    Quaternion normalized() const;
};

}  // namespace vorn::engine

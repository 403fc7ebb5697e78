/*
 * Builds rotations from an axis and angle, Euler angles or a viewing direction, combines them,
 * turns vectors with them and converts them back to Euler angles. Angles are degrees at the
 * interface and radians inside. Euler and eulerAngles must keep the same axis order, or a round
 * trip breaks. Zero-length axes, directions and quaternions give a default Quaternion instead of a
 * division by zero.
 */
#include "engine/core/Quaternion.h"

#include <cmath>
#include <numbers>

namespace vorn::engine {
namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180;

// fmod keeps the sign, so -90 becomes 270. A tiny negative plus 360 can round to 360 itself, which
// the last line turns into 0.
float Positive360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360;
    return d >= 360 ? 0 : d;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 a = axis.normalized();
    if (a == Vector3{}) return {};
    // A quaternion holds half the angle: 90 degrees about y gives y and w of about 0.707.
    const float half = degrees * kRadians / 2;
    const float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(const Vector3& degrees) {
    // The rightmost factor acts first: z, then x, then y.
    return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) *
           AngleAxis(degrees.z, {0, 0, 1});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3{}) return {};
    Vector3 r = Vector3::Cross(up, f).normalized();
    if (r == Vector3{}) {
        // Up along forward: any up square to it will do.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{0, 0, 1}, f)
                .normalized();
    }
    // Already of unit length, since f and r are square to each other. It can differ from the given
    // up, which only sets the roll.
    const Vector3 u = Vector3::Cross(f, r);
    // The rotation whose matrix has the columns r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    Quaternion q;
    // Each branch divides by four times the component it finds from the diagonal, chosen to stay
    // well away from zero. A half turn about y has trace -1 and takes the m11 branch: s is 4 and y
    // is 1.
    const float trace = m00 + m11 + m22;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    // v + 2w (q x v) + 2 q x (q x v), with q the vector part.
    const Vector3 q{x, y, z};
    const Vector3 t = Vector3::Cross(q, v) * 2;
    return v + t * w + Vector3::Cross(q, t);
}

Vector3 Quaternion::eulerAngles() const {
    // The matrix terms below hold only for a unit quaternion.
    const Quaternion q = normalized();
    const float m02 = 2 * (q.x * q.z + q.w * q.y);
    const float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    const float m12 = 2 * (q.y * q.z - q.w * q.x);
    const float m10 = 2 * (q.x * q.y + q.w * q.z);
    const float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const float m20 = 2 * (q.x * q.z - q.w * q.y);
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: the roll is folded into the yaw.
        ex = sx > 0 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
        // Only yaw and roll combined can be recovered here: Euler(90, 30, 10) comes back as about
        // (90, 20, 0).
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {Positive360(ex / kRadians), Positive360(ey / kRadians), Positive360(ez / kRadians)};
}

Quaternion Quaternion::normalized() const {
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negation so that a NaN length also takes this exit.
    if (!(length > 1e-12f)) return {};
    return {x / length, y / length, z / length, w / length};
}

}  // namespace vorn::engine

#pragma once

namespace vorn::runtime {

// Plain single-precision values for the helpers' geometry and colours.
struct Vector2 {
    float x = 0, y = 0;
    bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3&) const = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;
};

// What the camera helpers need of a camera; the rendering side implements it.
class VornCameraView {
public:
    virtual ~VornCameraView() = default;
    virtual Vector3 position() const = 0;
    virtual Vector3 forward() const = 0;
    virtual Vector3 WorldToViewportPoint(const Vector3& world) const = 0;
    // Origin and direction of the ray through a screen point.
    virtual void ScreenPointToRay(const Vector3& screen, Vector3* origin, Vector3* direction) const = 0;
    virtual float orthographicSize() const = 0;
    virtual int pixelHeight() const = 0;
};

}  // namespace vorn::runtime

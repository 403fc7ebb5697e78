#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Vectors.h"

namespace vorn::engine {

class Transform;

// An orthographic camera. Its place (position and a facing given by forward and up) is the
// Transform of its object when the object has one, else a place of its own. The view is
// orthographicSize world units from its centre to its top edge and pixelWidth by pixelHeight
// pixels; screen points are pixels from the lower-left corner, with z the distance in front of
// the camera. Main thread only, as every component.
class Camera : public Component {
public:
    // The first active and enabled camera whose object is tagged "MainCamera", or null.
    static std::shared_ptr<Camera> main();

    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;
    // Faces forward, with up turned to be square to it. False (nothing changes) for a zero
    // forward or an up along it.
    bool SetRotation(const Vector3& forward, const Vector3& up = {0, 1, 0});

    float orthographicSize() const { return orthographicSize_; }
    // Ignored unless positive.
    void SetOrthographicSize(float size);
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Ignored unless both are positive.
    void SetPixelSize(int width, int height);
    float aspect() const {
        return static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
    }
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }

    // (0, 0) is the view's lower-left corner and (1, 1) its upper-right one.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane, along forward.
    Ray ScreenPointToRay(const Vector3& screen) const;

private:
    Transform* OwnTransform() const;

    Vector3 position_{0, 0, -10};
    Vector3 forward_{0, 0, 1};
    Vector3 up_{0, 1, 0};
    Vector3 right_{1, 0, 0};
    float orthographicSize_ = 5;
    int pixelWidth_ = 1280;
    int pixelHeight_ = 720;
    float nearClipPlane_ = 0.3f;
};

}  // namespace vorn::engine

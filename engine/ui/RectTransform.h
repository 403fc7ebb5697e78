#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vectors.h"

namespace vorn::engine::ui {

// The rectangle of a UI node. The stand-in does no layout: the world position (of the
// rectangle's centre, its pivot) and the anchored position are set independently, and
// nodes do not rotate. Main thread only.
class RectTransform : public Component {
public:
    const Vector3& position() const { return position_; }
    void SetPosition(const Vector3& position) { position_ = position; }
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& position) { anchoredPosition_ = position; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale) { localScale_ = scale; }
    // localScale times that of every rectangle above it.
    Vector3 lossyScale() const;
    const Vector2& size() const { return size_; }
    void SetSize(const Vector2& size) { size_ = size; }
    // In local units, centred on the pivot.
    Rect rect() const { return {-size_.x / 2, -size_.y / 2, size_.x, size_.y}; }

    // A world point in this node's local units: its offset from position divided by the
    // lossy scale (an axis scaled to 0 gives 0).
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformPoint(const Vector3& local) const;

private:
    Vector3 position_;
    Vector2 anchoredPosition_;
    Vector3 localScale_{1, 1, 1};
    Vector2 size_{100, 100};
};

}  // namespace vorn::engine::ui

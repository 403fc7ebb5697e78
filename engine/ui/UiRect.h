#pragma once

#include "engine/core/Clone.h"
#include "engine/core/Component.h"
#include "engine/core/Vectors.h"

namespace vorn::engine::ui {

// The rectangle of a UI node, laid out in its parent's rectangle: the anchors are fractions
// of the parent's rectangle (a point when minimum and maximum agree), the size delta is what
// the rectangle measures beyond the distance between the anchors, the pivot is a fraction of
// the rectangle itself, and the anchored position places the pivot relative to the anchors'
// reference point. A node whose parent has no rectangle is laid out in a rectangle of size 0.
// Local units are centred on the pivot. Nodes do not rotate.
//
// The world position (of the pivot) is a setting of its own that screen-point queries read;
// the canvas-space placement that layout, masks, pointer clicks and pictures use comes from the
// anchors and anchored positions up the tree (see CanvasSpace). Changing the size, anchors
// or pivot tells the UI components of the node and of every node below it.
// Main thread only.
class UiRect : public Component, public Cloneable {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    const Vector3& position() const { return position_; }
    void SetPosition(const Vector3& position) { position_ = position; }
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(const Vector2& position) { anchoredPosition_ = position; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale) { localScale_ = scale; }
    // localScale times that of every rectangle above it.
    Vector3 lossyScale() const;

    const Vector2& anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& anchor);
    const Vector2& anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& anchor);
    const Vector2& pivot() const { return pivot_; }
    void SetPivot(const Vector2& pivot);
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& sizeDelta);

    // The rectangle's size now: the parent's size between the anchors plus the size delta.
    Vector2 size() const;
    // Sets the size delta so that the rectangle has this size with its current anchors.
    void SetSize(const Vector2& size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // In local units: the lower-left corner is -pivot times the size.
    Rect rect() const;
    // Where the pivot lies in the parent's local units.
    Vector2 localPositionInParent() const;
    // The rectangle of the parent node, or null.
    UiRect* parentRect() const;

    // A world point in this node's local units: its offset from position divided by the
    // lossy scale (an axis scaled to 0 gives 0).
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformPoint(const Vector3& local) const;

    // Copies every setting from another rectangle.
    void CopySettingsFrom(const UiRect& other);
    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

private:
    void DimensionsChanged();

    Vector3 position_;
    Vector2 anchoredPosition_;
    Vector3 localScale_{1, 1, 1};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace vorn::engine::ui

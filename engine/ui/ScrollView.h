#pragma once

#include <memory>

#include "engine/core/Vectors.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

class UiRect;

// A scroll view: a content rectangle moved inside a viewport (the view's own rectangle when
// no viewport is set; the content must lie below it). Positions are normalised, 0 at the
// bottom (or left) and 1 at the top (or right), and kept within [0, 1]. Without content the
// positions are plain stored values.
//
// The late update moves the content by its velocity when inertia is on (the velocity decays
// by decelerationRate per second and stops below 1 unit per second), keeps it within its
// bounds, and raises onValueChanged with the normalised position whenever that changed since
// the last late update. Scroll stands in for a drag. Main thread only.
class ScrollView : public UiComponent {
public:
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }

    const std::shared_ptr<UiRect>& content() const { return content_; }
    void SetContent(std::shared_ptr<UiRect> content) { content_ = std::move(content); }
    const std::shared_ptr<UiRect>& viewport() const { return viewport_; }
    void SetViewport(std::shared_ptr<UiRect> viewport) { viewport_ = std::move(viewport); }
    // The viewport, else the view's own rectangle (null without either).
    UiRect* viewRect() const;

    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate) { decelerationRate_ = rate; }
    const Vector2& velocity() const { return velocity_; }
    void SetVelocity(const Vector2& velocity) { velocity_ = velocity; }

    // Moves the content by delta layout units along the axes that scroll, within its bounds.
    void Scroll(const Vector2& delta);

    UIEvent<Vector2>& onValueChanged() { return onValueChanged_; }

protected:
    void AfterUpdate() override;

private:
    // Along one axis (0 x, 1 y): how far the content can move, and where it is.
    struct Span {
        float travel = 0;  // content size beyond the view's
        float offset = 0;  // view minimum minus content minimum
    };
    bool HasContent() const;
    Span SpanOf(int axis) const;
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);
    void Clamp();

    std::shared_ptr<UiRect> content_;
    std::shared_ptr<UiRect> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    Vector2 velocity_;
    float vertical0_ = 1.0f;  // stored positions while there is no content
    float horizontal0_ = 0.0f;
    Vector2 previous_{-1, -1};
    double lastLate_ = 0;  // unscaled time of the last late update
    bool hasPrevious_ = false;
    UIEvent<Vector2> onValueChanged_;
};

}  // namespace vorn::engine::ui

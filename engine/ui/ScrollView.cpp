/*
 * Slides a content rectangle under a viewport and expresses its place as a position from 0 to 1
 * per axis. SpanOf measures both rectangles in the view's units, and reading, setting and clamping
 * all work from its result. HasContent must have passed before SpanOf or Clamp runs, as they
 * dereference the content and view unchecked. AfterUpdate applies the velocity first and compares
 * positions afterwards, so one event covers every move since the last pass.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

UiRect* ScrollView::viewRect() const {
    VORN_MAIN_THREAD_ONLY("ScrollView::viewRect");
    if (Alive(viewport_)) return viewport_.get();
    return sceneObject() ? sceneObject()->Get<UiRect>().get() : nullptr;
}

// Also false when no placement of the content within the view is found, since SpanOf dereferences
// that placement.
bool ScrollView::HasContent() const {
    auto* view = viewRect();
    return Alive(content_) && view && content_->sceneObject() && view->sceneObject() &&
           CanvasSpace::LocalToAncestor(*content_->sceneObject(), *view->sceneObject());
}

// With a view 100 high and content 300 high, travel is 200; if the content's bottom lies 50 below
// the view's, offset is 50 and the position reads 50 / 200 = 0.25.
ScrollView::Span ScrollView::SpanOf(int axis) const {
    auto* view = viewRect();
    const auto placement =
        CanvasSpace::LocalToAncestor(*content_->sceneObject(), *view->sceneObject());
    const Rect c = content_->rect();
    const Vector2 contentMin = placement->Apply(c.min());
    const Vector2 contentMax = placement->Apply(c.max());
    const Rect v = view->rect();
    if (axis == 0) return {(contentMax.x - contentMin.x) - v.width, v.xMin() - contentMin.x};
    return {(contentMax.y - contentMin.y) - v.height, v.yMin() - contentMin.y};
}

float ScrollView::Normalized(int axis) const {
    if (!HasContent()) return axis == 0 ? horizontal0_ : vertical0_;
    const Span s = SpanOf(axis);
    // Returning here also keeps a zero travel out of the division below.
    if (s.travel <= 0) return s.offset > 0 ? 1.0f : 0.0f;  // nothing to scroll
    return std::clamp(s.offset / s.travel, 0.0f, 1.0f);
}

void ScrollView::SetNormalized(int axis, float value) {
    // NaN is handled first because std::clamp would pass it through.
    value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (!HasContent()) {
        (axis == 0 ? horizontal0_ : vertical0_) = value;
        return;
    }
    const Span s = SpanOf(axis);
    if (s.travel <= 0) return;
    // Moving the content by d lowers the offset by d.
    const float move = s.offset - value * s.travel;
    // With travel 200 and offset 50, a value of 1 gives a move of 50 - 200 = -150, which brings
    // the offset to 200.
    Vector2 p = content_->anchoredPosition();
    (axis == 0 ? p.x : p.y) += move;
    content_->SetAnchoredPosition(p);
}

float ScrollView::verticalNormalizedPosition() const {
    VORN_MAIN_THREAD_ONLY("ScrollView::verticalNormalizedPosition");
    return Normalized(1);
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    VORN_MAIN_THREAD_ONLY("ScrollView::SetVerticalNormalizedPosition");
    SetNormalized(1, value);
}

float ScrollView::horizontalNormalizedPosition() const {
    VORN_MAIN_THREAD_ONLY("ScrollView::horizontalNormalizedPosition");
    return Normalized(0);
}

void ScrollView::SetHorizontalNormalizedPosition(float value) {
    VORN_MAIN_THREAD_ONLY("ScrollView::SetHorizontalNormalizedPosition");
    SetNormalized(0, value);
}

void ScrollView::Clamp() {
    for (int axis = 0; axis < 2; ++axis) {
        const Span s = SpanOf(axis);
        // Content smaller than the view has a negative travel, so the ends swap: a travel of -40
        // allows offsets from -40 to 0, which keeps the content inside the view. std::clamp needs
        // the lower bound first.
        const float low = std::min(0.0f, s.travel);  // offset range [0, travel]
        const float high = std::max(0.0f, s.travel);
        const float wanted = std::clamp(s.offset, low, high);
        if (wanted == s.offset) continue;
        // Past an edge, the content is moved back by the excess and the velocity on that axis is
        // dropped, so inertia stops pushing against the edge.
        Vector2 p = content_->anchoredPosition();
        (axis == 0 ? p.x : p.y) += s.offset - wanted;
        content_->SetAnchoredPosition(p);
        (axis == 0 ? velocity_.x : velocity_.y) = 0;
    }
}

void ScrollView::Scroll(const Vector2& delta) {
    VORN_MAIN_THREAD_ONLY("ScrollView::Scroll");
    if (!HasContent()) return;
    Vector2 p = content_->anchoredPosition();
    if (horizontal_) p.x += delta.x;
    if (vertical_) p.y += delta.y;
    content_->SetAnchoredPosition(p);
    Clamp();
}

void ScrollView::AfterUpdate() {
    if (HasContent()) {
        auto* engine = Engine::Current();
        const double time = engine ? engine->unscaledTime() : 0;
        // The first pass has no earlier time to measure from, so it moves nothing.
        const auto dt = static_cast<float>(hasPrevious_ ? time - lastLate_ : 0);
        lastLate_ = time;
        if (inertia_ && dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
            Scroll(velocity_ * dt);
            // Raising the rate to the elapsed time makes the decay independent of the frame rate:
            // at 0.135, a velocity of 100 is 13.5 after one second, however many steps that second
            // took.
            velocity_ = velocity_ * std::pow(decelerationRate_, dt);
            if (std::fabs(velocity_.x) < 1) velocity_.x = 0;
            if (std::fabs(velocity_.y) < 1) velocity_.y = 0;
        }
    }
    const Vector2 now = normalizedPosition();
    // The first pass only records a starting value. The position was read before the listeners
    // run, so a move made by one of them is reported in the next pass.
    if (hasPrevious_ && !(now == previous_)) onValueChanged_.Invoke(now);
    previous_ = now;
    hasPrevious_ = true;
}

}  // namespace vorn::engine::ui

/*
 * Keeps a canvas's scale factor and root rectangle matched to the screen. Handle gets the scale
 * from ComputeScaleFactor, passes it to the canvas and sizes the rectangle to the screen divided
 * by that scale. Enabling registers Handle as a will-render listener, and disabling removes it
 * again.
 */
#include "engine/ui/CanvasFit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

void CanvasFit::SetReferenceResolution(const Vector2& resolution) {
    VORN_MAIN_THREAD_ONLY("CanvasFit::SetReferenceResolution");
    // ComputeScaleFactor divides by both sides, so zero must never be stored; NaN fails the test
    // as well.
    if (resolution.x > 0 && resolution.y > 0) referenceResolution_ = resolution;
}

void CanvasFit::SetMatchWidthOrHeight(float match) {
    VORN_MAIN_THREAD_ONLY("CanvasFit::SetMatchWidthOrHeight");
    // NaN fails the comparison and becomes 0.
    matchWidthOrHeight_ = match >= 0 ? std::min(match, 1.0f) : 0;
}

void CanvasFit::SetScaleFactor(float factor) {
    VORN_MAIN_THREAD_ONLY("CanvasFit::SetScaleFactor");
    if (factor > 0) scaleFactor_ = factor;
}

float CanvasFit::ComputeScaleFactor() const {
    VORN_MAIN_THREAD_ONLY("CanvasFit::ComputeScaleFactor");
    if (uiScaleMode_ != ScaleMode::ScaleWithScreenSize) return scaleFactor_;
    const float widthScale = static_cast<float>(Screen::width()) / referenceResolution_.x;
    const float heightScale = static_cast<float>(Screen::height()) / referenceResolution_.y;
    switch (screenMatchMode_) {
        case ScreenMatchMode::Expand:
            return std::min(widthScale, heightScale);
        case ScreenMatchMode::Shrink:
            return std::max(widthScale, heightScale);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending logarithms makes doubling and halving cancel out. With an 800x600 reference and a
    // 1600x300 screen the scales are 2 and 0.5, the logs 1 and -1, and a match of 0.5 gives 2^0 =
    // 1.
    const float logWidth = std::log2(widthScale), logHeight = std::log2(heightScale);
    return std::pow(2.0f, logWidth + (logHeight - logWidth) * matchWidthOrHeight_);
}

void CanvasFit::Handle() {
    VORN_MAIN_THREAD_ONLY("CanvasFit::Handle");
    auto* object = sceneObject();
    if (!object || !IsActive()) return;
    const float scale = ComputeScaleFactor();
    if (auto canvas = object->Get<Canvas>()) canvas->SetScaleFactor(scale);
    if (auto rect = object->Get<UiRect>()) {
        // A 1600 pixel wide screen at scale 2 gives a root 800 units wide.
        const Vector2 size{static_cast<float>(Screen::width()) / scale,
                           static_cast<float>(Screen::height()) / scale};
        if (rect->size() != size) rect->SetSize(size);
    }
}

void CanvasFit::OnEnabled() {
    // A weak reference, so the listener does not keep the component alive.
    std::weak_ptr<Component> self = weak_from_this();
    willRenderId_ = Canvas::AddWillRenderCanvases([self] {
        if (auto c = self.lock()) static_cast<CanvasFit&>(*c).Handle();
    });
    Handle();
}

void CanvasFit::OnDisable() {
    Canvas::RemoveWillRenderCanvases(willRenderId_);
    // Ids start at 1, so 0 stands for no listener.
    willRenderId_ = 0;
    if (auto* object = sceneObject())
        if (auto canvas = object->Get<Canvas>()) canvas->SetScaleFactor(1);
}

}  // namespace vorn::engine::ui

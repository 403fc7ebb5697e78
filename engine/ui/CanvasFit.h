#pragma once

#include "engine/core/Vectors.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

// Sizes the canvas on its object to the screen: it sets the canvas's scale factor (screen
// pixels per layout unit) and the root rectangle to the screen's size in layout units.
// - ConstantPixelSize: the scale factor as set.
// - ScaleWithScreenSize: the screen against the reference resolution, by width (match 0),
//   by height (match 1) or logarithmically between, or as the smaller (Expand) or larger
//   (Shrink) of the two scales.
// - ConstantPhysicalSize: as ConstantPixelSize (the stand-in has no screen density).
// It applies itself when enabled, every frame, and before every canvas update.
// Main thread only.
class CanvasFit : public UiComponent {
public:
    enum class ScaleMode {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2
    };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode() const { return uiScaleMode_; }
    void SetUiScaleMode(ScaleMode mode) { uiScaleMode_ = mode; }
    const Vector2& referenceResolution() const { return referenceResolution_; }
    // Ignored unless both sides are positive.
    void SetReferenceResolution(const Vector2& resolution);
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode) { screenMatchMode_ = mode; }
    // Kept within [0, 1].
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match);
    float scaleFactor() const { return scaleFactor_; }
    // Ignored unless positive.
    void SetScaleFactor(float factor);

    // The scale factor for the current screen.
    float ComputeScaleFactor() const;
    // Applies the scale to the canvas and its root rectangle now.
    void Handle();

protected:
    void OnEnabled() override;
    void OnDisable() override;
    void Update() override { Handle(); }

private:
    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution_{800, 600};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0;
    float scaleFactor_ = 1;
    int willRenderId_ = 0;
};

}  // namespace vorn::engine::ui

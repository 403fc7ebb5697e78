#pragma once

#include "engine/core/Animator.h"
#include "engine/core/Component.h"

namespace vorn::engine::ui {

// Base of the UI components: active means enabled on an object active in the scene.
// Main thread only.
class UiComponent : public Component, public AnimatedPropertiesListener {
public:
    virtual bool IsActive() const { return isActiveAndEnabled(); }
    // An animator on the object has just written animated properties.
    void OnDidApplyAnimationProperties() override {}
    // The rectangle of the object (or of one above it) changed size, anchors or pivot.
    virtual void OnUiRectDimensionsChange() {}
};

}  // namespace vorn::engine::ui

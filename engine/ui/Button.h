#pragma once

#include "engine/core/Clone.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

// The click event of a button.
class ButtonClickedEvent : public UIEvent<> {};

// A button. A left click (or Press, which stands in for one) fires onClick when the button
// is active, enabled and interactable. A copy keeps the settings, not the listeners.
// Main thread only.
class Button : public UiComponent, public IClickHandler, public Cloneable {
public:
    ButtonClickedEvent& onClick() { return onClick_; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // True when the click reached the listeners.
    bool Press();

    void OnClicked(PointerInfo& eventData) override;
    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

private:
    ButtonClickedEvent onClick_;
    bool interactable_ = true;
};

}  // namespace vorn::engine::ui

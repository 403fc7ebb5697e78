#pragma once

#include <memory>

#include "engine/core/Clone.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

class ToggleSet;

// An on/off switch. Its graphic (a check mark) is enabled while it is on. A left click flips
// it when active and interactable. In an active group, switching one on switches the others
// off, and the last one on cannot be switched off unless the group allows it. onValueChanged
// is raised with the new value whenever the value changes, unless told not to notify. A copy
// keeps the settings (its group and graphic mapped into the copied tree), not the listeners.
// Main thread only.
class Toggle : public UiComponent, public IClickHandler, public Cloneable {
public:
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    UIEvent<bool>& onValueChanged() { return onValueChanged_; }

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    const std::shared_ptr<Graphic>& graphic() const { return graphic_; }
    void SetGraphic(std::shared_ptr<Graphic> graphic);
    const std::shared_ptr<ToggleSet>& group() const { return group_; }
    // Leaves the old group and joins the new one (null: none).
    void SetGroup(std::shared_ptr<ToggleSet> group);

    void OnClicked(PointerInfo& eventData) override;
    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnabled() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ToggleSet;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    bool interactable_ = true;
    std::shared_ptr<Graphic> graphic_;
    std::shared_ptr<ToggleSet> group_;
    UIEvent<bool> onValueChanged_;
};

}  // namespace vorn::engine::ui

#pragma once

#include <memory>
#include <vector>

#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

class Toggle;

// Keeps at most one of its toggles on. Toggles join it while they are enabled.
// Main thread only.
class ToggleSet : public UiComponent {
public:
    // Whether the last toggle on may be switched off; false by default.
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Switches every other toggle off; they notify when sendCallback is set.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    // Switches every toggle off, even the last one, notifying when sendCallback is set.
    void SetAllTogglesOff(bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<std::shared_ptr<Toggle>> ActiveToggles() const;
    std::vector<std::shared_ptr<Toggle>> toggles() const;

private:
    std::vector<std::weak_ptr<Toggle>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace vorn::engine::ui

/*
 * Tracks toggles and switches the others off when one comes on. The list holds weak pointers, so
 * membership does not keep a toggle alive. Loops that call into toggles run over the fresh list
 * from toggles(), so a callback may register or unregister one without disturbing the loop.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/ui/Toggle.h"

namespace vorn::engine::ui {

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::RegisterToggle");
    // A toggle can be registered more than once, by enabling and by joining; it is listed once.
    for (auto& w : toggles_)
        if (w.lock().get() == &toggle) return;
    toggles_.push_back(std::static_pointer_cast<Toggle>(toggle.shared_from_this()));
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::UnregisterToggle");
    // Entries whose toggle is gone are dropped on the same pass.
    std::erase_if(toggles_, [&](const auto& w) {
        auto t = w.lock();
        return !t || t.get() == &toggle;
    });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::NotifyToggleOn");
    // Toggle::Set returns at once for those already off, so only real changes raise callbacks.
    for (auto& t : toggles())
        if (t.get() != &toggle) t->Set(false, sendCallback);
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::SetAllTogglesOff");
    const bool allowed = allowSwitchOff_;
    // Without this, Toggle::Set could refuse to switch the last one off; the former setting is put
    // back after the loop.
    allowSwitchOff_ = true;
    for (auto& t : toggles()) t->Set(false, sendCallback);
    allowSwitchOff_ = allowed;
}

bool ToggleGroup::AnyTogglesOn() const {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::AnyTogglesOn");
    for (auto& t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<std::shared_ptr<Toggle>> ToggleGroup::ActiveToggles() const {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::ActiveToggles");
    std::vector<std::shared_ptr<Toggle>> on;
    // Chosen by isOn alone; whether a toggle is enabled is not tested here.
    for (auto& t : toggles())
        if (t->isOn()) on.push_back(t);
    return on;
}

std::vector<std::shared_ptr<Toggle>> ToggleGroup::toggles() const {
    VORN_MAIN_THREAD_ONLY("ToggleGroup::toggles");
    std::vector<std::shared_ptr<Toggle>> live;
    for (auto& w : toggles_)
        if (auto t = w.lock(); t && !t->IsDestroyed()) live.push_back(std::move(t));
    return live;
}

}  // namespace vorn::engine::ui

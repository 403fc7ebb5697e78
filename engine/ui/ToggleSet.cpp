/*
 * Holds toggles by weak reference, so membership does not keep a toggle alive. The switching and
 * query methods go through toggles(), which turns the weak list into owning pointers and leaves
 * out dead or destroyed ones. That snapshot lets a callback register or unregister toggles while a
 * loop runs.
 */
#include "engine/ui/ToggleSet.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/ui/Toggle.h"

namespace vorn::engine::ui {

void ToggleSet::RegisterToggle(Toggle& toggle) {
    VORN_MAIN_THREAD_ONLY("ToggleSet::RegisterToggle");
    // Registering a toggle again leaves its single entry in place.
    for (auto& w : toggles_)
        if (w.lock().get() == &toggle) return;
    toggles_.push_back(std::static_pointer_cast<Toggle>(toggle.shared_from_this()));
}

void ToggleSet::UnregisterToggle(Toggle& toggle) {
    VORN_MAIN_THREAD_ONLY("ToggleSet::UnregisterToggle");
    // Expired entries are swept out here too, since toggles() skips them but leaves them in the
    // list.
    std::erase_if(toggles_, [&](const auto& w) {
        auto t = w.lock();
        return !t || t.get() == &toggle;
    });
}

void ToggleSet::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    VORN_MAIN_THREAD_ONLY("ToggleSet::NotifyToggleOn");
    for (auto& t : toggles())
        if (t.get() != &toggle) t->Set(false, sendCallback);
}

void ToggleSet::SetAllTogglesOff(bool sendCallback) {
    VORN_MAIN_THREAD_ONLY("ToggleSet::SetAllTogglesOff");
    const bool allowed = allowSwitchOff_;
    // Raised for the loop so that even the last toggle on may go off; the earlier setting returns
    // afterwards.
    allowSwitchOff_ = true;
    for (auto& t : toggles()) t->Set(false, sendCallback);
    allowSwitchOff_ = allowed;
}

bool ToggleSet::AnyTogglesOn() const {
    VORN_MAIN_THREAD_ONLY("ToggleSet::AnyTogglesOn");
    for (auto& t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<std::shared_ptr<Toggle>> ToggleSet::ActiveToggles() const {
    VORN_MAIN_THREAD_ONLY("ToggleSet::ActiveToggles");
    std::vector<std::shared_ptr<Toggle>> on;
    for (auto& t : toggles())
        if (t->isOn()) on.push_back(t);
    return on;
}

std::vector<std::shared_ptr<Toggle>> ToggleSet::toggles() const {
    VORN_MAIN_THREAD_ONLY("ToggleSet::toggles");
    std::vector<std::shared_ptr<Toggle>> live;
    for (auto& w : toggles_)
        if (auto t = w.lock(); t && !t->IsDestroyed()) live.push_back(std::move(t));
    return live;
}

}  // namespace vorn::engine::ui

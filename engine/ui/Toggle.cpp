/*
 * Keeps an on/off state in step with a check mark and a group. Clicks and both public setters end
 * in Set, which may refuse to switch off for the group's sake and has the group switch the others
 * off after switching on. A toggle keeps its group pointer while disabled but is registered there
 * only from enabling to disabling.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ToggleSet.h"

namespace vorn::engine::ui {

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    const bool grouped = group_ && group_->IsActive() && IsActive();
    if (!on && grouped && !group_->allowSwitchOff()) {
        bool otherOn = false;
        for (auto& t : group_->toggles())
            if (t.get() != this && t->isOn()) otherOn = true;
        if (!otherOn) return;  // the group keeps one on
    }
    // Stored before the group is told: the others are switched off through this same method, and
    // its test for another toggle that is on must find this one, or the last of them would refuse.
    isOn_ = on;
    if (isOn_ && grouped) group_->NotifyToggleOn(*this, notify);
    ShowGraphic();
    if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::SetGraphic(std::shared_ptr<Graphic> graphic) {
    VORN_MAIN_THREAD_ONLY("Toggle::SetGraphic");
    graphic_ = std::move(graphic);
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Alive(graphic_)) graphic_->SetEnabled(isOn_);
}

void Toggle::SetGroup(std::shared_ptr<ToggleSet> group) {
    VORN_MAIN_THREAD_ONLY("Toggle::SetGroup");
    if (group == group_) return;
    if (Alive(group_)) group_->UnregisterToggle(*this);
    group_ = std::move(group);
    if (Alive(group_) && IsActive()) group_->RegisterToggle(*this);
    // A toggle that joins while on takes over the group, and the ones it switches off notify their
    // listeners.
    if (isOn_ && Alive(group_) && group_->IsActive() && IsActive())
        group_->NotifyToggleOn(*this, true);
}

void Toggle::OnClicked(PointerInfo& eventData) {
    if (eventData.button != PointerButton::Left || !IsActive() || !interactable_) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnabled() {
    if (Alive(group_)) group_->RegisterToggle(*this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (Alive(group_)) group_->UnregisterToggle(*this);
}

void Toggle::OnDestroy() {
    if (Alive(group_)) group_->UnregisterToggle(*this);
}

std::shared_ptr<Component> Toggle::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<Toggle>();
    c->isOn_ = isOn_;
    c->interactable_ = interactable_;
    c->graphic_ = graphic_;
    c->group_ = group_;  // joined once mapped
    return c;
}

void Toggle::RemapReferences(const CloneMap& map) {
    graphic_ = map.Map(graphic_);
    auto group = map.Map(group_);
    // Cleared first because SetGroup returns early for an equal group, so a copy whose group maps
    // to itself would not be registered.
    group_ = nullptr;
    SetGroup(std::move(group));
}

}  // namespace vorn::engine::ui

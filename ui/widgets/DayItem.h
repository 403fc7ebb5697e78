#pragma once

#include <memory>

#include "engine/core/Clone.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UiComponent.h"
#include "runtime/text/TimeZone.h"

namespace vorn::ui {

// The click event of a day cell, with the cell's date.
using DateClickEvent = engine::ui::UIEvent<runtime::LocalDateTime>;

// One day cell of a date picker: setting its date writes the day of the month (no leading
// zero) into its label; a pointer click raises onClick with the date. A copy keeps its label,
// toggle and date (mapped into the copied tree), not the listeners. Main thread only.
class DayItem : public engine::ui::UiComponent,
                public engine::ui::IClickHandler,
                public engine::Cloneable {
public:
    const std::shared_ptr<engine::ui::Text>& label() const { return label_; }
    void SetLabel(std::shared_ptr<engine::ui::Text> label) { label_ = std::move(label); }
    const std::shared_ptr<engine::ui::Toggle>& toggle() const { return toggle_; }
    void SetToggle(std::shared_ptr<engine::ui::Toggle> toggle) { toggle_ = std::move(toggle); }
    const runtime::LocalDateTime& date() const { return date_; }
    void SetDate(const runtime::LocalDateTime& date);
    DateClickEvent& onClick() { return onClick_; }

    void OnClicked(engine::ui::PointerInfo& eventData) override;
    std::shared_ptr<engine::Component> CloneOnto(engine::SceneObject& copy) const override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    std::shared_ptr<engine::ui::Text> label_;
    std::shared_ptr<engine::ui::Toggle> toggle_;
    runtime::LocalDateTime date_{};
    DateClickEvent onClick_;
};

}  // namespace vorn::ui

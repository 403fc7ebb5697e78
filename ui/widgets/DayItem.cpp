/*
 * Keeps a cell's label in step with its date and hands that date to click listeners. Cloning takes
 * two steps: CloneOnto copies the references as they are, still pointing into the source tree, and
 * RemapReferences then turns them to the copied objects.
 */
#include "ui/widgets/DayItem.h"

#include <chrono>
#include <string>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::ui {

void DayItem::SetDate(const runtime::LocalDateTime& date) {
    VORN_MAIN_THREAD_ONLY("DayItem::SetDate");
    date_ = date;
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(date)};
    // The label shows only the day, while date_ keeps the full value.
    if (engine::Alive(label_)) label_->SetText(std::to_string(static_cast<unsigned>(ymd.day())));
}

void DayItem::OnClicked(engine::ui::PointerInfo& /*eventData*/) {
    onClick_.Invoke(date_);
}

std::shared_ptr<engine::Component> DayItem::CloneOnto(engine::SceneObject& copy) const {
    auto c = copy.Attach<DayItem>();
    c->label_ = label_;
    c->toggle_ = toggle_;
    c->date_ = date_;
    return c;
}

void DayItem::RemapReferences(const engine::CloneMap& map) {
    map.Remap(label_);
    map.Remap(toggle_);
}

}  // namespace vorn::ui

/*
 * Turns a fraction into a fill and a text. Setters store their value and, if it changed, register
 * the active bar for a layout rebuild; Rebuild then writes the fill and the label in UpdateFill.
 * Several changes before one canvas update are therefore shown together, and reading the fill or
 * label before it gives the old state.
 */
#include "ui/widgets/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MainThreadCheck.h"
#include "runtime/common/NumberPatternFormat.h"

namespace vorn::ui {

using runtime::NumberPatternFormat;

namespace {
// Reports whether the field changed, so that setting an equal value costs no rebuild. NaN equals
// nothing, so storing it counts as a change each time.
template <class T>
bool Store(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}
}  // namespace

void ProgressBar::SetType(Type type) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetType");
    if (Store(type_, type)) SetDirty();
}

void ProgressBar::SetFill(std::shared_ptr<engine::ui::Image> fill) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetFill");
    if (Store(fill_, std::move(fill))) SetDirty();
}

void ProgressBar::SetFillTransform(std::shared_ptr<engine::ui::UiRect> rect) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetFillTransform");
    if (Store(fillTransform_, std::move(rect))) SetDirty();
}

void ProgressBar::SetLength(float length) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetLength");
    if (Store(length_, length)) SetDirty();
}

void ProgressBar::SetLabel(std::shared_ptr<engine::ui::Text> label) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetLabel");
    if (Store(label_, std::move(label))) SetDirty();
}

void ProgressBar::SetIsPercent(bool on) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetIsPercent");
    if (Store(isPercent_, on)) SetDirty();
}

void ProgressBar::SetPrecision(int precision) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetPrecision");
    if (Store(precision_, precision)) SetDirty();
}

void ProgressBar::SetTotalValue(float total) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetTotalValue");
    if (Store(totalValue_, total)) SetDirty();
}

void ProgressBar::SetPercent(float percent) {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetPercent");
    // The given value is compared before clamping: on a bar already at 1, setting 1.5 marks it
    // again although the stored value stays 1.
    if (percent == percent_) return;
    // NaN is handled first because std::clamp would pass it through.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 1.0f);
    SetDirty();
}

void ProgressBar::SetDirty() {
    VORN_MAIN_THREAD_ONLY("ProgressBar::SetDirty");
    // An inactive bar keeps the new value but does not register.
    if (IsActive()) engine::ui::CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*this);
}

// Does the same work whatever the stage.
void ProgressBar::Rebuild(engine::ui::CanvasRefreshStage /*stage*/) {
    UpdateFill();
}

std::string ProgressBar::LabelText() const {
    VORN_MAIN_THREAD_ONLY("ProgressBar::LabelText");
    // The precision becomes a fixed-point pattern, such as F2 for two decimals; values outside 0
    // to 99 are clamped, so a negative one gives F0.
    const std::string fixed = "F" + std::to_string(std::clamp(precision_, 0, 99));
    if (isPercent_)
        return NumberPatternFormat::Format(static_cast<double>(percent_ * 100), fixed) + "%";
    // The precision applies to the reached amount only: 0.25 of 80 with precision 1 gives 20.0/80.
    return NumberPatternFormat::Format(static_cast<double>(percent_ * totalValue_), fixed) + "/" +
           NumberPatternFormat::ToString(totalValue_);
}

void ProgressBar::UpdateFill() {
    VORN_MAIN_THREAD_ONLY("ProgressBar::UpdateFill");
    if (type_ == Type::fillAmount) {
        if (engine::Alive(fill_)) fill_->SetFillAmount(percent_);
    } else if (engine::Alive(fillTransform_)) {
        const auto axis = type_ == Type::width ? engine::ui::UiRect::Axis::Horizontal
                                               : engine::ui::UiRect::Axis::Vertical;
        // An empty bar gets a tiny size in place of 0. Otherwise the size is the fraction of the
        // length: 0.25 of 80 gives 20.
        fillTransform_->SetSizeWithCurrentAnchors(axis,
                                                  percent_ == 0 ? 0.001f : percent_ * length_);
    }
    // The label is refreshed in every mode, even when there is no fill to update.
    if (engine::Alive(label_)) label_->SetText(LabelText());
}

void ProgressBar::OnDestroy() {
    SetFill(nullptr);
    SetLabel(nullptr);
}

}  // namespace vorn::ui

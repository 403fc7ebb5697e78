#pragma once

#include <memory>
#include <string>

#include "engine/ui/CanvasRefreshList.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiRect.h"

namespace vorn::ui {

// Drives a fill image's fill amount, or a bar's width or height (percent times length, and
// 0.001 rather than 0 when empty), and a label, from a percentage kept within 0..1. The label
// reads "25.6%" (percent times 100, fixed-point with precision decimals) or "51/200" (percent
// times the total, then the total in its default number form). A precision outside 0..99
// counts as the nearest end. A setter marks the bar dirty only when the value differs; the bar
// is then laid out at the next canvas update. When destroyed it lets go of its fill image and
// label. Main thread only.
class ProgressBar : public engine::ui::UiComponent, public engine::ui::ICanvasRefreshable {
public:
    enum class Type { fillAmount = 0, width = 1, height = 2 };

    Type type() const { return type_; }
    void SetType(Type type);
    const std::shared_ptr<engine::ui::Image>& fill() const { return fill_; }
    void SetFill(std::shared_ptr<engine::ui::Image> fill);
    const std::shared_ptr<engine::ui::UiRect>& fillTransform() const { return fillTransform_; }
    void SetFillTransform(std::shared_ptr<engine::ui::UiRect> rect);
    float length() const { return length_; }
    void SetLength(float length);
    const std::shared_ptr<engine::ui::Text>& label() const { return label_; }
    void SetLabel(std::shared_ptr<engine::ui::Text> label);
    bool isPercent() const { return isPercent_; }
    void SetIsPercent(bool on);
    int precision() const { return precision_; }
    void SetPrecision(int precision);
    float totalValue() const { return totalValue_; }
    void SetTotalValue(float total);
    float percent() const { return percent_; }
    // The new value is compared as given, then stored within 0..1 (NaN as 0).
    void SetPercent(float percent);

    // When active, registers the bar for a layout rebuild.
    void SetDirty();
    // Every stage updates the fill and the label.
    void Rebuild(engine::ui::CanvasRefreshStage stage) override;
    void UpdateFill();
    // The label's text for the current values.
    std::string LabelText() const;

protected:
    void OnEnabled() override { SetDirty(); }
    void OnDestroy() override;

private:
    Type type_ = Type::fillAmount;
    std::shared_ptr<engine::ui::Image> fill_;
    std::shared_ptr<engine::ui::UiRect> fillTransform_;
    float length_ = 100;
    std::shared_ptr<engine::ui::Text> label_;
    bool isPercent_ = false;
    int precision_ = 0;
    float totalValue_ = 0;
    float percent_ = 0;
};

}  // namespace vorn::ui

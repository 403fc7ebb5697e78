#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiRect.h"
#include "runtime/text/TimeZone.h"
#include "ui/widgets/DayItem.h"

namespace vorn::ui {

// The change event of a date picker, with the chosen date.
using DateChangeEvent = engine::ui::UIEvent<runtime::LocalDateTime>;

// A month as a grid of 42 day cells starting on the Sunday on or before the 1st, with seven
// weekday headings, month steps on the left and right buttons and a label "year month-name".
// Days of other months take the disabled colour; the cell of the selected date is switched on
// (after every toggle of the cells' group is switched off, with notification). Clicking a cell
// selects its date, raises onChange and shows its month. The headings and cells are copies of
// the templates, made under the templates' parents when the picker starts (the settings are in
// place by then); the templates are then switched off. The selected date starts as the local
// date and time of the injected clock. Main thread only.
class DatePicker : public engine::ui::UiComponent {
public:
    static const std::array<std::string, 7> WEEK_NAMES;
    static const std::array<std::string, 12> MONTH_NAMES;

    DatePicker();

    // Scene settings.
    std::shared_ptr<engine::ui::Button> m_LeftButton, m_RightButton;
    std::shared_ptr<engine::ui::Text> m_DateText;
    std::shared_ptr<engine::ui::Button> m_DateButton;  // not used
    std::shared_ptr<engine::ui::Text> m_TemplateWeekText;
    std::shared_ptr<engine::ui::UiRect> m_TemplateDayItem;
    std::shared_ptr<engine::ui::Text> m_TemplateDayText;
    engine::Color m_TextNormalColor{0, 0, 0, 1};
    engine::Color m_TextDisabledColor{0.4f, 0.4f, 0.4f, 1};
    std::shared_ptr<engine::ui::UiRect> m_DayGridContainer;  // not used

    const runtime::LocalDateTime& selectDate() const { return m_SelectDate; }
    // Stores the date, shows its year and month, refreshes the label and the days.
    void SetSelectDate(const runtime::LocalDateTime& date);
    DateChangeEvent& onChange() { return m_OnChange; }

    int showYear() const { return m_ShowYear; }
    int showMonth() const { return m_ShowMonth; }
    const std::vector<std::shared_ptr<engine::ui::Text>>& weekTexts() const { return m_WeekTexts; }
    const std::vector<std::shared_ptr<DayItem>>& dayItems() const { return m_DayItems; }

    // The month steps of the left and right buttons.
    void ShowPreviousMonth();
    void ShowNextMonth();

protected:
    void Start() override;

private:
    void ShowMonthOf(const runtime::LocalDateTime& date);
    void SetLabel();
    void SetupCells();
    void FillDays();
    void OnDayClick(const runtime::LocalDateTime& date);

    DateChangeEvent m_OnChange;
    runtime::LocalDateTime m_SelectDate;
    std::vector<std::shared_ptr<engine::ui::Text>> m_WeekTexts;
    std::vector<std::shared_ptr<DayItem>> m_DayItems;
    int m_ShowYear = 0;
    int m_ShowMonth = 1;
};

}  // namespace vorn::ui

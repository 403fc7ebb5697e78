/*
 * Draws a month grid from three values: the shown year, the shown month and the selected date.
 * Starting, selecting a date, stepping the month and clicking a cell each update those values
 * first, then call SetLabel and FillDays, which read them. Cells are made once in Start and
 * afterwards only refilled. Until then FillDays has nothing to do, so a date may be set before the
 * picker starts.
 */
#include "ui/widgets/DatePicker.h"

#include <chrono>

#include "engine/core/Clone.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleSet.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::ui {

using namespace std::chrono;
using runtime::LocalDateTime;

// In the order of the grid columns, so Sunday has to stay first.
const std::array<std::string, 7> DatePicker::WEEK_NAMES = {"周日", "周一", "周二", "周三",
                                                           "周四", "周五", "周六"};
const std::array<std::string, 12> DatePicker::MONTH_NAMES = {"一月", "二月", "三月",   "四月",
                                                             "五月", "六月", "七月",   "八月",
                                                             "九月", "十月", "十一月", "十二月"};

namespace {

// Rounds down, not towards zero, so times before 1970 also fall on their own day.
year_month_day DayOf(const LocalDateTime& t) {
    return year_month_day{floor<days>(t)};
}

}  // namespace

DatePicker::DatePicker() : m_SelectDate(runtime::VornDateFormatUtil::Now()) {}

// Does not raise onChange; that is left to clicks on cells.
void DatePicker::SetSelectDate(const LocalDateTime& date) {
    VORN_MAIN_THREAD_ONLY("DatePicker::SetSelectDate");
    m_SelectDate = date;
    ShowMonthOf(date);
    SetLabel();
    FillDays();
}

void DatePicker::Start() {
    ShowMonthOf(m_SelectDate);
    // The listeners hold the picker weakly: a button neither keeps it alive nor calls into it once
    // it is destroyed.
    std::weak_ptr<Component> self = weak_from_this();
    auto step = [self](void (DatePicker::*move)()) {
        return [self, move] {
            if (auto c = self.lock(); c && !c->IsDestroyed())
                (static_cast<DatePicker&>(*c).*move)();
        };
    };
    if (engine::Alive(m_LeftButton))
        m_LeftButton->onClick().AddListener(step(&DatePicker::ShowPreviousMonth));
    if (engine::Alive(m_RightButton))
        m_RightButton->onClick().AddListener(step(&DatePicker::ShowNextMonth));
    SetLabel();
    SetupCells();
}

void DatePicker::ShowMonthOf(const LocalDateTime& date) {
    const year_month_day ymd = DayOf(date);
    m_ShowYear = static_cast<int>(ymd.year());
    m_ShowMonth = static_cast<int>(static_cast<unsigned>(ymd.month()));
}

void DatePicker::SetLabel() {
    if (!engine::Alive(m_DateText)) return;
    // Months count from 1 and the table from 0.
    m_DateText->SetText(std::to_string(m_ShowYear) + " " +
                        MONTH_NAMES[static_cast<size_t>(m_ShowMonth - 1)]);
}

void DatePicker::SetupCells() {
    if (engine::Alive(m_TemplateWeekText) && m_TemplateWeekText->sceneObject()) {
        auto* templ = m_TemplateWeekText->sceneObject();
        templ->SetActivated(true);
        for (const auto& name : WEEK_NAMES) {
            // The template is active while it is copied and is switched off after the last copy.
            auto copy = engine::Clone(*templ, templ->parent());
            auto text = copy->Get<engine::ui::Text>();
            if (text) text->SetText(name);
            m_WeekTexts.push_back(text);
        }
        templ->SetActivated(false);
    }
    if (engine::Alive(m_TemplateDayItem) && m_TemplateDayItem->sceneObject()) {
        auto* templ = m_TemplateDayItem->sceneObject();
        templ->SetActivated(true);
        // The template gets its DayItem, toggle and label before copying, so that each clone
        // receives a DayItem whose references are mapped to its own children.
        auto item = templ->Get<DayItem>();
        if (!item) item = templ->Attach<DayItem>();
        item->SetToggle(templ->Get<engine::ui::Toggle>());
        item->SetLabel(m_TemplateDayText);
        std::weak_ptr<Component> self = weak_from_this();
        // Six full weeks fit any month: 31 days starting on a Saturday need 6 + 31 = 37 cells,
        // more than five weeks hold.
        for (int i = 0; i < 42; ++i) {
            auto copy = engine::Clone(*templ, templ->parent());
            auto cell = copy->Get<DayItem>();
            // Added to each copy because cloning a DayItem does not carry listeners over.
            cell->onClick().AddListener([self](const LocalDateTime& date) {
                if (auto c = self.lock(); c && !c->IsDestroyed())
                    static_cast<DatePicker&>(*c).OnDayClick(date);
            });
            m_DayItems.push_back(cell);
        }
        templ->SetActivated(false);
    }
    FillDays();
}

void DatePicker::FillDays() {
    if (m_DayItems.empty()) return;
    const year_month_day firstOfMonth{year{m_ShowYear}, month{static_cast<unsigned>(m_ShowMonth)},
                                      day{1}};
    // Steps back by the weekday number, with Sunday as 0. For 1 February 2024, a Thursday, that is
    // 4 days, giving 28 January; a first on a Sunday stays put.
    const sys_days first = sys_days{firstOfMonth} - days{weekday{firstOfMonth}.c_encoding()};
    // Switched off before the refill, or the old cell would stay on under a new date. The first
    // cell's group stands for all cells, and listeners notified here still see the cells' previous
    // dates.
    if (auto& toggle = m_DayItems.front()->toggle(); engine::Alive(toggle) && toggle->group())
        toggle->group()->SetAllTogglesOff(true);
    const year_month_day selected = DayOf(m_SelectDate);
    for (size_t i = 0; i < m_DayItems.size(); ++i) {
        auto& item = m_DayItems[i];
        // Counting in days carries over month and year ends by itself.
        const sys_days date = first + days{static_cast<int>(i)};
        item->SetDate(LocalDateTime{date.time_since_epoch()});
        const year_month_day ymd{date};
        const bool inMonth =
            ymd.year() == firstOfMonth.year() && ymd.month() == firstOfMonth.month();
        if (engine::Alive(item->label()))
            item->label()->SetColor(inMonth ? m_TextNormalColor : m_TextDisabledColor);
        // Compares calendar days, so the time in the selected date plays no part. A selected day
        // among the neighbouring months' cells is switched on too.
        if (engine::Alive(item->toggle()) && ymd == selected) item->toggle()->SetIsOn(true);
    }
}

void DatePicker::ShowPreviousMonth() {
    VORN_MAIN_THREAD_ONLY("DatePicker::ShowPreviousMonth");
    // January steps back to December of the year before. The selected date is left as it is.
    if (m_ShowMonth == 1) {
        m_ShowMonth = 12;
        --m_ShowYear;
    } else {
        --m_ShowMonth;
    }
    SetLabel();
    FillDays();
}

void DatePicker::ShowNextMonth() {
    VORN_MAIN_THREAD_ONLY("DatePicker::ShowNextMonth");
    if (m_ShowMonth == 12) {
        m_ShowMonth = 1;
        ++m_ShowYear;
    } else {
        ++m_ShowMonth;
    }
    SetLabel();
    FillDays();
}

void DatePicker::OnDayClick(const LocalDateTime& date) {
    // Stored before the event, so a listener that reads selectDate() gets the new date, while the
    // label and grid still show the old month until the event returns.
    m_SelectDate = date;
    m_OnChange.Invoke(date);
    ShowMonthOf(date);
    SetLabel();
    FillDays();
}

}  // namespace vorn::ui

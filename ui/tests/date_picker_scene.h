/*
 * Builds the object tree that a DatePicker needs and hands the picker its parts, so that a test
 * can start from a complete widget. The constructor works from the outside in: panel, header,
 * weekday row, day grid, then one template cell, and attaches the picker last. The shared pointers
 * kept as members let a test reach the parts afterwards. Date makes the day values to go with it.
 */
#pragma once

#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/ChildLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleSet.h"
#include "ui/tests/ui_fixture.h"
#include "ui/widgets/DatePicker.h"

namespace vorn::ui::testing {

// A date picker as a scene lays it out: a 280 x 340 panel with a header (arrows and the
// month label), a row of weekday headings and a 7-column grid of 40 x 40 day cells whose
// toggles share the grid's group; each cell has a background, a check mark and a label.
struct DatePickerScene {
    std::shared_ptr<engine::SceneObject> panel, grid;
    std::shared_ptr<engine::ui::Button> left, right;
    std::shared_ptr<engine::ui::Text> label;
    std::shared_ptr<engine::ui::ToggleSet> group;
    std::shared_ptr<DatePicker> picker;

    // No other colour set in this scene equals this one, so it identifies the check mark.
    static constexpr engine::Color kCheck{0.1f, 0.5f, 0.9f, 1};

    explicit DatePickerScene(UiFixture& f) {
        using namespace engine::ui;
        panel = f.Node("DatePicker", {280, 340});
        panel->Attach<Image>()->SetColor({0.95f, 0.95f, 0.95f, 1});

        // Both arrows are centred 150 above the panel's centre, so they span 135 to 165 and stay
        // inside its top edge at 170.
        auto arrow = [&](const char* name, float x) {
            auto b = f.Node(name, {30, 30}, panel.get(), {x, 150});
            b->Attach<Image>()->SetColor({0.6f, 0.6f, 0.6f, 1});
            return b->Attach<Button>();
        };
        left = arrow("Left", -120);
        right = arrow("Right", 120);
        label = f.Add<Text>("DateText", {180, 30}, panel.get(), {0, 150});
        label->SetFontSize(20);
        label->SetAlignment(TextAlignment::MiddleCenter);
        label->SetColor({0, 0, 0, 1});

        auto weeks = f.Node("Weeks", {280, 20}, panel.get(), {0, 115});
        weeks->Attach<RowLayout>();
        auto week = f.Add<Text>("WeekTemplate", {40, 20}, weeks.get());
        week->SetFontSize(12);
        week->SetAlignment(TextAlignment::MiddleCenter);
        week->SetColor({0.2f, 0.2f, 0.2f, 1});

        // Seven 40-unit columns fill the width of 280, and the height of 240 holds six rows.
        // Centred at -15 the grid spans -135 to 105, where the weekday row begins.
        grid = f.Node("Days", {280, 240}, panel.get(), {0, -15});
        auto layout = grid->Attach<GridLayout>();
        layout->SetCellSize({40, 40});
        layout->SetConstraint(GridLayout::Constraint::FixedColumnCount);
        layout->SetConstraintCount(7);
        group = grid->Attach<ToggleSet>();

        auto cell = f.Node("DayTemplate", {40, 40}, grid.get());
        cell->Attach<Image>()->SetColor({1, 1, 1, 1});
        auto check = f.Add<Image>("Checkmark", {34, 34}, cell.get());
        check->SetColor(kCheck);
        // The check mark and the label lie over the cell. With their raycast targets off, a
        // pointer hit goes to the cell's own image, on the object that carries the toggle.
        check->SetRaycastTarget(false);
        auto day = f.Add<Text>("Label", {40, 40}, cell.get());
        day->SetFontSize(16);
        day->SetAlignment(TextAlignment::MiddleCenter);
        day->SetRaycastTarget(false);
        auto toggle = cell->Attach<Toggle>();
        toggle->SetGraphic(check);
        toggle->SetGroup(group);

        // The picker gets single templates for the weekday heading and the day cell, not finished
        // rows; its references are set only once those objects are complete.
        picker = panel->Attach<DatePicker>();
        picker->m_LeftButton = left;
        picker->m_RightButton = right;
        picker->m_DateText = label;
        picker->m_TemplateWeekText = week;
        picker->m_TemplateDayItem = cell->Get<UiRect>();
        picker->m_TemplateDayText = day;
    }
};

inline runtime::LocalDateTime Date(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    // A whole number of days since the epoch, hence midnight, with no time zone shift. A day past
    // the month's end runs on: 30 February 2023 becomes 2 March.
    return runtime::LocalDateTime{sys_days{year{y} / month{m} / day{d}}.time_since_epoch()};
}

}  // namespace vorn::ui::testing

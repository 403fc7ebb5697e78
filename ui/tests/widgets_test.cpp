/*
 * Exercises the pools and widgets through a running engine. Bar tests change properties and then
 * force a canvas update, since the bar writes its fill and label during the layout rebuild. Date
 * picker tests set a date, run one frame so that the picker starts and builds its cells, and then
 * check the grid, the label and the switched-on toggle. Scroll tests compare state across whole
 * frames, because scroll views do their work in the late update.
 */
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/MeshDrawer.h"
#include "engine/ui/CanvasRefreshList.h"
#include "engine/ui/PointerEvents.h"
#include "runtime/text/DateTimeFormat.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "ui/pools/ListPool.h"
#include "ui/pools/Pool.h"
#include "ui/tests/date_picker_scene.h"
#include "ui/widgets/ChangeRenderQ.h"
#include "ui/widgets/LocateScrollView.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/TimePicker.h"

namespace vorn::ui::testing {
namespace {

using engine::LogKind;
using engine::ui::Canvas;
using engine::ui::CanvasRefreshList;
using engine::ui::Image;
using engine::ui::Text;
using engine::ui::Toggle;
using engine::ui::UiRect;
using runtime::LocalDateTime;

using WidgetsTest = UiFixture;

// The calendar day alone, so that comparisons ignore the time of day.
std::string Day(const LocalDateTime& t) {
    return runtime::DateTimeFormat::Format(t, "yyyy-MM-dd");
}

// Follows two elements through lending, return, refused returns and Clear, checking the counts and
// callbacks at each stage.
TEST_F(WidgetsTest, PoolLendsEachElementToOneBorrowerAtATime) {
    int gets = 0, recycles = 0;
    Pool<std::string> pool([&](std::string&) { ++gets; },
                           [&](std::string& s) {
                               ++recycles;
                               s.clear();
                           });
    auto* a = pool.Get();
    auto* b = pool.Get();
    *a = "a";
    EXPECT_EQ(pool.count(), 2);
    EXPECT_EQ(pool.activeCount(), 2);
    EXPECT_TRUE(pool.Recycle(a).ok());
    EXPECT_TRUE(a->empty());
    // A refused return leaves the counts alone and does not run the recycle callback, as the total
    // of 2 below shows.
    EXPECT_EQ(pool.Recycle(a).code(), Pool<std::string>::kAlreadyReleased);  // twice in a row
    EXPECT_TRUE(pool.Recycle(b).ok());
    EXPECT_EQ(pool.Recycle(a).code(), Pool<std::string>::kAlreadyReleased);  // b in between
    EXPECT_EQ(pool.inactiveCount(), 2);
    EXPECT_EQ(pool.activeCount(), 0);
    // One error is logged for each of the two refused returns of a.
    EXPECT_EQ(
        log.Count(LogKind::Error,
                  "Internal error. Trying to destroy object that is already released to pool."),
        2);
    EXPECT_EQ(pool.Get(), b);  // the last recycled first
    // Two first loans plus the one just made: the get callback runs for reused elements too.
    EXPECT_EQ(gets, 3);
    EXPECT_EQ(recycles, 2);

    // After Clear the lent elements are foreign: refused, and the count stays at 0.
    pool.Clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.activeCount(), 0);
    EXPECT_EQ(pool.Recycle(b).code(), Pool<std::string>::kNotLent);
    EXPECT_EQ(pool.activeCount(), 0);
    EXPECT_EQ(pool.inactiveCount(), 0);
    std::string stranger;
    EXPECT_EQ(pool.Recycle(&stranger).code(), Pool<std::string>::kNotLent);
    // Null is refused with the same code as an element the pool never lent.
    EXPECT_EQ(pool.Recycle(nullptr).code(), Pool<std::string>::kNotLent);
    EXPECT_EQ(recycles, 2);
}

TEST_F(WidgetsTest, ListPoolClearsRecycledLists) {
    auto& pool = ListPool<int>::pool();
    // The pool is shared by all users of ListPool<int>, so the test counts from the current value
    // and does not assume 0.
    const int active = pool.activeCount();
    auto* list = ListPool<int>::Get();
    list->assign({1, 2, 3});
    EXPECT_EQ(pool.activeCount(), active + 1);
    EXPECT_TRUE(ListPool<int>::Recycle(list).ok());
    EXPECT_TRUE(list->empty());
    // Recycling empties the list but keeps its storage, which is what makes reuse worthwhile.
    EXPECT_GE(list->capacity(), 3u);
    {
        // The lease borrows a list on construction and returns it at the end of the scope. It gets
        // the list recycled just before.
        ListPool<int>::Lease lease;
        EXPECT_EQ(lease.get(), list);
        lease->push_back(4);
    }
    EXPECT_EQ(pool.activeCount(), active);
    // The 4 pushed through the lease is gone, so returning by lease clears the list as well.
    EXPECT_TRUE(list->empty());
}

#ifndef NDEBUG
TEST_F(WidgetsTest, ListPoolsAreMainThreadOnly) {
    // The threadsafe style runs the test program afresh for the death test, which suits a
    // statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { (void)ListPool<int>::Get(); }).join(),
                 "ListPool called off the main thread");
}
#endif

// Each case sets all four inputs, so no case depends on what the one before it left behind.
TEST_F(WidgetsTest, ProgressBarTexts) {
    auto bar = Add<ProgressBar>("bar", {200, 20});
    auto label = Add<Text>("label", {200, 20});
    bar->SetLabel(label);
    const struct {
        float percent;
        bool isPercent;
        int precision;
        float total;
        const char* text;
    } cases[] = {{0.256f, true, 1, 0, "25.6%"},       {0.256f, false, 0, 200, "51/200"},
                 {1, false, 2, 200, "200.00/200"},    {0.125f, true, 2, 0, "12.50%"},
                 {0.5f, false, 1, 0.25f, "0.1/0.25"}, {0.3f, true, -2, 0, "30%"},
                 {0, false, 0, 1e7f, "0/1E+07"}};  // the total in its default form
    for (auto& c : cases) {
        bar->SetPercent(c.percent);
        bar->SetIsPercent(c.isPercent);
        bar->SetPrecision(c.precision);
        bar->SetTotalValue(c.total);
        // The setters only mark the bar; the label text is written by this update.
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(label->text(), c.text);
    }
}

TEST_F(WidgetsTest, ProgressBarFillsAndMarksOnlyOnChange) {
    auto bar = Add<ProgressBar>("bar", {200, 20});
    auto fill = Add<Image>("fill", {200, 20});
    fill->SetType(Image::Type::Filled);
    bar->SetFill(fill);
    // Values outside 0 to 1 are clamped and NaN becomes 0. The NaN case comes last, so the bar is
    // at 0 when 0.4 is set next.
    for (auto [set, stored] : {std::pair{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.4f, 0.4f}, {NAN, 0.0f}}) {
        bar->SetPercent(set);
        EXPECT_EQ(bar->percent(), stored);
    }
    bar->SetPercent(0.4f);
    Canvas::ForceUpdateCanvases();
    // No type has been set yet, so this checks the default mode, which drives the image's fill
    // amount.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.4f);
    bar->SetPercent(0.4f);  // unchanged: not registered
    EXPECT_EQ(CanvasRefreshList::pendingLayoutCount(), 0);
    bar->SetPercent(1.5f);  // compared as given, stored as 1
    EXPECT_EQ(CanvasRefreshList::pendingLayoutCount(), 1);
    // Empties the refresh list before the next part of the test.
    Canvas::ForceUpdateCanvases();

    auto* rect = fill->uiRect();
    // The same object now serves as the rectangle to resize, so its size can be read through rect.
    bar->SetFillTransform(fill->sceneObject()->Get<UiRect>());
    bar->SetLength(300);
    for (auto [type, axis] :
         {std::pair{ProgressBar::Type::width, 0}, {ProgressBar::Type::height, 1}}) {
        bar->SetType(type);
        bar->SetPercent(0);
        Canvas::ForceUpdateCanvases();
        EXPECT_FLOAT_EQ(axis == 0 ? rect->size().x : rect->size().y, 0.001f);  // not 0
        bar->SetPercent(0.5f);
        Canvas::ForceUpdateCanvases();
        // Half of the length 300 set above.
        EXPECT_FLOAT_EQ(axis == 0 ? rect->size().x : rect->size().y, 150);
    }
    auto label = Add<Text>("label", {10, 10});
    bar->SetLabel(label);
    // The shared pointer keeps the destroyed bar readable, so the test can see that it let go of
    // its fill and label.
    engine.Destroy(bar.get());
    EXPECT_EQ(bar->fill(), nullptr);
    EXPECT_EQ(bar->label(), nullptr);
}

class DatePickerTest : public UiFixture {
protected:
    // Built after the fixture base, whose engine and canvas therefore already exist.
    DatePickerScene scene{*this};
    // The date is set while there are no cells yet; the picker keeps it and fills the grid from it
    // when it starts.
    void Open(const LocalDateTime& date) {
        scene.picker->SetSelectDate(date);
        Frame();  // the picker starts
    }
    std::vector<std::shared_ptr<Toggle>> OnToggles() { return scene.group->ActiveToggles(); }
};

TEST_F(DatePickerTest, GridStartsOnTheSundayOnOrBeforeTheFirst) {
    Open(Date(2024, 2, 14));
    ASSERT_EQ(scene.picker->dayItems().size(), 42u);
    ASSERT_EQ(scene.picker->weekTexts().size(), 7u);
    EXPECT_EQ(scene.picker->weekTexts()[0]->text(), "周日");
    EXPECT_EQ(scene.picker->weekTexts()[6]->text(), "周六");
    EXPECT_FALSE(scene.picker->m_TemplateWeekText->sceneObject()->activated());
    EXPECT_FALSE(scene.picker->m_TemplateDayItem->sceneObject()->activated());
    const struct {
        int year;
        // February 2024 starts on a Thursday, so the grid goes back four days to 28 January and
        // ends 41 days later on 9 March. The other rows cover a first that is itself a Sunday and
        // grids that cross a year at either end.
        unsigned month;
        const char *first, *last, *label;
    } cases[] = {{2024, 2, "2024-01-28", "2024-03-09", "2024 二月"},
                 {2023, 10, "2023-10-01", "2023-11-11", "2023 十月"},
                 {2024, 1, "2023-12-31", "2024-02-10", "2024 一月"},
                 {2026, 12, "2026-11-29", "2027-01-09", "2026 十二月"}};
    for (auto& c : cases) {
        scene.picker->SetSelectDate(Date(c.year, c.month, 1));
        EXPECT_EQ(Day(scene.picker->dayItems().front()->date()), c.first);
        EXPECT_EQ(Day(scene.picker->dayItems().back()->date()), c.last);
        EXPECT_EQ(scene.label->text(), c.label);
    }
    // October 2023 starts on a Sunday: the last 11 cells are November's, in the disabled colour.
    scene.picker->SetSelectDate(Date(2023, 10, 9));
    const auto& items = scene.picker->dayItems();
    for (size_t i = 0; i < 42; ++i) {
        const auto want =
            i < 31 ? scene.picker->m_TextNormalColor : scene.picker->m_TextDisabledColor;
        EXPECT_EQ(items[i]->label()->color(), want) << i;
        // Index 30 is 31 October and index 31 is 1 November, hence i - 30 for the tail.
        EXPECT_EQ(items[i]->label()->text(), std::to_string(i < 31 ? i + 1 : i - 30)) << i;
    }
    ASSERT_EQ(OnToggles().size(), 1u);
    // The grid starts on the 1st, so the 9th is at index 8.
    EXPECT_EQ(OnToggles()[0], items[8]->toggle());  // the 9th
}

TEST_F(DatePickerTest, MonthStepsAcrossYears) {
    Open(Date(2024, 1, 20));
    scene.left->Press();
    EXPECT_EQ(scene.picker->showYear(), 2023);
    EXPECT_EQ(scene.picker->showMonth(), 12);
    EXPECT_EQ(scene.label->text(), "2023 十二月");
    // The December grid runs from 26 November to 6 January, so 20 January has no cell to switch
    // on.
    EXPECT_TRUE(OnToggles().empty());  // the selected day is not in December
    // Two steps forward pass through January, crossing the year again, and end in February.
    scene.right->Press();
    scene.right->Press();
    EXPECT_EQ(scene.label->text(), "2024 二月");
    EXPECT_EQ(Day(scene.picker->selectDate()), "2024-01-20");  // stepping does not select
}

TEST_F(DatePickerTest, ClickingACellSelectsItsDate) {
    Open(Date(2024, 2, 14));
    std::vector<std::string> changes;
    scene.picker->onChange().AddListener(
        [&](const LocalDateTime& d) { changes.push_back(Day(d)); });
    // Switching the toggles off at each refill notifies their listeners.
    int switchedOff = 0;
    // Added after opening, so the toggles switched on and off by the first fill are not counted.
    for (auto& item : scene.picker->dayItems())
        item->toggle()->onValueChanged().AddListener([&](bool on) { switchedOff += !on; });
    // The February grid starts on 28 January, and 40 days later is 8 March.
    auto* cell = scene.picker->dayItems()[40]->sceneObject();  // 2024-03-08, next month
    engine::ui::PointerInfo click;
    // The click is aimed at the label inside the cell; the returned object shows that the cell,
    // its parent, handled it.
    EXPECT_EQ(engine::ui::PointerEvents::ExecuteClick(*cell->FindChild("Label"), click), cell);
    EXPECT_EQ(changes, (std::vector<std::string>{"2024-03-08"}));
    EXPECT_EQ(scene.label->text(), "2024 三月");
    // The refill after the click switches off the toggle of 14 February, which had been on.
    EXPECT_GE(switchedOff, 1);
    ASSERT_EQ(OnToggles().size(), 1u);
    EXPECT_EQ(Day(scene.picker->selectDate()), "2024-03-08");
    // The refilled grid starts on 25 February, so the clicked date has moved from cell 40 to cell
    // 12.
    EXPECT_EQ(Day(scene.picker->dayItems()[12]->date()), "2024-03-08");  // March starts on Friday
    EXPECT_EQ(OnToggles()[0], scene.picker->dayItems()[12]->toggle());
}

// The instant is chosen so that the UTC and Shanghai dates fall in different months; a picker
// using UTC would show January.
TEST_F(WidgetsTest, DatePickerStartsOnTheLocalDateOfTheInjectedClock) {
    const char* old = std::getenv("TZ");
    // Copied into a string, because the text getenv returns may change once setenv runs.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    clock->SetUtcNowMs(1769889600000);  // 2026-01-31T20:00Z, 04:00 on 1 February in Shanghai
    runtime::VornDateFormatUtil::SetClock(clock);
    // The picker reads the clock in its constructor, so the zone and the clock must be in place
    // before the scene is built and can be restored straight after.
    DatePickerScene scene(*this);
    runtime::VornDateFormatUtil::SetClock(nullptr);
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    Frame();
    EXPECT_EQ(runtime::DateTimeFormat::Format(scene.picker->selectDate(), "yyyy-MM-dd HH:mm"),
              "2026-02-01 04:00");
    EXPECT_EQ(scene.label->text(), "2026 二月");
}

TEST_F(WidgetsTest, TimePickerFollowsHourDrags) {
    auto hours = Node("Hours", {100, 250});
    auto viewport = Node("Viewport", {100, 250}, hours.get());
    auto content = Node("Content", {100, 1200}, viewport.get());
    auto scroll = hours->Attach<engine::ui::ScrollView>();
    scroll->SetViewport(viewport->Get<UiRect>());
    scroll->SetContent(content->Get<UiRect>());
    auto picker = Node("TimePicker", {10, 10})->Attach<TimePicker>();
    picker->m_HourScrollView = scroll;
    picker->UpdateScrollView();
    EXPECT_EQ(picker->m_ItemHeight, 50);
    Frame();  // starts listening; the view records its position
    EXPECT_FALSE(picker->dirty());
    scroll->Scroll({0, 30});
    Frame();  // the view raises its value change in its late update
    EXPECT_TRUE(picker->dirty());
    // A further frame without scrolling clears the dragging flag but leaves the picker dirty.
    Frame();
    EXPECT_FALSE(picker->dragging());  // cleared late in a frame
    EXPECT_TRUE(picker->dirty());
}

TEST_F(WidgetsTest, LocateScrollViewSkipsTheScrollViewsLateUpdate) {
    // The null pointer argument only carries the view type, so both views are built with the same
    // geometry and the same velocity.
    auto make = [&](auto* kind) {
        using View = std::remove_pointer_t<decltype(kind)>;
        auto view = Node("View", {100, 100});
        auto content = Node("Content", {100, 400}, view.get());
        auto scroll = view->Attach<View>();
        scroll->SetContent(content->Get<UiRect>());
        scroll->SetVelocity({0, 300});
        return scroll;
    };
    auto plain = make(static_cast<engine::ui::ScrollView*>(nullptr));
    auto locate = make(static_cast<LocateScrollView*>(nullptr));
    EXPECT_EQ(locate->m_Share, 1);
    int events = 0;
    locate->onValueChanged().AddListener([&](Vector2) { ++events; });
    // Both views start at the same position, so one starting value serves for both comparisons.
    const float before = locate->verticalNormalizedPosition();
    for (int i = 0; i < 5; ++i) Frame();
    // The plain view is the control: it shows that this velocity does move the content when the
    // late update runs.
    EXPECT_NE(plain->verticalNormalizedPosition(), before);
    EXPECT_EQ(locate->verticalNormalizedPosition(), before);
    // The velocity is not even damped, since inertia is part of the skipped late update.
    EXPECT_EQ(locate->velocity(), (Vector2{0, 300}));
    EXPECT_EQ(events, 0);
}

TEST_F(WidgetsTest, ChangeRenderQSetsTheRenderPriority) {
    auto go = Node("ship", {1, 1});
    auto renderer = go->Attach<engine::MeshDrawer>();
    // Attaching enables the component at once, so the mesh drawer has to be on the object first.
    auto change = go->Attach<ChangeRenderQ>();
    EXPECT_EQ(change->Render, renderer);
    EXPECT_EQ(renderer->rendererPriority(), 1);
    // The priority is applied on enabling, so the new value needs an off and on cycle to reach the
    // renderer.
    change->SetEnabled(false);
    change->RenderQ = 3000;
    change->SetEnabled(true);
    EXPECT_EQ(renderer->rendererPriority(), 3000);
    // An object without a mesh drawer is accepted; Render simply stays null.
    auto bare = Node("bare", {1, 1})->Attach<ChangeRenderQ>();
    EXPECT_EQ(bare->Render, nullptr);
}

}  // namespace
}  // namespace vorn::ui::testing

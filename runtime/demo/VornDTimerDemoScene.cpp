/*
 * Registers the builder of the timer demo scene under kTimerDemoScene. When run, the builder makes
 * a canvas, hangs three rows below it through MakeRow, then attaches the panel and hands it the
 * rows' components field by field. No click is handled here: this code only creates and connects
 * objects, so the panel works with exactly the components assigned to it.
 */
#include "runtime/demo/VornDTimerDemoScene.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "runtime/demo/PanelVornDTimerGlobalMrg.h"

namespace vorn::runtime {

namespace {

using engine::SceneObject;
namespace ui = engine::ui;

// Returns the object already parented, so callers can chain Attach onto the result.
std::shared_ptr<SceneObject> Child(const std::string& name, SceneObject* parent) {
    auto go = SceneObject::Create(name);
    go->SetParent(parent);
    return go;
}

// Carries one row's components from MakeRow to the panel's fields. The scene objects they were
// attached to are not held here.
struct Row {
    std::shared_ptr<ui::Text> text;
    std::shared_ptr<ui::ScrollView> view;
    std::shared_ptr<ui::Button> add, replace, remove;
};

// All the names are plain strings in a fixed order (row, text, view, add, replace, delete), so two
// swapped arguments still compile and merely mislabel the objects.
Row MakeRow(SceneObject* canvas, const std::string& row, const std::string& textName,
            const std::string& viewName, const std::string& addName, const std::string& replaceName,
            const std::string& deleteName) {
    auto rowObject = Child(row, canvas);
    Row r;
    // The view is made before the text because the text becomes its child; the three buttons are
    // the view's siblings under the row.
    auto view = Child(viewName, rowObject.get());
    r.view = view->Attach<ui::ScrollView>();
    r.text = Child(textName, view.get())->Attach<ui::Text>();
    r.add = Child(addName, rowObject.get())->Attach<ui::Button>();
    r.replace = Child(replaceName, rowObject.get())->Attach<ui::Button>();
    r.remove = Child(deleteName, rowObject.get())->Attach<ui::Button>();
    return r;
}

}  // namespace

void RegisterTimerDemoScene(engine::Engine& engine) {
    engine.RegisterScene(kTimerDemoScene, [](engine::Engine&) {
        auto canvas = SceneObject::Create("Canvas");
        canvas->Attach<ui::Canvas>();
        // The names copy the panel's field spellings letter for letter, uneven ones such as
        // "CountDownTaskScrollRect" included; rename both together.
        auto time =
            MakeRow(canvas.get(), "TimeTaskRow", "TimerTaskText", "TimeTaskScrollRect",
                    "ButtonTimerTaskAdd", "ButtonTimerTaskAddReplace", "ButtonTimerTaskAddDelete");
        auto frame =
            MakeRow(canvas.get(), "FrameTaskRow", "FrameTaskText", "FrameTaskScrollRect",
                    "ButtonFrameTaskAdd", "ButtonFrameTaskReplace", "ButtonFrameTaskDelete");
        auto countdown = MakeRow(canvas.get(), "CountdownTaskRow", "CountdownTimerTaskText",
                                 "CountDownTaskScrollRect", "ButtonCountdownTimerAdd",
                                 "ButtonCountdownTimerReplace", "ButtonCountdownTimerDelete");

        // The fields are in place before the panel's Start binds the buttons.
        auto panel =
            Child("PanelVornDTimerGlobalMrg", canvas.get())->Attach<PanelVornDTimerGlobalMrg>();
        // Each row fills five fields, so a component added to Row needs its own line in all three
        // groups.
        panel->TimerTaskText = time.text;
        panel->TimeTaskScrollRect = time.view;
        panel->ButtonTimerTaskAdd = time.add;
        panel->ButtonTimerTaskAddReplace = time.replace;
        panel->ButtonTimerTaskAddDelete = time.remove;
        panel->FrameTaskText = frame.text;
        panel->FrameTaskScrollRect = frame.view;
        panel->ButtonFrameTaskAdd = frame.add;
        panel->ButtonFrameTaskReplace = frame.replace;
        panel->ButtonFrameTaskDelete = frame.remove;
        panel->CountdownTimerTaskText = countdown.text;
        panel->CountDownTaskScrollRect = countdown.view;
        panel->ButtonCountdownTimerAdd = countdown.add;
        panel->ButtonCountdownTimerReplace = countdown.replace;
        panel->ButtonCountdownTimerDelete = countdown.remove;
    });
}

}  // namespace vorn::runtime

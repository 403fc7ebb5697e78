/*
 * Turns button clicks into calls on the shared timer service and shows the outcome in three text
 * rows. Start wires each button to its handler; an add handler stores the returned id, and the
 * replace and delete handlers of that row pass it back. Handlers and task callbacks both report
 * through the row log methods, which meet in AddLog. That only queues the work, and Update drains
 * the queue, so label changes happen there and not in the thread that logged.
 */
#include "runtime/demo/PanelVornDTimerGlobalMrg.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "runtime/timer/VornDTimer.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

namespace vorn::runtime {

using engine::Engine;

namespace {
// Spelled out because std::to_string would turn a bool into 1 or 0.
const char* BoolText(bool b) {
    return b ? "True" : "False";
}
// Takes a plain int, so passing one of the atomic id fields reads it once, at the call.
std::string Num(int v) {
    return std::to_string(v);
}
// Without a current engine the time falls back to 0 ms, so a log line still gets a time text.
std::string LocalNow() {
    auto* engine = Engine::Current();
    return VornDTimer::LocalDateTimeText(engine ? engine->clock().UtcNowMs() : 0);
}
}  // namespace

// The panel must already be owned by a shared_ptr when this is called. The cast shares that
// ownership, so locking the result keeps the whole panel alive while a callback uses it.
std::weak_ptr<PanelVornDTimerGlobalMrg> PanelVornDTimerGlobalMrg::Weak() {
    return std::static_pointer_cast<PanelVornDTimerGlobalMrg>(shared_from_this());
}

void PanelVornDTimerGlobalMrg::Start() {
    VornDTimerGlobalMrg::IsDebug(true);
    // Capturing this is enough here because bind runs only inside Start; the listener it registers
    // outlives Start and so holds the panel weakly.
    auto bind = [this](const std::shared_ptr<engine::ui::Button>& button,
                       void (PanelVornDTimerGlobalMrg::*handler)()) {
        // A button the scene left unset is skipped, and the rest are still wired.
        if (!button) return;
        button->onClick().AddListener([weak = Weak(), handler] {
            if (auto self = weak.lock()) ((*self).*handler)();
        });
    };
    bind(ButtonTimerTaskAdd, &PanelVornDTimerGlobalMrg::OnClickBtnTimerTaskAdd);
    bind(ButtonTimerTaskAddReplace, &PanelVornDTimerGlobalMrg::OnClickBtnTimerTaskReplace);
    bind(ButtonTimerTaskAddDelete, &PanelVornDTimerGlobalMrg::OnClickBtnTimerTaskDelete);
    bind(ButtonFrameTaskAdd, &PanelVornDTimerGlobalMrg::OnClickBtnFrameTaskAdd);
    bind(ButtonFrameTaskReplace, &PanelVornDTimerGlobalMrg::OnClickBtnFrameTaskReplace);
    bind(ButtonFrameTaskDelete, &PanelVornDTimerGlobalMrg::OnClickBtnFrameTaskDelete);
    bind(ButtonCountdownTimerAdd, &PanelVornDTimerGlobalMrg::OnClickBtnCountDownTaskAdd);
    bind(ButtonCountdownTimerReplace, &PanelVornDTimerGlobalMrg::OnClickBtnCountDownTaskReplace);
    bind(ButtonCountdownTimerDelete, &PanelVornDTimerGlobalMrg::OnClickBtnCountDownTaskDelete);
}

void PanelVornDTimerGlobalMrg::Update() {
    // With no engine the time is 0.0, the same fallback AddLog uses when queueing, so both sides
    // stay on one time base.
    auto* engine = Engine::Current();
    queues_.Drain(engine ? engine->time() : 0.0);
}

// --- time row ------------------------------------------------------------------------------

void PanelVornDTimerGlobalMrg::OnClickBtnTimerTaskAdd() {
    DTimerTaskData data(10, "my task");  // built as the typed timer would take it; unused here
    (void)data;
    // Each click overwrites the stored id, so replace and delete reach only the latest task. The
    // callback reads the field when it runs: if two clicks returned 7 and then 8, the first task
    // would log 8 as well.
    _idTimeTask = VornDTimerGlobalMrg::Instance()->AddTimeTask(
        [weak = Weak()] {
            if (auto self = weak.lock())
                self->AddTimeTaskLog("Delay Log _idTimeTask = " + Num(self->_idTimeTask));
        },
        5000, VornDTimeUnit::Millisecond, 1, false);
    AddTimeTaskLog("OnClickBtnTimerTaskAdd _idTimeTask " + Num(_idTimeTask));
}

void PanelVornDTimerGlobalMrg::OnTimeTaskWithData(const std::shared_ptr<DTimerTaskData>& obj) {
    // The id comes from the panel's field, not from the payload; a null payload logs an empty
    // name.
    AddTimeTaskLog("Delay Log _idTimeTask = " + Num(_idTimeTask) + " obj.Name " +
                   (obj ? obj->Name() : ""));
}

void PanelVornDTimerGlobalMrg::OnClickBtnTimerTaskReplace() {
    // The stored id is left as it is, so later clicks keep addressing the task by the same number;
    // only the success flag is reported.
    bool res = VornDTimerGlobalMrg::Instance()->ReplaceTimeTask(
        _idTimeTask,
        [weak = Weak()] {
            if (auto self = weak.lock())
                self->AddTimeTaskLog("Replace Task Done. _idTimeTask = " + Num(self->_idTimeTask));
        },
        2000, VornDTimeUnit::Millisecond, 3, false);
    AddTimeTaskLog(std::string("OnClickBtnTimerTaskReplace res ") + BoolText(res));
}

void PanelVornDTimerGlobalMrg::OnClickBtnTimerTaskDelete() {
    // The id is not reset after deletion, so a second click passes the same one again. Before the
    // first add it is still the initial 0.
    bool res = VornDTimerGlobalMrg::Instance()->DeleteTimeTask(_idTimeTask);
    AddTimeTaskLog("Delete Task Done. _idTimeTask = " + Num(_idTimeTask) + " res " + BoolText(res));
}

// --- frame row -----------------------------------------------------------------------------

void PanelVornDTimerGlobalMrg::OnClickBtnFrameTaskAdd() {
    // Same pattern as the time row, but the interval carries no time unit.
    _idFrameTask = VornDTimerGlobalMrg::Instance()->AddFrameTask(
        [weak = Weak()] {
            if (auto self = weak.lock())
                self->AddFrameTaskLog("Delay Log _idFrameTask = " + Num(self->_idFrameTask));
        },
        500, 1, false);
    AddFrameTaskLog("OnClickBtnFrameTaskAdd _idFrameTask " + Num(_idFrameTask));
}

void PanelVornDTimerGlobalMrg::OnClickBtnFrameTaskReplace() {
    bool res = VornDTimerGlobalMrg::Instance()->ReplaceFrameTask(
        _idFrameTask,
        [weak = Weak()] {
            if (auto self = weak.lock())
                self->AddFrameTaskLog("Replace Task Done. _idFrameTask = " +
                                      Num(self->_idFrameTask));
        },
        1, 3, false);
    AddFrameTaskLog(std::string("ReplaceFrameTask res ") + BoolText(res));
}

void PanelVornDTimerGlobalMrg::OnClickBtnFrameTaskDelete() {
    bool res = VornDTimerGlobalMrg::Instance()->DeleteFrameTask(_idFrameTask);
    AddFrameTaskLog("Delete Task Done. _idFrameTask = " + Num(_idFrameTask) + " res " +
                    BoolText(res));
}

// --- countdown row -------------------------------------------------------------------------

void PanelVornDTimerGlobalMrg::OnClickBtnCountDownTaskAdd() {
    // This callback takes arguments: the service supplies the time as a number and as ready text,
    // and both are logged unchanged.
    _idCountDownTask = VornDTimerGlobalMrg::Instance()->AddCountdownTask(
        [weak = Weak()](int totalTime, std::string totalTimeStr) {
            if (auto self = weak.lock())
                self->AddCountdownTimerTaskLog(
                    "Delay Log _idCountDownTask = " + Num(self->_idCountDownTask) + " totalTime " +
                    Num(totalTime) + " totalTimeStr " + totalTimeStr);
        },
        50, false);
    AddCountdownTimerTaskLog("OnClickBtnCountDownTaskAdd _idCountDownTask " +
                             Num(_idCountDownTask));
}

void PanelVornDTimerGlobalMrg::OnClickBtnCountDownTaskReplace() {
    // The new callback must keep the two-argument form used when adding.
    bool res = VornDTimerGlobalMrg::Instance()->ReplaceCountdownTask(
        _idCountDownTask,
        [weak = Weak()](int totalTime, std::string totalTimeStr) {
            if (auto self = weak.lock())
                self->AddCountdownTimerTaskLog(
                    "Replace Task Done. _idCountDownTask = " + Num(self->_idCountDownTask) +
                    "  totalTime " + Num(totalTime) + " totalTimeStr " + totalTimeStr);
        },
        10, false);
    AddCountdownTimerTaskLog(std::string("ReplaceCountdownTask res ") + BoolText(res));
}

void PanelVornDTimerGlobalMrg::OnClickBtnCountDownTaskDelete() {
    bool res = VornDTimerGlobalMrg::Instance()->DeleteCountdownTask(_idCountDownTask);
    AddCountdownTimerTaskLog("Delete Task Done. _idCountDownTask = " + Num(_idCountDownTask) +
                             " res " + BoolText(res));
}

// --- row logs ------------------------------------------------------------------------------

void PanelVornDTimerGlobalMrg::AddTimeTaskLog(const std::string& line) {
    AddLog(TimerTaskText, TimeTaskScrollRect, "AddTimeTaskLog", line);
}

void PanelVornDTimerGlobalMrg::AddFrameTaskLog(const std::string& line) {
    AddLog(FrameTaskText, FrameTaskScrollRect, "AddFrameTaskLog", line);
}

void PanelVornDTimerGlobalMrg::AddCountdownTimerTaskLog(const std::string& line) {
    AddLog(CountdownTimerTaskText, CountDownTaskScrollRect, "AddCountdownTimerTaskLog", line);
}

void PanelVornDTimerGlobalMrg::AddLog(const std::shared_ptr<engine::ui::Text>& label,
                                      const std::shared_ptr<engine::ui::ScrollView>& view,
                                      const char* consoleTag, const std::string& line) {
    if (line.empty()) return;
    // Read in the calling thread, which may be the worker, and only to stamp the queue entry.
    auto* engine = Engine::Current();
    // The label and view are the scene's, set before Start; copies keep them for the drain.
    queues_.Queue(
        [label, view, consoleTag, line] {
            // Taken when the entry is drained, so the time shown is that of display, not of the
            // event. A line "res True" is appended as the time, " : res True" and a line end.
            std::string now = LocalNow();
            if (label) label->SetText(label->text() + now + " : " + line + "\n");
            // The tag is captured as a bare pointer and read only now, so callers must pass text
            // that outlives the queue, as the string literals above do.
            engine::Debug::Log(std::string(consoleTag) + " -> " + line + " time: " + now);
            // Runs between the text change and the scroll, so that the position is applied to a
            // layout that already includes the new line; the second update then brings in the
            // scroll itself.
            engine::ui::Canvas::ForceUpdateCanvases();
            if (view) view->SetVerticalNormalizedPosition(0.0f);
            engine::ui::Canvas::ForceUpdateCanvases();
        },
        0.0f, engine ? engine->time() : 0.0);
}

}  // namespace vorn::runtime

#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "runtime/demo/DTimerTaskData.h"
#include "runtime/threading/MainThreadQueue.h"

namespace vorn::runtime {

// A demo panel for the timer service: three rows of buttons add, replace and delete one time
// task, one frame task and one countdown task; each row's label collects a log of what
// happened. Every task runs its callback on the SDK worker thread; log lines reach the labels
// only through the panel's own main-thread queue.
class PanelVornDTimerGlobalMrg : public engine::Component {
public:
    // Set by the scene that holds the panel.
    std::shared_ptr<engine::ui::Text> TimerTaskText;
    std::shared_ptr<engine::ui::ScrollView> TimeTaskScrollRect;
    std::shared_ptr<engine::ui::Button> ButtonTimerTaskAdd, ButtonTimerTaskAddReplace,
        ButtonTimerTaskAddDelete;
    std::shared_ptr<engine::ui::Text> FrameTaskText;
    std::shared_ptr<engine::ui::ScrollView> FrameTaskScrollRect;
    std::shared_ptr<engine::ui::Button> ButtonFrameTaskAdd, ButtonFrameTaskReplace,
        ButtonFrameTaskDelete;
    std::shared_ptr<engine::ui::Text> CountdownTimerTaskText;
    std::shared_ptr<engine::ui::ScrollView> CountDownTaskScrollRect;
    std::shared_ptr<engine::ui::Button> ButtonCountdownTimerAdd, ButtonCountdownTimerReplace,
        ButtonCountdownTimerDelete;

    void OnClickBtnTimerTaskAdd();
    void OnClickBtnTimerTaskReplace();
    void OnClickBtnTimerTaskDelete();
    void OnClickBtnFrameTaskAdd();
    void OnClickBtnFrameTaskReplace();
    void OnClickBtnFrameTaskDelete();
    void OnClickBtnCountDownTaskAdd();
    void OnClickBtnCountDownTaskReplace();
    void OnClickBtnCountDownTaskDelete();

    // The time-add callback for a typed timer's payload (not registered by the panel).
    void OnTimeTaskWithData(const std::shared_ptr<DTimerTaskData>& obj);

    // One line for a row's label; any thread. An empty line is ignored.
    void AddTimeTaskLog(const std::string& line);
    void AddFrameTaskLog(const std::string& line);
    void AddCountdownTimerTaskLog(const std::string& line);

    int idTimeTask() const { return _idTimeTask; }
    int idFrameTask() const { return _idFrameTask; }
    int idCountDownTask() const { return _idCountDownTask; }

protected:
    void Start() override;
    void Update() override;

private:
    void AddLog(const std::shared_ptr<engine::ui::Text>& label,
                const std::shared_ptr<engine::ui::ScrollView>& view, const char* consoleTag,
                const std::string& line);
    // Callbacks hold the panel weakly: a worker-thread callback may outlive it.
    std::weak_ptr<PanelVornDTimerGlobalMrg> Weak();

    // Written by the button handlers (main thread), read by task callbacks (worker thread).
    std::atomic<int> _idTimeTask{0}, _idFrameTask{0}, _idCountDownTask{0};
    MainThreadQueue queues_;  // _delayed and _actions, each with its own lock
};

}  // namespace vorn::runtime

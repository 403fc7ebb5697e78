/*
 * Drives the timer demo scene as a user would: press a button by name, run frames and read the
 * label text. Task callbacks run on the worker and send their lines back through a main-thread
 * queue, so a line shows up after the worker has run and another frame has drained. The helpers
 * tie these steps together. The row tests then take a time, a frame and a countdown task through
 * adding, replacing and deleting.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "runtime/demo/PanelVornDTimerGlobalMrg.h"
#include "runtime/demo/VornDTimerDemoScene.h"
#include "runtime/threading/ThreadActionWorker.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"

using namespace vorn::runtime;
using vorn::engine::Engine;
using vorn::engine::LogCapture;
using vorn::engine::LogKind;
using vorn::engine::ManualClock;
namespace ui = vorn::engine::ui;

namespace {

// Overlapping matches count, since the search goes on one character after each hit: aa in aaa
// gives 2.
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct TimerDemoTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    LogCapture log;
    std::shared_ptr<PanelVornDTimerGlobalMrg> panel;

    void SetUp() override {
        RegisterTimerDemoScene(engine);
        ASSERT_TRUE(engine.LoadScene(kTimerDemoScene));
        panel = engine.FindFirst<PanelVornDTimerGlobalMrg>();
        ASSERT_TRUE(panel);
        Frame();  // Start binds the buttons
    }
    void TearDown() override {
        // The service and its debug flag are static and would carry over into the next test.
        // Existing may return null, where Instance would make a service just to dispose of it.
        if (auto s = VornDTimerGlobalMrg::Existing()) s->Dispose();
        VornDTimerGlobalMrg::Release();
        VornDTimerGlobalMrg::IsDebug(false);
    }
    void Frame(double seconds = 0.1) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
    // A failed ASSERT leaves this helper, not the calling test.
    void Press(const std::string& button) {
        auto* go = engine.Find(button);
        ASSERT_TRUE(go) << button;
        ASSERT_TRUE(go->Get<ui::Button>()->Press()) << button;
        Frame();  // the handler's own line reaches the label at the next drain
    }
    // The worker runs jobs in order: once a marker job has run, every callback handed to it
    // before has too; one more frame drains what they queued.
    void DrainWorker() {
        std::atomic<bool> marker{false};
        ThreadActionWorker::Add([&] { marker = true; });
        ASSERT_TRUE(engine.RunUntil([&] { return marker.load(); }, 10));
        Frame();
    }
    std::string Label(const std::string& name) {
        return engine.Find(name)->Get<ui::Text>()->text();
    }
    // Task callbacks run on the worker thread in real time. The clock moves on only after the
    // worker has delivered everything that fell due, so a later run can never slip in before
    // the check sees the earlier one.
    bool FramesUntil(const std::string& label, const std::string& part, double seconds,
                     int times = 1) {
        // Each step runs two frames of 0.1 s, one here and one in DrainWorker, so a limit of 10
        // means 100 steps and about 20 s on the clock.
        for (int step = 0; step * 0.1 < seconds; ++step) {
            Frame(0.1);
            DrainWorker();
            // Labels keep their earlier lines, so times counts matches over the whole text.
            if (Occurrences(Label(label), part) >= times) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(TimerDemoTest, TimeRowAddsReplacesAndDeletes) {
    // A static count that earlier tests may have raised, so the difference is what gets compared.
    int forcedBefore = ui::Canvas::forcedUpdateCount();
    Press("ButtonTimerTaskAdd");
    EXPECT_TRUE(VornDTimerGlobalMrg::IsDebug());
    EXPECT_EQ(panel->idTimeTask(), 1);
    EXPECT_NE(Label("TimerTaskText").find(" : OnClickBtnTimerTaskAdd _idTimeTask 1\n"),
              std::string::npos);
    EXPECT_EQ(
        log.Count(LogKind::Log, "AddTimeTaskLog -> OnClickBtnTimerTaskAdd _idTimeTask 1 time: "),
        1);
    EXPECT_EQ(log.Count(LogKind::Log, "AddTimeTask,Tid = 1"), 1);  // the service logs in debug mode
    EXPECT_EQ(ui::Canvas::forcedUpdateCount(), forcedBefore + 2);
    EXPECT_EQ(
        engine.Find("TimeTaskScrollRect")->Get<ui::ScrollView>()->verticalNormalizedPosition(),
        0.0f);

    Press("ButtonTimerTaskAddReplace");
    EXPECT_NE(Label("TimerTaskText").find("OnClickBtnTimerTaskReplace res True"),
              std::string::npos);
    // Waits for two runs of the replacement; the True from the delete after it shows that the task
    // had runs left.
    ASSERT_TRUE(FramesUntil("TimerTaskText", "Replace Task Done. _idTimeTask = 1", 10, 2));
    Press("ButtonTimerTaskAddDelete");
    EXPECT_NE(Label("TimerTaskText").find("Delete Task Done. _idTimeTask = 1 res True"),
              std::string::npos);
    // Sixty frames are 6 s of clock time, enough for a third line to appear if the delete had not
    // taken.
    for (int i = 0; i < 60; ++i) Frame();  // past the replaced task's last due time
    DrainWorker();
    EXPECT_EQ(Occurrences(Label("TimerTaskText"), "Replace Task Done."), 2);
    EXPECT_EQ(Occurrences(Label("TimerTaskText"), "Delay Log"), 0);
}

TEST_F(TimerDemoTest, FrameRowReplaceRunsThreeTimesAndDeleteAnswersAfterTheEnd) {
    Press("ButtonFrameTaskAdd");
    EXPECT_NE(Label("FrameTaskText").find("OnClickBtnFrameTaskAdd _idFrameTask 1"),
              std::string::npos);
    Press("ButtonFrameTaskReplace");
    EXPECT_NE(Label("FrameTaskText").find("ReplaceFrameTask res True"), std::string::npos);
    // The third run is the last, so the task is gone and the delete answers False.
    ASSERT_TRUE(FramesUntil("FrameTaskText", "Replace Task Done. _idFrameTask = 1", 10, 3));
    Press("ButtonFrameTaskDelete");
    EXPECT_NE(Label("FrameTaskText").find("Delete Task Done. _idFrameTask = 1 res False"),
              std::string::npos);

    // The new task gets id 2 although 1 has ended: ids go on upwards. Deleted before its last run,
    // it answers True.
    Press("ButtonFrameTaskAdd");
    Press("ButtonFrameTaskDelete");
    EXPECT_NE(Label("FrameTaskText").find("Delete Task Done. _idFrameTask = 2 res True"),
              std::string::npos);
}

TEST_F(TimerDemoTest, CountdownRowReplacedCountdownEndsAfterElevenSeconds) {
    Press("ButtonCountdownTimerAdd");
    EXPECT_NE(Label("CountdownTimerTaskText").find("OnClickBtnCountDownTaskAdd _idCountDownTask 1"),
              std::string::npos);
    // A countdown still waiting for its first tick cannot be replaced; the Press before this one
    // ran a frame, which ticked it.
    Press("ButtonCountdownTimerReplace");  // a frame later: past its first tick
    EXPECT_NE(Label("CountdownTimerTaskText").find("ReplaceCountdownTask res True"),
              std::string::npos);
    ASSERT_TRUE(FramesUntil(
        "CountdownTimerTaskText",
        "Replace Task Done. _idCountDownTask = 1  totalTime 0 totalTimeStr 00:00:00", 20));
    EXPECT_EQ(Occurrences(Label("CountdownTimerTaskText"), "Delay Log"), 0);

    Press("ButtonCountdownTimerAdd");
    Press("ButtonCountdownTimerDelete");
    EXPECT_NE(
        Label("CountdownTimerTaskText").find("Delete Task Done. _idCountDownTask = 2 res True"),
        std::string::npos);
}

TEST_F(TimerDemoTest, EmptyLineIsIgnored) {
    std::string before = Label("TimerTaskText");
    panel->AddTimeTaskLog("");
    // Gives a wrongly queued line the frame it would need to reach the label.
    Frame();
    EXPECT_EQ(Label("TimerTaskText"), before);
}

/*
 * Runs the engine on a clock moved by hand, so the number of fixed steps, the frame a coroutine
 * resumes in and the moment an animator changes state follow from the seconds written in the
 * tests. The fixture moves the clock and then runs one engine frame, and the checks read what that
 * frame left behind. The last test runs no frames and covers screen, touch and audio state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Animator.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"

using namespace vorn::engine;

namespace {

struct FrameTimingTest : ::testing::Test {
    // Declared before the engine because members are built in this order and the engine's
    // initializer reads the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    void Frame(double seconds) {
        clock->Advance(seconds);
        engine.RunFrame();
    }
};

// Records the step count at each Update, which shows the order inside a frame: with steps first
// the list is 0, 1, 3, 4, while Update first would give 0, 0, 1, 3.
struct FixedCounter : Component {
    int fixed = 0;
    std::vector<int> fixedBeforeUpdate;
    void OnFixedStep() override { ++fixed; }
    void Update() override { fixedBeforeUpdate.push_back(fixed); }
};

TEST_F(FrameTimingTest, FixedStepsFollowScaledTimeBeforeUpdate) {
    auto counter = SceneObject::Create("c")->Attach<FixedCounter>();
    Frame(0.01);  // starts; half a step owed
    EXPECT_EQ(counter->fixed, 0);
    Frame(0.01);
    EXPECT_EQ(counter->fixed, 1);
    Frame(0.05);  // two whole steps, a half carried over
    EXPECT_EQ(counter->fixed, 3);
    Frame(0.01);
    EXPECT_EQ(counter->fixed, 4);
    EXPECT_EQ(counter->fixedBeforeUpdate, (std::vector<int>{0, 1, 3, 4}));
    // A third of a second holds 16 whole steps of 0.02, so these 10 seconds add 16 to the 4
    // already run.
    Frame(10);  // a long stall runs at most a third of a second of steps
    EXPECT_EQ(counter->fixed, 4 + 16);
    engine.SetTimeRate(0);
    Frame(1);
    EXPECT_EQ(counter->fixed, 20);
}

TEST_F(FrameTimingTest, WaitForFixedUpdateResumesAfterTheNextStep) {
    int resumed = -1;
    // The routine takes its references as parameters, which the coroutine frame keeps; captures
    // would sit in the lambda object, a temporary gone by the end of this statement.
    engine.StartRoutine([](int& frame, Engine& e) -> Coroutine {
        co_await WaitFixedStep{};
        frame = e.frameCount();
    }(resumed, engine));
    Frame(0.005);
    Frame(0.005);
    EXPECT_EQ(resumed, -1);
    // The three frames add up to 0.025, past the 0.02 step, so the wait ends in this third frame.
    Frame(0.015);  // the first step runs here
    EXPECT_EQ(resumed, 3);
}

TEST_F(FrameTimingTest, AnimatorTriggerShowsNextFrameWithItsClipLength) {
    auto animator = SceneObject::Create("ui")->Attach<Animator>();
    animator->AddState("idle");
    animator->AddState("switch", {{"ShowShips", 1.25f}, {"Extra", 9}});
    animator->AddState("out");
    animator->AddTransition("", "switch", "switch");
    animator->AddTransition("switch", "out1", "out");
    EXPECT_TRUE(animator->LeadsTo("switch", "switch"));
    EXPECT_FALSE(animator->LeadsTo("out1", "out"));  // only from "switch"
    EXPECT_FALSE(animator->LeadsTo("switch", "missing"));
    Frame(0.02);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 0);
    EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(0).empty());

    // Setting the trigger leaves the state alone until the next frame, which takes the transition
    // and clears the trigger. The state's length is then that of its first clip, 1.25, neither the
    // longest nor the sum.
    animator->SetTrigger("switch");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
    Frame(0.02);
    const auto state = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(state.IsName("switch"));
    EXPECT_FLOAT_EQ(state.length, 1.25f);
    ASSERT_EQ(animator->GetCurrentAnimatorClipInfo(0).size(), 2u);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].name, "ShowShips");
    EXPECT_FALSE(animator->IsTriggerSet("switch"));
    EXPECT_TRUE(animator->LeadsTo("out1", "out"));
    // One layer only.
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(1).IsName("switch"));
    EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(1).empty());

    EXPECT_FALSE(animator->GetBool("float_Bool"));
    animator->SetBool("float_Bool", true);
    EXPECT_TRUE(animator->GetBool("float_Bool"));
}

TEST(DeviceStandInTest, ScreenTouchesAndAudio) {
    Screen::Reset();
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    Screen::SetResolution(0, 700);  // ignored
    EXPECT_EQ(Screen::height(), 1080);
    Screen::SetResolution(2400, 1080);
    EXPECT_EQ(Screen::width(), 2400);
    Screen::SetSleepTimeout(Screen::NeverSleep);
    EXPECT_EQ(Screen::sleepTimeout(), -1);
    Screen::Reset();

    Input::SetTouches({{.fingerId = 3, .position = {10, 20}, .phase = TouchStage::Moved}});
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    Input::ClearTouches();
    EXPECT_EQ(Input::touchCount(), 0);

    Engine engine{std::make_shared<ManualClock>()};
    auto audio = SceneObject::Create("a")->Attach<AudioSource>();
    audio->Play();  // no clip: nothing
    EXPECT_FALSE(audio->playing());
    audio->SetClip(AudioClip::Create("bgm", 30));
    audio->Play();
    audio->Pause();
    EXPECT_TRUE(audio->isPaused());
    audio->UnPause();
    EXPECT_TRUE(audio->playing());
    // The first pair spells its type and the braced ones take it from there. Volumes are held
    // between 0 and 1: -1 becomes 0 and 3 becomes 1.
    for (auto [in, out] : {std::pair{-1.0f, 0.0f}, {0.25f, 0.25f}, {3.0f, 1.0f}}) {
        audio->SetVolume(in);
        EXPECT_EQ(audio->volume(), out);
    }
    audio->SetClip(AudioClip::Create("other", 1));
    EXPECT_FALSE(audio->playing());
}

}  // namespace

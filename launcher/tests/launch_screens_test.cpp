/*
 * Loads the launch screens from their templates into a running engine and checks the texts,
 * layers, animations and sound they show while a clock moved by hand passes time. Load keeps the
 * latest template instance, and its handle is passed on to the screen, so that a test can see the
 * handle released when the screen goes. The ship showcase tests build on the same fixture with
 * ship records and small scenes. There the scene has to be loaded before ShowViewShip, which takes
 * its ships from it, while the loading screen outlives that scene. Checks on waits, fades and
 * clips first run frames; plain texts are read straight after the call that sets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/screens/LaunchTemplates.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/screens/UILaunchLoadingShipItem.h"
#include "launcher/screens/UILaunchMessageBox.h"
#include "launcher/screens/UILogo.h"
#include "launcher/tests/LaunchScreenFixture.h"

using namespace vorn;
using namespace vorn::launcher;
using engine::LogKind;
using engine::SceneObject;
using engine::SystemLanguage;

namespace {

constexpr int64_t MB = 1048576;

struct LaunchScreensTest : vorn::launcher::testing::LaunchScreenFixture {
    // Holds the instance from the latest Load, both object and handle. The next Load replaces it,
    // so a test that needs an earlier handle has to copy it first.
    engine::assets::TemplateAsset::Instance loaded;

    // Returns null when the template gives no object, and Get may find no such component, so
    // callers assert on the result before using it.
    template <class T>
    std::shared_ptr<T> Load(const std::string& name) {
        loaded = LaunchTemplates::Load(LaunchTemplates::TemplatePath(name));
        if (!loaded.object) return nullptr;
        return loaded.object->Get<T>();
    }
    // The screen is made to survive scene loads because the showcase tests load the ship scene
    // underneath it. It also takes over the template handle, which is released once the screen is
    // disposed of.
    std::shared_ptr<UILaunchLoading> Loading() {
        auto screen = Load<UILaunchLoading>("UILaunchLoading");
        if (screen) {
            engine->SurviveSceneLoads(screen->sceneObject());
            screen->SetTemplateHandle(loaded.handle);
        }
        return screen;
    }
    static std::string TextOf(const std::shared_ptr<engine::ui::Text>& text) {
        return text ? text->text() : "<none>";
    }
    static SceneObject* Child(const std::shared_ptr<engine::Component>& c, const char* path) {
        return c->sceneObject()->FindChild(path);
    }
};

TEST_F(LaunchScreensTest, LogoStaysForItsDurationAcrossSceneLoads) {
    auto logo = Load<UILogo>("UILogo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->duration, 2.5f);
    Frame(0.5);  // starts
    const float start = logo->startTime();
    bool done = false;
    double doneAt = 0;
    // The lambda captures nothing and takes what it needs as parameters. The lambda object is a
    // temporary that dies with this statement, while parameters live on in the coroutine's frame.
    // The two references point at locals of the test, which pumps the frames itself.
    engine->StartRoutine(
        [](std::shared_ptr<UILogo> l, bool& d, double& at, engine::Engine& e) -> engine::Coroutine {
            co_await l->Wait();
            d = true;
            at = e.realTimeSinceStart();
        }(logo, done, doneAt, *engine));
    engine->RegisterScene("Other", [](engine::Engine&) {});
    engine->LoadScene("Other");
    EXPECT_TRUE(engine::Alive(logo));  // kept across the load
    ASSERT_TRUE(FramesUntil([&] { return done; }, 0.1, 100));
    // The wait can only end on a frame, so it may be late by up to one step of 0.1 s but never
    // early. The small margin covers rounding, since the start time is a float and the end a
    // double.
    EXPECT_GE(doneAt - start, 2.5 - 1e-6);
    EXPECT_LT(doneAt - start, 2.5 + 0.1 + 1e-6);
}

TEST_F(LaunchScreensTest, MessageBoxWithOneAndTwoButtons) {
    // The language is set before Show, because the keys passed to Show are turned into the English
    // words checked below.
    UseLanguage(SystemLanguage::English);
    auto box = Load<UILaunchMessageBox>("UIMessageBox");
    ASSERT_TRUE(box);
    box->SetTemplateHandle(loaded.handle);
    // The stale counter belongs to a callback that is replaced before any press, so it has to stay
    // at zero.
    int oks = 0, cancels = 0, stale = 0;
    // The arguments run: content, OK text, cancel text, OK callback, cancel callback, title. The
    // second call comes while the first box is still up.
    box->Show(
        "str18101015", "str18100001", "", [&] { ++stale; }, nullptr, "str18100005");
    box->Show(
        "str18101015", "str18100001", "", [&] { ++oks; }, nullptr, "str18100005");
    EXPECT_EQ(box->titleText->text(), "Notice");
    EXPECT_EQ(box->contentText->text(), "No network: check it and try again.");
    EXPECT_EQ(box->okText->text(), "OK");
    EXPECT_TRUE(box->okButton->sceneObject()->activated());
    // Without a cancel text the cancel button is hidden, which makes this a box with one button.
    EXPECT_FALSE(box->cancelButton->sceneObject()->activated());
    EXPECT_TRUE(box->okButton->Press());
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(stale, 0);  // Show replaced the callback
    EXPECT_FALSE(box->sceneObject()->activated());

    box->Show(
        "plain words", "str18101012", "str18101011", nullptr, [&] { ++cancels; }, "");
    EXPECT_TRUE(box->sceneObject()->activated());
    EXPECT_EQ(box->contentText->text(), "plain words");  // not a key: shown as it is
    EXPECT_EQ(box->okText->text(), "Download");
    EXPECT_EQ(box->cancelText->text(), "Cancel");
    EXPECT_TRUE(box->okButton->Press());  // no OK callback: only hidden
    // The OK press above hid the box, so it is shown again to have a cancel button to press.
    box->Show(
        "x", "str18101012", "str18101011", nullptr, [&] { ++cancels; }, "");
    EXPECT_TRUE(box->cancelButton->Press());
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(box->sceneObject()->activated());

    // An OK action that shows the box again (a retry asking once more) leaves the new box up,
    // with its own callback, and does not pull its running callback from under itself.
    std::string askedBy;
    // The name is copied into the returned callback, so reading it after the inner Show touches
    // the callback's own storage. That read is valid only if the box keeps the running callback
    // alive although Show has put another in its place.
    const auto ask = [&](const std::string& name) {
        return [&, name] {
            box->Show(
                "str18101015", "str18100001", "", [&] { askedBy = "second"; }, nullptr, "");
            askedBy = name;  // read after the Show that replaced this callback
        };
    };
    box->Show("str18101015", "str18100001", "", ask("first"), nullptr, "");
    EXPECT_TRUE(box->okButton->Press());
    EXPECT_EQ(askedBy, "first");
    EXPECT_TRUE(box->sceneObject()->activated());
    EXPECT_TRUE(box->okButton->Press());
    EXPECT_EQ(askedBy, "second");
    EXPECT_FALSE(box->sceneObject()->activated());

    // A copy of the handle is kept, because the box is gone by the time its validity is asked for.
    auto handle = loaded.handle;
    engine->DestroyAtOnce(box->sceneObject());
    EXPECT_FALSE(handle->IsValid());  // released with the box
}

TEST_F(LaunchScreensTest, ProgressTexts) {
    auto screen = Loading();
    ASSERT_TRUE(screen);
    EXPECT_EQ(TextOf(screen->processTxt), "");
    EXPECT_EQ(screen->processImg->fillAmount(), 0);
    // The percentage is cut, not rounded: 0.999 gives 99%, so 100% appears only once the progress
    // reaches 1. The fill is held to the range 0 to 1, which is why -0.5 shows -50% with an empty
    // bar. A progress that is not a number counts as zero for both.
    struct Case {
        float progress;
        const char* text;
        float fill;
    } cases[] = {
        {0.999f, "99%", 0.999f},
        {1, "100%", 1},
        {1.2f, "120%", 1},  // the percentage is not held, the fill is
        {0.37f, "37%", 0.37f},
        {-0.5f, "-50%", 0},
        {std::numeric_limits<float>::quiet_NaN(), "0%", 0},
        {1e12f, "2147483647%", 1},  // saturates instead of overflowing
    };
    for (auto& c : cases) {
        screen->SetProgress(c.progress);
        EXPECT_EQ(TextOf(screen->processTxt), c.text) << c.progress;
        EXPECT_FLOAT_EQ(screen->processImg->fillAmount(), c.fill) << c.progress;
    }
    screen->RefreshDownload(0, 0, 0);  // nothing added yet: 0%, not a division by zero
    EXPECT_EQ(TextOf(screen->processTxt), "0%");
    EXPECT_EQ(TextOf(screen->updateSizeTxt), "0 B/0 B");
}

TEST_F(LaunchScreensTest, SpeedAndTimeLeftTexts) {
    UseLanguage(SystemLanguage::English);
    auto screen = Loading();
    ASSERT_TRUE(screen);
    // Samples one second of real time apart, each after a whole update interval of frames.
    const auto sample = [&](int64_t current, int64_t total, double seconds = 1) {
        clock->Advance(seconds);
        screen->RefreshDownload(current, total, UILaunchLoading::UpdateInterval);
    };
    sample(0, 12 * MB);
    EXPECT_EQ(TextOf(screen->speedTxt), "");  // the first sample only takes a sample
    // The rows build on each other and must keep their order: the speed is the growth since the
    // row before, divided by the seconds. For "two seconds" that is 5000 - 3000 = 2000 bytes over
    // 2 s, so 1000 B/s, and the 10000 bytes left take 10 s.
    struct Case {
        const char* name;
        int64_t current, total;
        double seconds;
        const char* speed;
        const char* left;
    } cases[] = {
        {"3 MB/s, 9 MB left", 3 * MB, 12 * MB, 1, "3 MB/s", "3 s left"},
        {"nothing done since", 3 * MB, 12 * MB, 1, "0 B/s", ""},
        // Not above 3600 s: the minutes text, whose minutes are those past the hour.
        {"exactly 3600 s left", 3 * MB + 1000, 3 * MB + 1000 + 3600 * 1000, 1, "1000 B/s",
         "0 min 0 s left"},
        {"3601 s left", 3 * MB + 2000, 3 * MB + 2000 + 3601 * 1000, 1, "1000 B/s",
         "1 h 0 min 1 s left"},
        {"61 s left", 3 * MB + 3000, 3 * MB + 3000 + 61 * 1000, 1, "1000 B/s", "1 min 1 s left"},
        {"two seconds", 3 * MB + 5000, 3 * MB + 5000 + 10 * 1000, 2, "1000 B/s", "10 s left"},
        // More done than was due (a package that grew): no time left, never a negative one.
        {"more done than due", 3 * MB + 5500, 3 * MB + 5000, 1, "500 B/s", "0 s left"},
        // No time passed: no speed (not an infinite one), so no time left either.
        {"no time passed", 3 * MB + 6000, 3 * MB + 7000, 0, "0 B/s", "0 s left"},
    };
    for (auto& c : cases) {
        sample(c.current, c.total, c.seconds);
        EXPECT_EQ(TextOf(screen->speedTxt), c.speed) << c.name;
        EXPECT_EQ(TextOf(screen->lastTimeTxt), c.left) << c.name;
    }
    // The sizes come from the last row: 6000 bytes past 3 MB is 3.0057 MB and 7000 bytes past is
    // 3.0067 MB, and both round to 3.01.
    EXPECT_EQ(TextOf(screen->updateSizeTxt), "3.01 MB/3.01 MB");

    // The speed waits for a whole interval of frame time.
    screen->SetProgress(0);
    clock->Advance(1);
    screen->RefreshDownload(4 * MB, 8 * MB, 0.5f);
    EXPECT_EQ(TextOf(screen->speedTxt), "0 B/s");
    EXPECT_EQ(TextOf(screen->processTxt), "50%");
    // The second half interval adds up with the first, so this call takes a sample. Only a speed
    // other than zero is asked for here; the exact figures are covered by the rows above.
    clock->Advance(1);
    screen->RefreshDownload(4 * MB + 100, 8 * MB, 0.5f);
    EXPECT_NE(TextOf(screen->speedTxt), "0 B/s");
}

TEST_F(LaunchScreensTest, PlayAnimationEndsOneClipAfterItsStateShows) {
    auto screen = Loading();
    ASSERT_TRUE(screen);
    Frame();
    auto task = screen->PlayAnimation(LauncherAnimEnum::ShowShips);
    EXPECT_FALSE(task->isDone());
    Frame();  // the animator takes the trigger: its state shows, the 1.2 s clip starts
    EXPECT_TRUE(screen->curAnim->GetCurrentAnimatorStateInfo(0).IsName("switch"));
    // 1.19 s stops just short of the 1.2 s clip and the next 0.02 s takes it to 1.21 s, so the
    // task is seen both before and after its end.
    Frame(1.19);
    EXPECT_FALSE(task->isDone());
    Frame(0.02);
    ASSERT_TRUE(task->isDone());
    EXPECT_TRUE(task->value());

    auto out = screen->PlayAnimation(LauncherAnimEnum::ShipsOut);
    ASSERT_TRUE(FramesUntil([&] { return out->isDone(); }, 0.1, 20));
    EXPECT_TRUE(out->value());
    EXPECT_TRUE(screen->curAnim->IsInState("out1"));
}

TEST_F(LaunchScreensTest, PlayAnimationSkipsWhatNeverComes) {
    auto screen = Loading();
    ASSERT_TRUE(screen);
    // A second animator built by hand replaces the template's, so that each way an animation can
    // fail to play is set up on purpose.
    auto animator = screen->sceneObject()->Attach<engine::Animator>();
    animator->AddState("idle");
    animator->AddState("switch");  // no clips
    animator->AddState("other");
    animator->AddState("out1", {{"c", 1}});
    animator->AddTransition("", "switch", "switch");
    animator->AddTransition("other", "out1", "out1");  // not from idle
    screen->curAnim = animator;
    // ShowShips reaches "switch" but finds no clip to wait for. ShipsOut has its state "out1",
    // though no way there from "idle". BgOut has no state here at all, and 7 is no named value of
    // the enum.
    struct Case {
        LauncherAnimEnum anim;
        const char* logged;
    } cases[] = {
        {LauncherAnimEnum::ShowShips, "the state has no clip"},
        {LauncherAnimEnum::ShipsOut, "the trigger leads to no such state"},
        {LauncherAnimEnum::BgOut, "the trigger leads to no such state"},
        {static_cast<LauncherAnimEnum>(7), "the trigger leads to no such state"},
    };
    for (auto& c : cases) {
        log->Clear();
        auto task = screen->PlayAnimation(c.anim);
        // Five frames are the limit because the point is that the task gives up by itself; waiting
        // for a state that never shows would hold up the whole launch.
        ASSERT_TRUE(FramesUntil([&] { return task->isDone(); }, 0.1, 5)) << c.logged;
        EXPECT_FALSE(task->value());
        EXPECT_EQ(log->Count(LogKind::Error, c.logged), 1) << c.logged;
        // Back to "idle", so that the state left by one case can't open a transition for the next.
        animator->Play("idle");
    }
    screen->curAnim = nullptr;
    // With no animator the task is already done when it is returned, with false as its value and
    // no frame needed.
    auto none = screen->PlayAnimation(LauncherAnimEnum::ShowShips);
    ASSERT_TRUE(none->isDone());
    EXPECT_FALSE(none->value());
}

TEST_F(LaunchScreensTest, WakingFitsTheScalerAndHidesTheLayers) {
    // The widths give ratios of about 2.22, 1.78 and 1.33. The match is 1 for 16:9 and wider, with
    // 16:9 itself on that side, and 0 for the narrower 4:3.
    struct Case {
        int width, height;
        float match;
    } cases[] = {{2400, 1080, 1}, {1920, 1080, 1}, {1440, 1080, 0}};
    for (auto& c : cases) {
        // The resolution has to be set before the screen is loaded, because the scaler is fitted
        // as the screen wakes and is checked here without a frame in between.
        engine::Screen::SetResolution(c.width, c.height);
        auto screen = Loading();
        ASSERT_TRUE(screen);
        auto scaler = screen->sceneObject()->Get<engine::ui::CanvasFit>();
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.match) << c.width;
        for (const char* layer : {"viewShip", "viewShipUI", "loadingInfo"})
            EXPECT_FALSE(Child(screen, layer)->activated()) << layer;
        EXPECT_TRUE(screen->LoopWaitAnim->IsTriggerSet("in"));
        EXPECT_TRUE(screen->LoopWaitAnim->GetBool("float_Bool"));
        screen->StartLoading();
        EXPECT_TRUE(Child(screen, "loadingInfo")->activated());
        EXPECT_TRUE(screen->LoopWaitAnim->IsTriggerSet("out"));
        // The screen survives scene loads, so it has to be disposed of explicitly. The frame after
        // it lets the removal happen before the next case loads another screen.
        screen->Dispose();
        Frame();
    }
}

TEST_F(LaunchScreensTest, VolumeTogglePausesAndMarksTheSound) {
    auto screen = Loading();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->audioSource->playing());
    // Despite the field's name, the toggle being on means that the sound plays. Turning it off
    // pauses the source and shows the "offSound" mark.
    screen->noVolumeTogger->SetIsOn(false);
    EXPECT_TRUE(screen->audioSource->isPaused());
    EXPECT_TRUE(Child(screen, "volume/offSound")->activated());
    screen->noVolumeTogger->SetIsOn(true);
    EXPECT_TRUE(screen->audioSource->playing());
    EXPECT_FALSE(Child(screen, "volume/offSound")->activated());
}

TEST_F(LaunchScreensTest, PicturesAndTextsByNumber) {
    auto screen = Loading();
    ASSERT_TRUE(screen);
    // Quality numbers start at 1, so 1 is the first picture in the list, and 0 and 5 fall outside
    // it and give null.
    EXPECT_EQ(screen->GetQualityImg(0), nullptr);
    EXPECT_EQ(screen->GetQualityImg(1), screen->qualityImgList->ImageList[0]);
    EXPECT_EQ(screen->GetQualityImg(5), nullptr);
    // The numbers checked for types and camps are offset by 11: type 15 is the picture at index 4,
    // camp 11 the one at index 0.
    EXPECT_EQ(screen->GetTypeImg(15), screen->typeImgList->ImageList[4]);
    EXPECT_EQ(screen->GetTypeImg(0), nullptr);
    EXPECT_EQ(screen->GetCampImg(11), screen->campImgList->ImageList[0]);
    EXPECT_EQ(screen->GetCampImg(0), nullptr);
    // Camp 0 has a text although it has no picture, so the two lookups don't share one range. An
    // unknown camp gives an empty text rather than an error.
    EXPECT_EQ(screen->GetCampTxt(0), "str18100401");
    EXPECT_EQ(screen->GetCampTxt(14), "str18100204");
    EXPECT_EQ(screen->GetCampTxt(15), "");
}

// --- the ship showcase ----------------------------------------------------------------------

struct ShowcaseTest : LaunchScreensTest {
    std::shared_ptr<UILaunchLoading> screen;

    void SetUp() override {
        LaunchScreensTest::SetUp();
        UseLanguage(SystemLanguage::English);
        // The records have to be in place before ShowViewShip, which looks up each ship of the
        // scene by its id.
        ShipDataTable::InitShipData();
        screen = Loading();
        ASSERT_TRUE(screen);
        screen->StartLoading();
    }
    void LoadScene(const std::string& name) {
        // A failed assertion only leaves this helper, and the calling test goes on with the scene
        // it had.
        ASSERT_TRUE(engine->LoadScene(name));
        Frame();
    }
    // The list holds weak references and may contain items that are switched off, so only a
    // living, active item with the given name counts. Null means that no such item is on show.
    std::shared_ptr<UILaunchLoadingShipItem> Item(const std::string& id) {
        for (auto& item : screen->shipItemList())
            if (auto o = item.lock(); o && o->name() == id && o->activated())
                return o->Get<UILaunchLoadingShipItem>();
        return nullptr;
    }
    // A ship scene whose "ship_point" has these children.
    void RegisterScene(const std::string& name, std::vector<std::string> ships) {
        // The ids are captured by value, because the scene is built later, when it is loaded, and
        // by then the caller's list is gone.
        engine->RegisterScene(name, [ships](engine::Engine&) {
            auto point = SceneObject::Create("ship_point");
            engine::Transform::Of(*point);
            for (auto& id : ships) SceneObject::Create(id)->SetParent(point.get());
        });
    }
};

TEST_F(ShowcaseTest, ShowsEveryShipAndChoosesTheThird) {
    LoadScene(tools::LauncherContent::kShipSceneName);
    screen->ShowViewShip();
    EXPECT_FALSE(Child(screen, "bg")->activated());
    EXPECT_TRUE(Child(screen, "viewShip")->activated());
    EXPECT_TRUE(Child(screen, "viewShipUI")->activated());
    EXPECT_FALSE(CustomQualityManager::EnableDynamicScale());
    EXPECT_EQ(screen->shipItemList().size(), 4u);
    // The third of the four ships is chosen without a tap.
    EXPECT_EQ(screen->curShipId(), "1003");
    EXPECT_TRUE(screen->shipInited());
    ASSERT_NE(screen->shipViewCtrl(), nullptr);
    auto model = screen->ShipModel("1003");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "1003Go");
    // The model hangs below the ship's own object in the scene, so it goes away together with the
    // scene.
    EXPECT_EQ(model->parent()->name(), "1003");
    EXPECT_TRUE(model->activated());
    // Models are loaded only once their ship is chosen, so the other three have none yet.
    for (const char* id : {"1001", "1002", "1004"}) EXPECT_EQ(screen->ShipModel(id), nullptr) << id;

    auto third = Item("1003");
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->sceneObject()->FindChild("select")->activated());
    EXPECT_FALSE(Item("1001")->sceneObject()->FindChild("select")->activated());
    auto name = Item("1001")->sceneObject()->FindChild("select/info/name")->Get<engine::ui::Text>();
    EXPECT_EQ(name->text(), "Longwind");
    auto camp =
        Item("1002")->sceneObject()->FindChild("unSelect/camp/campText")->Get<engine::ui::Text>();
    EXPECT_EQ(camp->text(), "Northern Pact");
    auto quality =
        Item("1001")->sceneObject()->FindChild("unSelect/info/quality")->Get<engine::ui::Image>();
    EXPECT_EQ(quality->sprite(), screen->GetQualityImg(4));

    // Tapping another ship hides the first and loads the new one once.
    EXPECT_TRUE(Item("1001")->sceneObject()->Get<engine::ui::Button>()->Press());
    EXPECT_EQ(screen->curShipId(), "1001");
    EXPECT_FALSE(model->activated());
    auto first = screen->ShipModel("1001");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activated());
    EXPECT_TRUE(Item("1001")->sceneObject()->FindChild("select")->activated());
    Item("1001")->OnClick();  // the ship shown: nothing
    // The same pointer as before shows that the second click on 1001 neither loaded the model
    // again nor replaced it.
    EXPECT_EQ(screen->ShipModel("1001"), first);
    Item("1003")->OnClick();
    EXPECT_EQ(screen->ShipModel("1003"), model);  // not loaded again
    EXPECT_TRUE(model->activated());

    // The transition runs on its own and the music fades into the showcase's own.
    EXPECT_TRUE(screen->isFadeOutFirst());
    // One second of frames covers both the end of the old music and the start of the new:
    // afterwards the clip is exchanged and the volume is back at 1.
    Frames(10, 0.1);
    EXPECT_TRUE(screen->curAnim->IsInState("switch"));
    EXPECT_FALSE(screen->isFadeOutFirst());
    EXPECT_EQ(screen->audioSource->clip()->name(), "showcase_theme");
    EXPECT_EQ(screen->audioSource->volume(), 1);
    EXPECT_TRUE(screen->audioSource->playing());

    // The ship scene goes before the loading screen: frames go on without it.
    engine->RegisterScene("Login", [](engine::Engine&) {});
    LoadScene("Login");
    // The lookup gives null once the scene has taken the model with it, and the frames after it
    // check that the screen doesn't touch the dead object.
    EXPECT_EQ(screen->ShipModel("1003"), nullptr);
    Frames(3);
    auto handle = loaded.handle;
    screen->Dispose();
    Frame();
    EXPECT_FALSE(handle->IsValid());
}

TEST_F(ShowcaseTest, TwoShipsWaitForATap) {
    RegisterScene("Two", {"1001", "1002"});
    LoadScene("Two");
    screen->ShowViewShip();
    EXPECT_EQ(screen->shipItemList().size(), 2u);
    // The choice made without a tap is the third ship. With two there is none, so no model and no
    // view control exist until one is tapped.
    EXPECT_EQ(screen->curShipId(), "");
    EXPECT_EQ(screen->ShipModel("1001"), nullptr);
    EXPECT_EQ(screen->shipViewCtrl(), nullptr);
    Item("1002")->OnClick();
    EXPECT_TRUE(screen->ShipModel("1002"));

    // Shown again (a new run): the items are reused, not made again.
    screen->ShowViewShip();
    EXPECT_EQ(screen->shipItemList().size(), 2u);
}

TEST_F(ShowcaseTest, ShipsWithoutTemplateOrRecordAndNoShipPoint) {
    // 9999 is put third on purpose: it becomes the default choice while having neither a record
    // nor a template.
    RegisterScene("Mystery", {"1001", "1002", "9999"});
    LoadScene("Mystery");
    screen->ShowViewShip();
    EXPECT_EQ(log->Count(LogKind::Log, "船只数据未找到，shipId = 9999"), 1);
    EXPECT_EQ(screen->curShipId(), "9999");  // the default choice, though it has nothing
    EXPECT_EQ(screen->ShipModel("9999"), nullptr);
    EXPECT_EQ(screen->shipViewCtrl(), nullptr);
    EXPECT_EQ(log->Count(LogKind::Error, "ship 9999 has no template"), 1);
    Item("9999")->OnClick();  // no callback kept for a ship without a record
    Item("1002")->OnClick();
    // The broken choice doesn't block the screen, and a tap on a proper ship still loads its
    // model.
    EXPECT_TRUE(screen->ShipModel("1002"));

    auto other = Loading();
    engine->RegisterScene("Empty", [](engine::Engine&) {});
    LoadScene("Empty");
    // A scene without "ship_point" still gets the view layer, but no items, and the music is not
    // faded.
    other->ShowViewShip();
    EXPECT_TRUE(Child(other, "viewShip")->activated());
    EXPECT_FALSE(other->isFadeOutFirst());  // the music stays
    EXPECT_TRUE(other->shipItemList().empty());
}

}  // namespace

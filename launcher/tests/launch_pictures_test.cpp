/*
 * Renders the launch screens off screen and checks a few telling pixels in each picture. A test
 * loads a template, brings it into the wanted state through the screen's own methods, paints it,
 * and then samples points worked out from the layout rectangles of named nodes. Positions are in
 * canvas units with the origin in the middle, so the checks follow the layout and do not depend on
 * fixed pixel positions. A picture is a snapshot: after any change of state the screen has to be
 * painted again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/CanvasPainter.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/UiRect.h"
#include "launcher/screens/LaunchTemplates.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/screens/UILaunchMessageBox.h"
#include "launcher/tests/LaunchScreenFixture.h"
#include "tools/testing/TestPictures.h"

using namespace vorn;
using namespace vorn::launcher;
using engine::ByteColor;
using engine::SceneObject;
using engine::SystemLanguage;
using engine::Vector2;

namespace {

constexpr int64_t MB = 1048576;

// Every launch screen drawn to a PNG under the build folder, as a person would see it at half
// the reference size (960 x 540 pixels), with checks a fault would fail.
struct LaunchPicturesTest : vorn::launcher::testing::LaunchScreenFixture {
    // At 0.5 pixels per unit a canvas of 1920 x 1080 units gives the 960 x 540 pixels that Paint
    // expects.
    engine::CanvasPainter::Options options{.pixelsPerUnit = 0.5f,
                                           .background = engine::Color::Black()};

    // The language comes after the base SetUp, which opens the preferences it is written to.
    void SetUp() override {
        vorn::launcher::testing::LaunchScreenFixture::SetUp();
        UseLanguage(SystemLanguage::ChineseSimplified);
    }
    std::shared_ptr<SceneObject> Load(const std::string& name) {
        auto loaded = LaunchTemplates::Load(LaunchTemplates::TemplatePath(name));
        // Keeps the screen alive when a test loads another scene, as the ship showcase does. A
        // failed load returns null, which the tests assert on.
        if (loaded.object) engine->SurviveSceneLoads(loaded.object.get());
        return loaded.object;
    }
    engine::CanvasPicture Paint(SceneObject& root, const std::string& file) {
        auto picture =
            engine::CanvasPainter::PaintToPng(root, ::vorn::testing::PicturePath(file), options);
        EXPECT_TRUE(picture.ok()) << picture.message();
        // Nothing can be measured on a failed painting, so an empty picture goes back and the test
        // is already marked as failed.
        if (!picture.ok()) return {};
        EXPECT_EQ(picture->pixels->width(), 960) << file;
        EXPECT_EQ(picture->pixels->height(), 540) << file;
        return *picture;
    }
    // The canvas rectangle of a node (in the root's units).
    static engine::Rect CanvasRect(SceneObject& node, SceneObject& root) {
        // Only two opposite corners are mapped, which is enough for nodes that are moved or scaled
        // but not for rotated ones. The node must lie under the root, as the placement is
        // dereferenced unchecked.
        auto rect = node.Get<engine::ui::UiRect>()->rect();
        auto placement = engine::ui::CanvasSpace::LocalToAncestor(node, root);
        const Vector2 lo = placement->Apply(rect.min()), hi = placement->Apply(rect.max());
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    // Compares red, green and blue one by one on the 0 to 255 scale and ignores alpha. For the
    // gold below, red is 0.93 * 255, about 237, so 225 to 249 passes at the default tolerance.
    static bool Near(ByteColor got, engine::Color want, int tolerance = 12) {
        const ByteColor w = ByteColor::FromColor(want);
        return std::abs(got.r - w.r) <= tolerance && std::abs(got.g - w.g) <= tolerance &&
               std::abs(got.b - w.b) <= tolerance;
    }
};

constexpr engine::Color kGold{0.93f, 0.72f, 0.27f, 1};

TEST_F(LaunchPicturesTest, Logo) {
    auto logo = Load("UILogo");
    ASSERT_TRUE(logo);
    auto picture = Paint(*logo, "launch_logo");
    // The badge's body is gold, the sky around it is not.
    auto badge = CanvasRect(*logo->FindChild("logo"), *logo);
    // 40 units, or 20 pixels, in from the badge's left edge at mid height.
    EXPECT_TRUE(Near(picture.At({badge.x + 40, badge.center().y}), kGold));
    EXPECT_FALSE(Near(picture.At({-920, -500}), kGold));  // a corner of the sky
}

TEST_F(LaunchPicturesTest, LoadingScreenProgressBarFollowsTheProgress) {
    auto root = Load("UILaunchLoading");
    ASSERT_TRUE(root);
    auto screen = root->Get<UILaunchLoading>();
    screen->StartLoading();
    Frames(2);  // the waiting loop hides
    auto bar = CanvasRect(*root->FindChild("loadingInfo/barBack"), *root);
    // Walks the bar's middle line in steps of one unit and counts the gold samples, so the count
    // is the filled width in canvas units. Each pixel covers two units and so is sampled about
    // twice.
    const auto filledUnits = [&](const engine::CanvasPicture& picture) {
        int filled = 0;
        for (float x = bar.x + 0.5f; x < bar.xMax(); x += 1)
            if (Near(picture.At({x, bar.center().y}), kGold)) ++filled;
        return filled;
    };
    struct Case {
        const char* file;
        int64_t done;
        float share;
    } cases[] = {
        {"launch_loading_0", 0, 0},
        {"launch_loading_37", 37 * MB, 0.37f},
        {"launch_loading_100", 100 * MB, 1},
    };
    // Starts below zero so that the first case, with nothing filled, still counts as growth.
    int last = -1;
    for (auto& c : cases) {
        // A sample a second before, so speed and time left show.
        clock->Advance(1);
        // Two samples one second apart and 2 MB apart: for the middle case 35 MB, then 37 MB. At
        // zero progress both are 0, which avoids a negative amount.
        screen->RefreshDownload(c.done > 0 ? c.done - 2 * MB : 0, 100 * MB, 1);
        clock->Advance(1);
        screen->RefreshDownload(c.done, 100 * MB, 1);
        auto picture = Paint(*root, c.file);
        const int filled = filledUnits(picture);
        // The 4 units allowed equal 2 pixels, room for rounding at the edge of the fill.
        EXPECT_NEAR(filled, c.share * bar.width, 4) << c.file;
        EXPECT_GT(filled, last) << c.file;
        last = filled;
    }
    // These texts belong to the last case: 100 of 100 MB, reached from 98 MB within one second.
    EXPECT_EQ(screen->processTxt->text(), "100%");
    EXPECT_EQ(screen->speedTxt->text(), "2 MB/s");
}

TEST_F(LaunchPicturesTest, SoundToggleShowsTheSpeakerWhileOnAndTheStruckOutSpeakerWhileOff) {
    auto root = Load("UILaunchLoading");
    ASSERT_TRUE(root);
    auto screen = root->Get<UILaunchLoading>();
    // Taken from the icon shown while the sound is on; the same points are sampled again in the
    // picture with the sound off.
    const auto icon = CanvasRect(*root->FindChild("volume/on"), *root);
    // A point of the icon, by its share of the icon's width and height.
    const auto at = [&](float x, float y) {
        return Vector2{icon.x + x * icon.width, icon.y + y * icon.height};
    };
    // Bright in all three channels, so a strongly coloured pixel does not pass for the white of
    // the icon.
    const auto light = [](ByteColor c) { return c.r > 170 && c.g > 170 && c.b > 170; };
    // The speaker point is lit in both states. The other two tell them apart: the wave is lit only
    // while on, and the cross point, a little to its left, only while off.
    const Vector2 speaker = at(0.25f, 0.5f), wave = at(0.82f, 0.5f), cross = at(0.76f, 0.5f);

    auto on = Paint(*root, "launch_loading_sound_on");
    EXPECT_TRUE(light(on.At(speaker)));
    EXPECT_TRUE(light(on.At(wave)));
    EXPECT_FALSE(light(on.At(cross)));            // between the waves
    EXPECT_FALSE(light(on.At(at(0.5f, 0.05f))));  // the back around the speaker

    // Switched through the toggle itself, so the picture also shows that the icon follows it.
    screen->noVolumeTogger->SetIsOn(false);
    auto off = Paint(*root, "launch_loading_sound_off");
    EXPECT_TRUE(light(off.At(speaker)));
    EXPECT_TRUE(light(off.At(cross)));
    EXPECT_FALSE(light(off.At(wave)));
}

TEST_F(LaunchPicturesTest, MessageBoxWithOneAndTwoButtons) {
    auto root = Load("UIMessageBox");
    ASSERT_TRUE(root);
    auto box = root->Get<UILaunchMessageBox>();
    box->Show("str18101015", "str18100001", "", nullptr, nullptr, "str18100005");
    auto one = Paint(*root, "launch_message_box_one_button");
    auto ok = CanvasRect(*root->FindChild("panel/buttons/ok"), *root);
    EXPECT_NEAR(ok.center().x, 0, 1);  // a lone button sits in the middle
    EXPECT_TRUE(Near(one.At({ok.x + 30, ok.center().y}), kGold));

    box->Show("str18101009", "str18101012", "str18101011", nullptr, nullptr, "str18100005");
    auto two = Paint(*root, "launch_message_box_two_buttons");
    // Measured again, because the button has moved away from the middle to make room for the
    // second one.
    ok = CanvasRect(*root->FindChild("panel/buttons/ok"), *root);
    auto cancel = CanvasRect(*root->FindChild("panel/buttons/cancel"), *root);
    // Cancel lies wholly to the left of OK, without overlap.
    EXPECT_LT(cancel.xMax(), ok.x);
    EXPECT_TRUE(Near(two.At({ok.x + 30, ok.center().y}), kGold));
    // Sampled at the same inset as the OK button, so only the look differs: the gold marks OK
    // alone.
    EXPECT_FALSE(Near(two.At({cancel.x + 30, cancel.center().y}), kGold));
}

TEST_F(LaunchPicturesTest, ShipShowcase) {
    // The fixture empties the ship table before each test, so without this call the ships would
    // have no records.
    ShipDataTable::InitShipData();
    auto root = Load("UILaunchLoading");
    ASSERT_TRUE(root);
    auto screen = root->Get<UILaunchLoading>();
    screen->StartLoading();
    // Replaces the scene under the loading screen, which stays because Load marked it to survive.
    ASSERT_TRUE(engine->LoadScene(tools::LauncherContent::kShipSceneName));
    Frame();
    screen->ShowViewShip();
    // 1.2 seconds on the manual clock for the showcase to settle before it is painted.
    Frames(12, 0.1);
    screen->RefreshDownload(60 * MB, 120 * MB, 0);
    auto picture = Paint(*root, "launch_ship_showcase");
    // The chosen ship's item shows its gold look, the others their dark one.
    for (auto& weak : screen->shipItemList()) {
        // The list holds weak references; the items stay alive as long as the screen's root does.
        auto item = weak.lock();
        ASSERT_TRUE(item);
        auto area = CanvasRect(*item, *root);
        // Compared as equal, not just as true, so the test fails both when ship 1003 lacks the
        // gold look and when another item has it. The sample sits 8 units, or 4 pixels, inside the
        // right edge.
        const bool chosen = item->name() == "1003";
        EXPECT_EQ(
            Near(picture.At({area.xMax() - 8, area.center().y}), {0.86f, 0.64f, 0.22f, 1}, 20),
            chosen)
            << item->name();
    }
}

}  // namespace

/*
 * Checks how the UI meets the screen: fitting a canvas to a resolution, finding graphics under a
 * screen point, and laying out nested rows on request. The tests set a resolution on the static
 * Screen, build a tree with a small helper and compare against hand-computed layout units. Pixels
 * become layout units by dividing by the canvas scale factor, so expected positions depend on
 * both. Because the screen is shared state, the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Clone.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasFit.h"
#include "engine/ui/ChildLayout.h"
#include "engine/ui/GraphicHitTest.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/LayoutRefresh.h"
#include "engine/ui/UiRect.h"

using namespace vorn::engine;
using namespace vorn::engine::ui;

namespace {

struct UiInputTest : ::testing::Test {
    Engine engine{std::make_shared<ManualClock>()};
    // The resolution is static and would otherwise carry over into the next test.
    void TearDown() override { Screen::Reset(); }

    // A null parent makes a root object here. With default anchors the size delta is the size
    // itself.
    std::shared_ptr<SceneObject> Node(const char* name, SceneObject* parent, Vector2 size) {
        auto o = SceneObject::Create(name);
        o->SetParent(parent);
        o->Attach<UiRect>()->SetSizeDelta(size);
        return o;
    }
};

// The width ratio is 2400 / 1920 = 1.25 and the height ratio 1080 / 1080 = 1. A match of 0 takes
// the width, 1 the height, and 0.5 their geometric mean, the square root of 1.25, about 1.118.
TEST_F(UiInputTest, ScalerFitsTheCanvasToTheScreen) {
    Screen::SetResolution(2400, 1080);
    auto root = Node("canvas", nullptr, {100, 100});
    auto canvas = root->Attach<Canvas>();
    auto scaler = root->Attach<CanvasFit>();
    scaler->SetUiScaleMode(CanvasFit::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920, 1080});
    struct Case {
        float match;
        float scale;
    } cases[] = {{0, 1.25f}, {1, 1.0f}, {0.5f, std::sqrt(1.25f)}};
    for (auto& c : cases) {
        scaler->SetMatchWidthOrHeight(c.match);
        Canvas::ForceUpdateCanvases();  // the scaler applies itself before the update
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4) << c.match;
        EXPECT_NEAR(root->Get<UiRect>()->size().x, 2400 / c.scale, 1e-2);
        EXPECT_NEAR(root->Get<UiRect>()->size().y, 1080 / c.scale, 1e-2);
    }
    scaler->SetScreenMatchMode(CanvasFit::ScreenMatchMode::Expand);
    // Expand takes the smaller of the two ratios, 1; Shrink takes the larger, 1.25.
    EXPECT_NEAR(scaler->ComputeScaleFactor(), 1.0f, 1e-5);
    scaler->SetScreenMatchMode(CanvasFit::ScreenMatchMode::Shrink);
    EXPECT_NEAR(scaler->ComputeScaleFactor(), 1.25f, 1e-5);
    scaler->SetUiScaleMode(CanvasFit::ScaleMode::ConstantPixelSize);
    // Constant pixel size ignores the reference resolution, so the factor falls back to 1.
    EXPECT_EQ(scaler->ComputeScaleFactor(), 1);
}

TEST_F(UiInputTest, RaycastFindsGraphicsUnderAScreenPointTopmostFirst) {
    Screen::SetResolution(800, 600);
    auto root = Node("canvas", nullptr, {800, 600});
    root->Attach<Canvas>()->SetScaleFactor(2);  // 400 x 300 layout units
    root->Get<UiRect>()->SetSizeDelta({400, 300});
    root->Attach<GraphicHitTest>();
    auto panel = Node("panel", root.get(), {200, 100});  // centred: x 100..300, y 100..200
    panel->Attach<Image>();
    auto button = Node("button", panel.get(), {20, 20});
    button->Attach<Image>();
    auto system = SceneObject::Create("InputRouter")->Attach<InputRouter>();
    ASSERT_EQ(InputRouter::current(), system);

    std::vector<HitResult> hits;
    PointerInfo data;
    // Divided by the scale of 2 this is (200, 150) in layout units. The button covers x 190 to 210
    // there, inside the panel.
    data.screenPosition = {400, 300};  // the canvas centre, over both
    system->RaycastAll(data, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sceneObject, button.get());
    EXPECT_EQ(hits[1].sceneObject, panel.get());
    data.screenPosition = {250, 300};  // x 125: the panel only
    // The list is passed in again without being cleared, so the call must replace the earlier
    // hits, not append to them.
    system->RaycastAll(data, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sceneObject, panel.get());
    data.screenPosition = {100, 100};  // outside both
    system->RaycastAll(data, hits);
    EXPECT_TRUE(hits.empty());

    system->sceneObject()->SetActivated(false);
    // A deactivated router stops being the current one, even while the test still holds it.
    EXPECT_EQ(InputRouter::current(), nullptr);
}

TEST_F(UiInputTest, ForcedLayoutPlacesNestedGroupsAtOnce) {
    auto row = Node("row", nullptr, {300, 50});
    row->Attach<RowLayout>()->SetSpacing(10);
    auto first = Node("first", row.get(), {40, 20});
    auto inner = Node("inner", row.get(), {100, 50});
    inner->Attach<RowLayout>();
    auto leaf = Node("leaf", inner.get(), {30, 30});
    LayoutRefresh::RefreshLayoutNow(*row->Get<UiRect>());
    // Positions run from the row's top-left corner to each child's centre, with y negative
    // downwards. The first child is 40 by 20, giving (20, -10); the inner row starts at 40 + 10
    // and is 100 wide, giving 100.
    EXPECT_EQ(first->Get<UiRect>()->anchoredPosition(), (Vector2{20, -10}));
    EXPECT_EQ(inner->Get<UiRect>()->anchoredPosition(), (Vector2{100, -25}));
    // Placed in the same call, measured from the inner row's own corner; no canvas update or frame
    // is needed.
    EXPECT_EQ(leaf->Get<UiRect>()->anchoredPosition(), (Vector2{15, -15}));

    // A copy keeps its groups and their settings.
    auto copy = Clone(*row, nullptr);
    ASSERT_TRUE(copy->Get<RowLayout>());
    EXPECT_EQ(copy->Get<RowLayout>()->spacing(), 10);
    copy->FindChild("first")->Get<UiRect>()->SetSizeDelta({60, 20});
    LayoutRefresh::RefreshLayoutNow(*copy->Get<UiRect>());
    // Widening the first child to 60 moves the inner row to 60 + 10 + 50 = 120, which shows that
    // the copy lays out its own children.
    EXPECT_EQ(copy->FindChild("inner")->Get<UiRect>()->anchoredPosition(), (Vector2{120, -25}));
}

}  // namespace

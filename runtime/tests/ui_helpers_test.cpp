/*
 * Checks the UI and scene helpers of VornSceneObjectUtil and VornCommon against small object trees
 * built by hand. A fixture creates the objects and keeps them alive, and its standard camera gives
 * round numbers, with the world origin at pixel (500, 500). The geometry tests follow a point from
 * world to screen to canvas, while the tree tests check which descendants a helper reaches when
 * some are inactive. Null objects and missing components are expected to change nothing or to give
 * an empty result, and the captured log shows whether they were reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Animator.h"
#include "engine/core/Camera.h"
#include "engine/core/LayerSet.h"
#include "engine/core/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "runtime/common/VornCommon.h"
#include "runtime/scene/VornSceneObjectUtil.h"
#include "runtime/tests/periph_fixture.h"

using namespace vorn;
using namespace vorn::runtime;
using engine::LogKind;
using engine::SceneObject;

namespace {

struct UiHelpersTest : runtime::testing::EngineFixture {
    // Make hands out raw pointers, so this list holds an owning reference to each object until the
    // fixture itself is destroyed, after the test body has ended.
    std::vector<std::shared_ptr<SceneObject>> held;
    // Layer names are set through a static call and would carry over into the next test;
    // LayersOnTrees names layer 9.
    void TearDown() override { engine::LayerSet::ResetLayerNames(); }
    SceneObject* Make(const std::string& name, SceneObject* parent = nullptr) {
        auto o = SceneObject::Create(name);
        o->SetParent(parent);
        held.push_back(o);
        return o.get();
    }
    // A camera at (0, 0, -10) that sees 10 by 10 world units on 1000 by 1000 pixels.
    std::shared_ptr<engine::Camera> MakeCamera(SceneObject* on = nullptr) {
        // A given object lets the camera share it with a canvas; without one the camera gets an
        // object of its own.
        auto cam = (on ? on : Make("cam"))->Attach<engine::Camera>();
        cam->SetPosition({0, 0, -10});
        // The size is half the visible height, so 5 means 10 units over 1000 pixels, or 100 pixels
        // a unit. World (2.5, -1) then lands on screen (500 + 250, 500 - 100) = (750, 400), the
        // point that several tests use.
        cam->SetOrthographicSize(5);
        cam->SetPixelSize(1000, 1000);
        return cam;
    }
};

// Positions get a looser tolerance than sizes: on a canvas scaled by 0.01 a small float error in
// world space grows a hundredfold, while sizes come back unscaled.
void ExpectRect(const engine::Rect& got, const engine::Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-2);
    EXPECT_NEAR(got.y, want.y, 1e-2);
    EXPECT_NEAR(got.width, want.width, 1e-3);
    EXPECT_NEAR(got.height, want.height, 1e-3);
}

TEST_F(UiHelpersTest, CanvasGroupShownAndHidden) {
    auto* panel = Make("Panel");
    auto group = panel->Attach<engine::ui::CanvasGroup>();
    // Hiding comes first so that the Show checks below see values that really changed, not ones a
    // new group might start with.
    VornSceneObjectUtil::HideCanvasGroup(panel);
    EXPECT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    VornSceneObjectUtil::ShowCanvasGroup(panel);
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_TRUE(group->interactable());
    EXPECT_TRUE(group->blocksRaycasts());

    // Both report a missing group with the same line.
    auto* bare = Make("Bare");
    VornSceneObjectUtil::ShowCanvasGroup(bare);
    VornSceneObjectUtil::HideCanvasGroup(bare);
    EXPECT_EQ(log.Count(LogKind::Error, "Bare.ShowCanvasGroup() not as CanvasGroup"), 2);
    VornSceneObjectUtil::ShowCanvasGroup(nullptr);
    VornSceneObjectUtil::HideCanvasGroup(nullptr);
    // A null object is ignored without a log line, so the total is still the two errors for Bare.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(UiHelpersTest, UiRectInCanvas) {
    auto* root = Make("Canvas");
    auto* icon = Make("Icon", root);
    auto iconRect = icon->Attach<engine::ui::UiRect>();
    iconRect->SetSize({200, 100});
    iconRect->SetPosition({740, 310, 0});
    EXPECT_EQ(VornSceneObjectUtil::GetUIRectInCanvas(root, icon), engine::Rect{});  // no canvas yet

    // Drawn over the screen: the canvas rectangle's centre at (640, 360), scaled by half.
    root->Attach<engine::ui::Canvas>();
    auto canvasRect = root->Attach<engine::ui::UiRect>();
    canvasRect->SetPosition({640, 360, 0});
    canvasRect->SetLocalScale({0.5f, 0.5f, 1});
    // The offset from the canvas centre is (740 - 640, 310 - 360) = (100, -50), which is (200,
    // -100) in canvas units at scale 0.5. Taking off half the size, (100, 50), gives the corner
    // (100, -150). The size stays in canvas units.
    ExpectRect(VornSceneObjectUtil::GetUIRectInCanvas(root, icon), {100, -150, 200, 100});

    // With a camera on the canvas object the position is a screen point seen through it.
    MakeCamera(root);
    // The canvas centre moves to the world origin, and at scale 0.01 a hundred canvas units make
    // one world unit, so one canvas unit covers one pixel.
    canvasRect->SetPosition({0, 0, 0});
    canvasRect->SetLocalScale({0.01f, 0.01f, 0.01f});
    iconRect->SetPosition({750, 400, 0});  // world (2.5, -1) on the canvas plane
    // (2.5, -1) / 0.01 = (250, -100) is the icon's centre, and half its size less is (150, -150).
    ExpectRect(VornSceneObjectUtil::GetUIRectInCanvas(root, icon), {150, -150, 200, 100});

    auto* plain = Make("Plain", root);  // not a UI node
    EXPECT_EQ(VornSceneObjectUtil::GetUIRectInCanvas(root, plain), engine::Rect{});
    // A null canvas object ends in the same empty rectangle as a node without a UiRect, so the
    // value alone does not tell a caller which was missing.
    EXPECT_EQ(VornSceneObjectUtil::GetUIRectInCanvas(nullptr, icon), engine::Rect{});
}

// root ── a ── a1
//      └─ b (inactive) ── b1
TEST_F(UiHelpersTest, LayersOnTrees) {
    auto* root = Make("root");
    auto* a = Make("a", root);
    auto* a1 = Make("a1", a);
    auto* b = Make("b", root);
    auto* b1 = Make("b1", b);
    b->SetActivated(false);
    // Reads the layers in the order root, a, a1, b, b1, so each expected list shows which nodes a
    // call reached.
    auto layers = [&] {
        return std::vector<int>{root->layer(), a->layer(), a1->layer(), b->layer(), b1->layer()};
    };

    VornCommon::TraverseSetLayer(root, 7);
    EXPECT_EQ(layers(), (std::vector<int>{7, 7, 7, 7, 7}));  // inactive ones too
    // The number is refused before any node is touched, so a and a1 both keep 7.
    VornCommon::TraverseSetLayer(a, 40);
    EXPECT_EQ(layers(), (std::vector<int>{7, 7, 7, 7, 7}));
    EXPECT_EQ(log.Count(LogKind::Error, "outside [0, 31]"), 1);  // once, not per node

    // SetLayer looks a layer up by name, so 9 must be named first. UI resolves to 5 without being
    // named here.
    ASSERT_TRUE(engine::LayerSet::SetLayerName(9, "Ships"));
    VornCommon::SetLayer(root, "Ships", false);
    EXPECT_EQ(layers(), (std::vector<int>{9, 7, 7, 7, 7}));
    VornCommon::SetLayer(root, "UI", true);
    EXPECT_EQ(layers(), (std::vector<int>{5, 5, 5, 7, 7}));  // active descendants only
    VornCommon::SetLayer(b, "Ships", true);  // an inactive object itself still changes
    // b1 keeps 7: its own flag was not cleared, but its parent is inactive, so it does not count
    // as an active descendant.
    EXPECT_EQ(layers(), (std::vector<int>{5, 5, 5, 9, 7}));
    VornCommon::SetLayer(root, "Nowhere", true);
    EXPECT_EQ(layers(), (std::vector<int>{5, 5, 5, 9, 7}));
    EXPECT_EQ(log.Count(LogKind::Error, "SetLayer root: no layer named Nowhere"), 1);
    // No check follows these two calls; they pass by returning without a crash.
    VornCommon::SetLayer(nullptr, "UI", true);
    VornCommon::TraverseSetLayer(nullptr, 1);
}

// root(org) ── a(org) ── a1(other)
//           └─ b(inactive, none) ── b1(org)
//           └─ c(empty slot)
TEST_F(UiHelpersTest, ReplaceMaterialBelowTheRoot) {
    auto org = std::make_shared<engine::Material>("org"),
         other = std::make_shared<engine::Material>("other"),
         gold = std::make_shared<engine::Material>("gold");
    auto* root = Make("root");
    auto* a = Make("a", root);
    auto* a1 = Make("a1", a);
    auto* b = Make("b", root);
    auto* b1 = Make("b1", b);
    auto* c = Make("c", root);
    b->SetActivated(false);
    auto rRoot = root->Attach<engine::Renderer>();
    auto rA = a->Attach<engine::Renderer>();
    auto rA1 = a1->Attach<engine::Renderer>();
    auto rB1 = b1->Attach<engine::Renderer>();
    auto rC = c->Attach<engine::Renderer>();
    // Restores the starting materials, so that gold left by one case cannot decide the next.
    auto reset = [&] {
        rRoot->SetSharedMaterials({org});
        rA->SetSharedMaterials({org, other});
        rA1->SetSharedMaterials({other});
        rB1->SetSharedMaterials({org});
        rC->SetSharedMaterials({nullptr});
    };
    auto firsts = [&] {
        return std::vector<std::shared_ptr<engine::Material>>{
            rRoot->sharedMaterial(), rA->sharedMaterial(), rA1->sharedMaterial(),
            rB1->sharedMaterial(), rC->sharedMaterial()};
    };

    reset();
    VornCommon::ReplaceMaterial(root, org, gold);
    // The root keeps org because only objects below it are considered. a1 holds another material
    // and c holds none, so neither matches, while b1 is replaced although its parent is inactive.
    EXPECT_EQ(firsts(),
              (std::vector<std::shared_ptr<engine::Material>>{org, gold, other, gold, nullptr}));
    EXPECT_EQ(rA->sharedMaterials()[1], other);  // only the first slot is the renderer's own
    reset();
    // If null were compared like a material, c with its empty slot would turn gold here.
    VornCommon::ReplaceMaterial(root, nullptr, gold);  // no renderer has "no material" set
    EXPECT_EQ(firsts(),
              (std::vector<std::shared_ptr<engine::Material>>{org, org, other, org, nullptr}));
    // Without a material to look for, a filled first slot below the root is replaced whatever it
    // held, so a1 goes from other to gold and c stays empty. No reset is needed, since the call
    // before changed nothing.
    VornCommon::ReplaceMaterial(root, gold);
    EXPECT_EQ(firsts(),
              (std::vector<std::shared_ptr<engine::Material>>{org, gold, gold, gold, nullptr}));
    VornCommon::ReplaceMaterial(nullptr, gold);
}

TEST_F(UiHelpersTest, PlaysTheFirstAnimatorFound) {
    auto* root = Make("root");
    auto* hidden = Make("hidden", root);
    auto* hiddenChild = Make("hiddenChild", hidden);
    auto* shown = Make("shown", root);
    auto* deep = Make("deep", shown);
    // No object has an animator yet, so there is nothing to play.
    EXPECT_FALSE(VornCommon::TryPlaySceneObjectAni(root, "Idle"));
    EXPECT_FALSE(VornCommon::TryPlaySceneObjectAni(nullptr, "Idle"));

    auto makeAnimator = [](SceneObject* on) {
        auto a = on->Attach<engine::Animator>();
        a->AddState("Idle");
        a->AddState("Win");
        return a;
    };
    // hiddenChild sits under the root's first child, ahead of deep, so a search that counted
    // inactive objects would come to it first.
    auto skipped = makeAnimator(hiddenChild);
    auto played = makeAnimator(deep);
    // Only the parent is switched off, which is enough to take hiddenChild's animator out of the
    // search.
    hidden->SetActivated(false);
    EXPECT_TRUE(VornCommon::TryPlaySceneObjectAni(root, "Win"));
    EXPECT_EQ(played->currentStateName(), "Win");
    EXPECT_EQ(skipped->currentStateName(), "Idle");  // its object is not active

    auto own = makeAnimator(root);  // the object's own animator comes first
    EXPECT_TRUE(VornCommon::TryPlaySceneObjectAni(root, "Win"));
    // The animator on deep already stands at Win, so it is this one's state that proves which
    // animator was played.
    EXPECT_EQ(own->currentStateName(), "Win");
    // A state the animator lacks still counts as an animator found.
    EXPECT_TRUE(VornCommon::TryPlaySceneObjectAni(shown, "Lose"));
    // The search from shown ends at deep's animator. The unknown state leaves it where it was and
    // draws a warning, although the call returned true.
    EXPECT_EQ(played->currentStateName(), "Win");
    EXPECT_EQ(log.Count(LogKind::Warning, "no state named Lose"), 1);
}

TEST_F(UiHelpersTest, PlacesUiNodesByWorldPoints) {
    auto cam = MakeCamera();
    auto node = Make("marker")->Attach<engine::ui::UiRect>();
    // The scaler works per axis: 750 * 0.5 = 375 and 400 * 2 = 800. The last argument becomes the
    // local scale on all three axes.
    VornCommon::RectTransformSetWorldPositionWithScale(node.get(), cam.get(), {0.5f, 2},
                                                       {2.5f, -1, 0}, 3);
    EXPECT_NEAR(node->anchoredPosition().x, 375, 1e-2);  // screen (750, 400) times the scaler
    EXPECT_NEAR(node->anchoredPosition().y, 800, 1e-2);
    EXPECT_EQ(node->localScale(), (engine::Vector3{3, 3, 3}));
    // With the camera or the node missing nothing is written. The scale passed is 1, so a stray
    // write would show against the 3 set above.
    VornCommon::RectTransformSetWorldPositionWithScale(node.get(), nullptr, {1, 1}, {}, 1);
    VornCommon::RectTransformSetWorldPositionWithScale(nullptr, cam.get(), {1, 1}, {}, 1);
    EXPECT_EQ(node->localScale(), (engine::Vector3{3, 3, 3}));

    // A canvas drawn over the screen, centred at (500, 500).
    auto* canvasObj = Make("Canvas");
    auto canvas = canvasObj->Attach<engine::ui::Canvas>();
    EXPECT_EQ(VornCommon::WorldToCanvasPoint(canvas.get(), {2.5f, -1, 0}, cam.get()),
              engine::Vector2{});  // no rect
    auto canvasRect = canvasObj->Attach<engine::ui::UiRect>();
    canvasRect->SetPosition({500, 500, 0});
    // Screen (750, 400) less the canvas centre (500, 500) is (250, -100), and the unscaled canvas
    // leaves it as it is.
    auto p = VornCommon::WorldToCanvasPoint(canvas.get(), {2.5f, -1, 0}, cam.get());
    EXPECT_NEAR(p.x, 250, 1e-2);
    EXPECT_NEAR(p.y, -100, 1e-2);

    // Drawn by its own camera, which looks at the canvas from further away and off centre.
    auto uiCam = MakeCamera();
    uiCam->SetPosition({1, 0, -50});
    canvas->SetWorldCamera(uiCam);
    canvasRect->SetPosition({0, 0, 0});
    canvasRect->SetLocalScale({0.01f, 0.01f, 0.01f});
    // Two cameras take part: cam turns the world point into screen (750, 400), and uiCam turns
    // that pixel back into a point on the canvas plane. uiCam stands at x = 1, so the point is
    // (3.5, -1), and dividing by 0.01 gives (350, -100). Its greater distance has no effect,
    // because the projection is orthographic.
    p = VornCommon::WorldToCanvasPoint(canvas.get(), {2.5f, -1, 0}, cam.get());
    EXPECT_NEAR(p.x, 350, 1e-2);
    EXPECT_NEAR(p.y, -100, 1e-2);
    // The zero vector is also the true answer for a point at the canvas centre, so it does not by
    // itself mean failure.
    EXPECT_EQ(VornCommon::WorldToCanvasPoint(nullptr, {}, cam.get()), engine::Vector2{});
    EXPECT_EQ(VornCommon::WorldToCanvasPoint(canvas.get(), {}, nullptr), engine::Vector2{});
}

TEST_F(UiHelpersTest, BattleLogFitsTheLabel) {
    auto* go = Make("log");
    auto label = go->Attach<engine::ui::Text>();
    auto rect = go->Attach<engine::ui::UiRect>();
    rect->SetSize({30.9f, 20});  // truncated to 30
    auto font = std::make_shared<engine::ui::Font>("Body", 0.5f);
    font->SetEmAdvance(U'中', 0.6f);
    label->SetFontSize(20);  // latin 10, 中 12
    label->SetTextStyle(engine::ui::TextStyle::Bold);

    EXPECT_EQ(VornCommon::SplitBattleLogText(label.get(), "abcdefg"),
              (std::vector<std::string>{"abcdefg"}));  // no font: nothing measures
    label->SetFont(font);
    // A line may be exactly 30 wide, as abc is with 3 * 10. Tags take no width, but a colour span
    // cut by a break is closed at the end of the line and opened again on the next. In the third
    // case 12 + 10 = 22 fits and another 12 would make 34, so the line ends there. Empty text
    // gives no lines, not one empty line.
    struct Case {
        const char* value;
        std::vector<std::string> lines;
    } cases[] = {
        {"abcdefg", {"abc", "def", "g"}},
        {"ab<color=red>cdef</color>g", {"ab<color=red>c</color>", "<color=red>def</color>", "g"}},
        {"中a中b", {"中a", "中b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VornCommon::SplitBattleLogText(label.get(), c.value), c.lines) << c.value;
    // The label's font was asked for the glyphs at its size and style.
    EXPECT_TRUE(font->GetGlyphInfo(U'中', 20, engine::ui::TextStyle::Bold));
    // Only the bold glyph was requested, so the normal one is still unknown to the font; measuring
    // in the wrong style would fail here.
    EXPECT_FALSE(font->GetGlyphInfo(U'中', 20, engine::ui::TextStyle::Normal));
    EXPECT_TRUE(VornCommon::SplitBattleLogText(nullptr, "abc").empty());
}

}  // namespace

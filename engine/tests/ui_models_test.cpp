/*
 * Checks the engine models that the UI builds on: layers, cameras, rectangle maths, canvas groups,
 * material slots, animator states and font measuring. Most tests set a few values and read them
 * back at once; the animator needs frames, which the fixture produces from a hand-driven clock.
 * Many cases show that a refused or out-of-range setting leaves the old value in place or is
 * clamped. Layer names are static, so the fixture restores them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Animator.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerSet.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRectMath.h"

using namespace vorn::engine;
using namespace vorn::engine::ui;

namespace {

struct UiModelsTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Engine engine{clock};
    LogCapture log;
    // Runs even when an assertion ends a test early, so names registered there cannot leak into
    // the next one.
    void TearDown() override { LayerSet::ResetLayerNames(); }
    void Frame() {
        clock->Advance(1.0 / 30);
        engine.RunFrame();
    }
};

// Compares each axis within 0.001, since projected points carry rounding error. A failure is
// reported at these lines, not at the caller's.
void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.z, want.z, 1e-3);
}

TEST_F(UiModelsTest, LayersAndTheirNames) {
    auto go = SceneObject::Create("a");
    EXPECT_EQ(go->layer(), 0);
    EXPECT_TRUE(go->SetLayer(31));
    EXPECT_EQ(go->layer(), 31);
    // The two values just outside the valid range of 0 to 31; each is refused with an error and
    // the layer stays at 31.
    for (int bad : {-1, 32}) {
        EXPECT_FALSE(go->SetLayer(bad));
        EXPECT_EQ(go->layer(), 31);
    }
    EXPECT_EQ(log.Count(LogKind::Error, "layer -1 is outside [0, 31]"), 1);
    EXPECT_EQ(log.Count(LogKind::Error, "layer 32 is outside [0, 31]"), 1);

    EXPECT_EQ(LayerSet::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerSet::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerSet::NameToLayer("Ships"), -1);
    EXPECT_EQ(LayerSet::NameToLayer(""), -1);  // unnamed layers do not match the empty name
    EXPECT_TRUE(LayerSet::SetLayerName(8, "Ships"));
    EXPECT_EQ(LayerSet::NameToLayer("Ships"), 8);
    EXPECT_EQ(LayerSet::LayerToName(8), "Ships");
    EXPECT_FALSE(LayerSet::SetLayerName(9, "Ships"));    // taken
    EXPECT_FALSE(LayerSet::SetLayerName(5, "Panels"));   // built in
    EXPECT_FALSE(LayerSet::SetLayerName(32, "Panels"));  // no such layer
    EXPECT_EQ(LayerSet::LayerToName(-1), "");
    LayerSet::ResetLayerNames();
    // The reset drops the registered name, so looking it up gives -1 again.
    EXPECT_EQ(LayerSet::NameToLayer("Ships"), -1);
}

TEST_F(UiModelsTest, OrthographicCameraConvertsBothWays) {
    auto cam = SceneObject::Create("cam")->Attach<Camera>();
    cam->SetPosition({0, 0, -10});
    cam->SetOrthographicSize(5);
    cam->SetPixelSize(1000, 500);  // 20 by 10 world units
    // The viewport runs from 0 to 1, so the centre is 0.5. The third value is the distance in
    // front of the camera, from z -10 to 0.
    ExpectNear(cam->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10});
    // The orthographic size is half the view height, so 10 units fill 500 pixels, or 50 pixels per
    // unit. That gives 500 + 5 * 50 = 750 and 250 - 2.5 * 50 = 125.
    ExpectNear(cam->WorldToScreenPoint({5, -2.5f, 0}), {750, 125, 10});
    // The top-left corner of the view, at the camera's own depth, hence a distance of 0.
    ExpectNear(cam->WorldToScreenPoint({-10, 5, -10}), {0, 500, 0});
    ExpectNear(cam->ScreenToWorldPoint({750, 125, 10}), {5, -2.5f, 0});
    Ray ray = cam->ScreenPointToRay({750, 125, 0});
    // The ray starts on the near plane and not at the camera itself.
    ExpectNear(ray.origin, {5, -2.5f, -10 + cam->nearClipPlane()});
    ExpectNear(ray.direction, {0, 0, 1});

    // Looking straight down with +z at the top of the screen: screen x is world x.
    ASSERT_TRUE(cam->SetRotation({0, -1, 0}, {0, 0, 1}));
    cam->SetPosition({0, 10, 0});
    ExpectNear(cam->right(), {1, 0, 0});
    // Seen from above, world z points up the screen: 250 + 2.5 * 50 = 375.
    ExpectNear(cam->WorldToScreenPoint({5, 0, 2.5f}), {750, 375, 10});
    // A tilted camera: screen and world points still invert each other.
    ASSERT_TRUE(cam->SetRotation({1, -1, 2}));
    Vector3 world{3, -4, 7};
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);

    // Refused settings leave the camera as it was.
    const Vector3 forward = cam->forward();
    // A zero direction gives no heading, and in the next call the direction is parallel to the up
    // vector, which leaves the roll undefined. Both are refused.
    EXPECT_FALSE(cam->SetRotation({0, 0, 0}));
    EXPECT_FALSE(cam->SetRotation({0, 2, 0}, {0, 1, 0}));
    EXPECT_EQ(cam->forward(), forward);
    cam->SetPixelSize(0, 100);
    cam->SetOrthographicSize(-1);
    EXPECT_EQ(cam->pixelWidth(), 1000);
    EXPECT_EQ(cam->orthographicSize(), 5);
}

TEST_F(UiModelsTest, ScreenPointsIntoRectangles) {
    auto canvasObj = SceneObject::Create("Canvas");
    auto canvasRect = canvasObj->Attach<UiRect>();
    canvasRect->SetPosition({640, 360, 0});
    canvasRect->SetLocalScale({0.5f, 0.5f, 1});
    auto panel = SceneObject::Create("Panel");
    panel->SetParent(canvasObj.get());
    auto panelRect = panel->Attach<UiRect>();
    panelRect->SetLocalScale({2, 4, 1});
    // Scales multiply down the tree: 0.5 * 2 = 1 and 0.5 * 4 = 2.
    EXPECT_EQ(panelRect->lossyScale(), (Vector3{1, 2, 1}));
    ExpectNear(panelRect->TransformPoint(panelRect->InverseTransformPoint({3, 5, 0})), {3, 5, 0});

    // Drawn over the screen: the screen point lies in the canvas plane.
    auto local = UiRectMath::ScreenPointToLocalPointInRectangle(*canvasRect, {740, 310}, nullptr);
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 200, 1e-3);
    EXPECT_NEAR(local->y, -100, 1e-3);

    // Through a camera: the ray meets the rectangle's plane.
    auto cam = SceneObject::Create("cam")->Attach<Camera>();
    cam->SetPosition({0, 0, -10});
    cam->SetPixelSize(1000, 1000);  // 10 by 10 world units
    auto worldRect = SceneObject::Create("World")->Attach<UiRect>();
    worldRect->SetPosition({0, 0, 5});
    worldRect->SetLocalScale({0.01f, 0.01f, 0.01f});
    // At 100 pixels per unit the point is (2.5, -1) from the centre; dividing by the scale of 0.01
    // gives (250, -100).
    local = UiRectMath::ScreenPointToLocalPointInRectangle(*worldRect, {750, 400}, cam.get());
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 250, 1e-2);
    EXPECT_NEAR(local->y, -100, 1e-2);
    // Behind the camera, or a ray along the plane: no point.
    worldRect->SetPosition({0, 0, -20});
    EXPECT_FALSE(UiRectMath::ScreenPointToLocalPointInRectangle(*worldRect, {750, 400}, cam.get()));
    // Looking along x, the ray runs parallel to the rectangle's plane and never meets it.
    ASSERT_TRUE(cam->SetRotation({1, 0, 0}));
    EXPECT_FALSE(UiRectMath::ScreenPointToWorldPointInRectangle(*worldRect, {750, 400}, cam.get()));
}

TEST_F(UiModelsTest, CanvasGroupAndWorldCamera) {
    auto go = SceneObject::Create("Canvas");
    auto group = go->Attach<CanvasGroup>();
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_TRUE(group->interactable());
    EXPECT_TRUE(group->blocksRaycasts());
    // Alpha is clamped to 0 to 1, and NaN becomes 0, so the group turns invisible instead of
    // passing NaN on.
    const std::pair<float, float> alphas[] = {
        {0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (auto [in, out] : alphas) {
        group->SetAlpha(in);
        EXPECT_EQ(group->alpha(), out) << in;
    }

    auto canvas = go->Attach<Canvas>();
    EXPECT_EQ(canvas->worldCamera(), nullptr);
    auto camObj = SceneObject::Create("cam");
    auto cam = camObj->Attach<Camera>();
    canvas->SetWorldCamera(cam);
    EXPECT_EQ(canvas->worldCamera(), cam);
    engine.Destroy(camObj.get());
    // The canvas stops reporting a destroyed camera even though the test still holds shared
    // pointers to it and its object.
    EXPECT_EQ(canvas->worldCamera(), nullptr);
}

TEST_F(UiModelsTest, RendererMaterialSlots) {
    auto r = SceneObject::Create("ship")->Attach<Renderer>();
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    auto hull = std::make_shared<Material>("hull"), glass = std::make_shared<Material>("glass"),
         gold = std::make_shared<Material>("gold");
    r->SetMaterial(gold);  // no slot yet: one is made
    EXPECT_EQ(r->sharedMaterials().size(), 1u);
    r->SetSharedMaterials({hull, glass});
    EXPECT_EQ(r->sharedMaterial(), hull);
    r->SetMaterial(gold);
    // SetMaterial replaces the first slot and leaves the others as they are.
    EXPECT_EQ(r->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{gold, glass}));
    r->SetSharedMaterials({nullptr, glass});
    // An empty first slot is kept as null; the next material does not move up into its place.
    EXPECT_EQ(r->sharedMaterial(), nullptr);
}

TEST_F(UiModelsTest, AnimatorStatesAndTriggers) {
    auto a = SceneObject::Create("door")->Attach<Animator>();
    EXPECT_EQ(a->currentStateName(), "");
    a->AddState("Closed");
    a->AddState("Open");
    a->AddState("Broken");
    EXPECT_EQ(a->currentStateName(), "Closed");  // the first state is the entry
    EXPECT_TRUE(a->HasState("Open"));
    EXPECT_FALSE(a->HasState("Ajar"));
    // An unknown state name logs a warning and leaves the current state alone.
    a->Play("Ajar");
    EXPECT_EQ(a->currentStateName(), "Closed");
    EXPECT_EQ(log.Count(LogKind::Warning, "Animator on door: no state named Ajar"), 1);

    a->AddTransition("Closed", "open", "Open");
    a->AddTransition("Open", "close", "Closed");
    // An empty source name makes the transition apply from every state.
    a->AddTransition("", "kick", "Broken");
    a->SetTrigger("close");  // no transition from Closed uses it: stays set
    a->SetTrigger("open");
    EXPECT_EQ(a->currentStateName(), "Closed");  // triggers act at the update
    Frame();
    // The open trigger was used up by its transition. The close trigger, set too early, is still
    // waiting and acts on the next frame.
    EXPECT_TRUE(a->IsInState("Open"));
    EXPECT_FALSE(a->IsTriggerSet("open"));
    EXPECT_TRUE(a->IsTriggerSet("close"));
    Frame();  // one transition per frame
    EXPECT_TRUE(a->IsInState("Closed"));
    a->SetTrigger("open");
    // Withdrawn before the update, so only kick is left to act on the next frame.
    a->ResetTrigger("open");
    a->SetTrigger("kick");
    Frame();
    EXPECT_TRUE(a->IsInState("Broken"));  // from any state
    a->Play("Open");
    // Play switches at once, without waiting for a frame as triggers do.
    EXPECT_TRUE(a->IsInState("Open"));
}

TEST_F(UiModelsTest, FontMeasuresPreparedGlyphsOnly) {
    // The second argument is the default advance as a fraction of the font size; the next line
    // gives one character its own.
    Font font("Body", 0.5f);
    font.SetEmAdvance(U'中', 1.0f);
    // Nothing has been requested yet, so there is no glyph to report.
    EXPECT_FALSE(font.GetGlyphInfo(U'a', 14));
    font.RequestGlyphs(U"a中", 15);
    EXPECT_EQ(font.GetGlyphInfo(U'a', 15)->advance, 8);  // 7.5 rounded
    EXPECT_EQ(font.GetGlyphInfo(U'中', 15)->advance, 15);
    EXPECT_FALSE(font.GetGlyphInfo(U'a', 16));                   // another size
    EXPECT_FALSE(font.GetGlyphInfo(U'a', 15, TextStyle::Bold));  // another style
    // A size of 0 prepares nothing, and the lookup finds no glyph.
    font.RequestGlyphs(U"a", 0);
    EXPECT_FALSE(font.GetGlyphInfo(U'a', 0));
}

}  // namespace

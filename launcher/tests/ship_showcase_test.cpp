/*
 * Drives the ship view's camera with simulated touches and fixed frames, then compares the
 * resulting poses with values worked out by hand. Show loads the ship table, builds a camera and a
 * ship object and gives both to a new controller, so it has to run before Step or Drag. Each Step
 * sets the touches, runs an engine frame and updates the controller. Expected numbers rest on
 * kShips and kDt, so a change to either moves them. The first test checks the table alone and
 * makes no controller.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicHitTest.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/UiRect.h"
#include "launcher/ship/LaunchShipData.h"
#include "launcher/ship/LaunchShipViewCtrl.h"
#include "launcher/ship/SceneSineCurveSetting.h"
#include "launcher/ship/ShipDataTable.h"
#include "launcher/tests/LaunchScreenFixture.h"

using namespace vorn;
using namespace vorn::launcher;
using engine::LogKind;
using engine::Touch;
using engine::TouchStage;
using engine::Vector2;
using engine::Vector3;

namespace {

// A is complete. Same has both limits at 20 and an initial distance of 10 outside them. The other
// four each break one rule: a two-number position, a mindistance above maxdistance, text as a
// length, and a value that is no object.
constexpr const char* kShips = R"({
  "A": {"trueId": "A", "nameKey": "str_ship_a", "quality": 2, "country": 11, "type": 11,
        "length": 40, "distance": 30, "maxdistance": 60, "mindistance": 15, "height": 3,
        "factor": 2, "position": [0, 12, -30], "euler": [15, 0]},
  "Same": {"type": 12, "length": 10, "distance": 10, "maxdistance": 20, "mindistance": 20,
           "height": 1, "position": [0, 5, -10], "euler": [10, 0]},
  "Short": {"type": 11, "position": [1, 2], "euler": [0, 0]},
  "Inverted": {"type": 11, "mindistance": 50, "maxdistance": 10, "position": [0, 0, 0],
               "euler": [0, 0]},
  "BadKind": {"length": "long", "position": [0, 0, 0], "euler": [0, 0]},
  "NotARecord": 7
})";

constexpr double kDt = 1.0 / 30;

float Yaw(const engine::Transform& t) {
    return t.localEulerAngles().y;
}

struct ShipShowcaseTest : vorn::launcher::testing::LaunchScreenFixture {
    std::shared_ptr<engine::SceneObject> cameraObject, shipObject;
    std::shared_ptr<engine::Transform> camera, ship;
    std::unique_ptr<LaunchShipViewCtrl> ctrl;

    void Adjust(std::map<std::string, std::string>& assets) override {
        assets[ShipDataTable::kPath] = kShips;
    }
    // The table is loaded first because Init looks the record up by id. An id without a record
    // still leaves a controller to test.
    void Show(const std::string& id) {
        ShipDataTable::InitShipData();
        cameraObject = engine::SceneObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = engine::Transform::Of(*cameraObject);
        auto cam = cameraObject->Attach<engine::Camera>();
        shipObject = engine::SceneObject::Create("shipGo");
        ship = engine::Transform::Of(*shipObject);
        ctrl = std::make_unique<LaunchShipViewCtrl>(cam);
        ctrl->Init(ship, id, true);
    }
    // One frame with these fingers on the screen.
    void Step(std::vector<Touch> touches = {}) {
        // Touches must be in place before the frame runs. The controller is a plain object owned
        // by the test, so its Update is called by hand afterwards.
        engine::Input::SetTouches(std::move(touches));
        Frame(kDt);
        ctrl->Update();
    }
    static Touch Finger(TouchStage phase, Vector2 at, int id = 0) {
        return {.fingerId = id, .position = at, .phase = phase};
    }
    // A one-finger drag from `from` by `by` in one frame, then the finger stays down.
    void Drag(Vector2 from, Vector2 by) {
        Step({Finger(TouchStage::Began, from)});
        Step({Finger(TouchStage::Moved, from + by)});
    }
};

TEST_F(ShipShowcaseTest, TableRefusesRecordsItCannotShow) {
    ShipDataTable::InitShipData();
    EXPECT_NE(ShipDataTable::GetShipDataById("A"), nullptr);
    EXPECT_NE(ShipDataTable::GetShipDataById("Same"), nullptr);
    for (const char* id : {"Short", "Inverted", "BadKind", "NotARecord"}) {
        EXPECT_EQ(ShipDataTable::GetShipDataById(id), nullptr) << id;
        EXPECT_EQ(log->Count(LogKind::Error, std::string("the record of ") + id + " is left out"),
                  1)
            << id;
    }
    EXPECT_EQ(ShipDataTable::GetShipDataById("A")->euler, (std::vector<float>{15, 0}));
    EXPECT_FALSE(LaunchShipData::ParseTable("[1]").ok());
    EXPECT_FALSE(LaunchShipData::ParseTable("{").ok());
}

TEST_F(ShipShowcaseTest, SetUpPoseRestsUntilTouched) {
    Show("A");
    // The target sits toward the stern by how far the virtual camera looks along the ship.
    auto target = ctrl->target();
    ASSERT_TRUE(target);
    // For a pitch of 15 degrees t is 165 / 180 = 0.917, so baseZ is 20 - 36.67 = -16.67 and the
    // target's z is -14.67. The camera sits 30 units away along that pitch: y = 3 + 7.76 = 10.76
    // and z = -14.67 - 28.98 = -43.64.
    const float t = (180 - 15.0f) / 180;
    const float baseZ = 20 - 40 * t;
    EXPECT_NEAR(target->position().z, baseZ + 2, 1e-3);
    EXPECT_NEAR(target->position().y, 3, 1e-4);
    const float rad = 15 * 3.14159265f / 180;
    EXPECT_NEAR(camera->position().y, 3 + 30 * std::sin(rad), 1e-3);
    EXPECT_NEAR(camera->position().z, baseZ + 2 - 30 * std::cos(rad), 1e-3);
    EXPECT_NEAR(camera->localEulerAngles().x, 15, 1e-3);
    // These are about -4.76 and -2.39 degrees. The pinch test expects the first as the pitch limit
    // at the smallest distance and the second at the largest.
    EXPECT_NEAR(ctrl->minMinAngle(), -std::atan(2.5f / 30) * 57.29578f, 1e-3);
    EXPECT_NEAR(ctrl->minMaxAngle(), -std::atan(2.5f / 60) * 57.29578f, 1e-3);
    const Vector3 before = camera->position();
    Step();
    Step();
    EXPECT_EQ(camera->position(), before);  // no input: the set-up pose holds
    EXPECT_TRUE(ctrl->firstInit());
}

TEST_F(ShipShowcaseTest, OneFingerOrbitsAndGlides) {
    Show("A");
    // 1920 pixels sideways turn the camera by 150 degrees, and the other yaw checks use the same
    // ratio: 300 pixels give 23.4 degrees.
    Drag({0, 500}, {1920, 0});  // a whole screen width
    EXPECT_FALSE(ctrl->firstInit());
    EXPECT_NEAR(Yaw(*camera), 150, 1e-2);
    // The camera stays at its distance from the target, looking at it.
    const Vector3 offset = ctrl->target()->position() - camera->position();
    EXPECT_NEAR(offset.magnitude(), 30, 1e-2);

    // Released: it glides on from half the last move, losing the fraction dt x 12 each frame.
    Step({Finger(TouchStage::Ended, {1920, 500})});
    EXPECT_NEAR(Yaw(*camera), 150 + 960 * 0.6f / 1920 * 150, 1e-2);
    float remaining = 960 * 0.6f;
    float expected = Yaw(*camera);
    for (int i = 0; i < 40; ++i) {
        Step();
        // The glide ends once a pixel or less remains. 576 shrinks to 0.75 after 13 steps, so the
        // rest of the 40 frames must add nothing.
        if (remaining > 1) {
            remaining *= 0.6f;
            expected += remaining / 1920 * 150;
        }
    }
    EXPECT_NEAR(std::fmod(Yaw(*camera) - expected + 720, 360), 0, 0.05);
    EXPECT_LE(ctrl->lastMoveLength().magnitude(), 1);
}

TEST_F(ShipShowcaseTest, SteepDragTurnsHalfAsFar) {
    Show("A");
    // Just 20 pixels of vertical movement join the full-width drag, and the yaw comes to 75
    // degrees instead of 150.
    Drag({0, 500}, {1920, 20});
    EXPECT_NEAR(Yaw(*camera), 75, 1e-2);
}

TEST_F(ShipShowcaseTest, PinchZoomsWithinLimitsAndPausesRotation) {
    Show("A");
    Drag({0, 500}, {10, 0});  // wakes the camera
    const auto pinch = [&](float spread, TouchStage phase = TouchStage::Moved) {
        Step({Finger(phase, {900 - spread, 500}, 0), Finger(phase, {1000 + spread, 500}, 1)});
    };
    pinch(100);  // first pinch frame: nothing to compare with yet
    EXPECT_EQ(ctrl->ZoomFactor(), 0);
    // The gap between the fingers grows from 300 to 400 pixels. The zoom factor becomes one frame
    // time, and 25 times that comes off the distance: 30 - 0.83 = 29.17.
    pinch(150);
    EXPECT_NEAR(ctrl->ZoomFactor(), kDt, 1e-6);
    EXPECT_NEAR(ctrl->distance(), 30 - kDt * 25, 1e-4);
    for (int i = 0; i < 100; ++i) pinch(150 + 10 * i);
    EXPECT_EQ(ctrl->distance(), 15);  // never below the smallest distance
    EXPECT_NEAR(ctrl->minAngle(), ctrl->minMinAngle(), 1e-4);
    for (int i = 0; i < 200; ++i) pinch(2000 - 10 * i);
    EXPECT_EQ(ctrl->distance(), 60);  // nor above the largest
    EXPECT_NEAR(ctrl->minAngle(), ctrl->minMaxAngle(), 1e-4);
    // The gap does change here, from spread 10 to 0, so the zero factor comes from the Stationary
    // phase and not from equal positions.
    pinch(0, TouchStage::Stationary);  // fingers still: no zoom
    EXPECT_EQ(ctrl->ZoomFactor(), 0);

    // For 0.3 s after the last pinch frame a drag does not turn the camera.
    const float yaw = Yaw(*camera);
    // This drag moves 2/30 = 0.067 s after the last pinch frame, inside the pause. Ten still
    // frames bring the time to 0.4 s, so the next 400 pixels turn the camera by 31.25 degrees. The
    // 400 ignored pixels are not made up later.
    Step({Finger(TouchStage::Began, {0, 500})});
    Step({Finger(TouchStage::Moved, {400, 500})});
    EXPECT_NEAR(Yaw(*camera), yaw, 1e-3);
    for (int i = 0; i < 10; ++i) Step({Finger(TouchStage::Stationary, {400, 500})});
    Step({Finger(TouchStage::Moved, {800, 500})});
    EXPECT_NEAR(std::fmod(Yaw(*camera) - yaw + 360, 360), 400.0f / 1920 * 150, 1e-2);
}

TEST_F(ShipShowcaseTest, DistancePercentWithOneDistanceOnly) {
    // Both limits are 20, which leaves no range to take a percentage of, yet the results must stay
    // finite.
    Show("Same");
    EXPECT_EQ(ctrl->CameraDistancePercent(), 1);  // at its initial distance
    Drag({0, 500}, {10, 0});
    EXPECT_EQ(ctrl->distance(), 20);  // held within 20..20
    EXPECT_EQ(ctrl->CameraDistancePercent(), 0);
    Step();  // the next frame's pitch limit reads the new distance
    EXPECT_TRUE(std::isfinite(ctrl->minAngle()));
    EXPECT_NEAR(ctrl->minAngle(), ctrl->minMaxAngle(), 1e-4);
}

TEST_F(ShipShowcaseTest, TouchesOverTheUiDoNotTurnTheCamera) {
    Show("A");
    auto canvas = engine::SceneObject::Create("canvas");
    canvas->Attach<engine::ui::Canvas>();
    canvas->Attach<engine::ui::UiRect>()->SetSizeDelta({1920, 1080});
    canvas->Attach<engine::ui::GraphicHitTest>();
    auto panel = engine::SceneObject::Create("panel");
    panel->SetParent(canvas.get());
    panel->Attach<engine::ui::UiRect>()->SetSizeDelta({400, 1080});
    panel->Attach<engine::ui::Image>();  // x 760..1160 on the screen
    engine::SceneObject::Create("InputRouter")->Attach<engine::ui::InputRouter>();

    Drag({900, 500}, {200, 0});  // began over the panel
    EXPECT_NEAR(Yaw(*camera), 0, 1e-3);
    EXPECT_TRUE(ctrl->firstInit());
    EXPECT_TRUE(ctrl->CheckOverUI());
    // This drag runs from x 100 to 400, left of the panel's edge at 760. Its new Began ends the
    // refusal of the earlier touch.
    Drag({100, 500}, {300, 0});
    EXPECT_NEAR(Yaw(*camera), 300.0f / 1920 * 150, 1e-2);
}

TEST_F(ShipShowcaseTest, ShipsRockOnTheWaveOfTheirType) {
    auto settings = engine::SceneObject::Create("waves");
    // Kept inactive while the component is attached and filled, so that activation finds the
    // entries in place.
    settings->SetActivated(false);
    auto waves = settings->Attach<SceneSineCurveSetting>();
    SineCurveInfo wave;
    wave.shipType = GShipType::ZhanLie;
    waves->SineCurveInfos = {SineCurveInfo{.shipType = GShipType::HangMu}, wave};
    settings->SetActivated(true);
    Show("A");
    float time = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        time += static_cast<float>(kDt);
        const float pitch = ship->localEulerAngles().x;
        // Angles are read back in 0..360, so a tilt of -0.5 arrives as 359.5 and has to be folded.
        const float folded = pitch > 180 ? pitch - 360 : pitch;
        if (time < 0.6f - 1e-4f) {
            EXPECT_NEAR(folded, 0, 1e-3) << time;  // the pitch waits
        }
    }
    // After 30 frames time is 1 s, so y is -0.06 x sin 0.8 = -0.043, the roll 2 x sin 1 = 1.68
    // degrees and the pitch 0.6 x sin 0.8 = 0.43 degrees. The pitch uses the full time: its delay
    // hides the start of the curve without shifting it.
    EXPECT_NEAR(ship->localPosition().y, -0.06f * std::sin(time * 0.8f), 1e-4);
    float roll = ship->localEulerAngles().z;
    EXPECT_NEAR(roll > 180 ? roll - 360 : roll, 2 * std::sin(time * 1.0f), 1e-2);
    float pitch = ship->localEulerAngles().x;
    EXPECT_NEAR(pitch > 180 ? pitch - 360 : pitch, 0.6f * std::sin(time * 0.8f), 1e-2);
    EXPECT_EQ(waves->SineCurveInfos[1].xDelay, 0);  // ran down once, in the shared entry

    // Without a setting the ship keeps still.
    engine->DestroyAtOnce(settings.get());
    EXPECT_EQ(SceneSineCurveSetting::Inst(), nullptr);
    ctrl->Init(ship, "A", true);
    ship->SetLocalPosition({});
    Step();
    EXPECT_EQ(ship->localPosition(), (Vector3{}));
}

TEST_F(ShipShowcaseTest, GoneObjectsAndMissingRecordsStopTheController) {
    Show("missing");
    EXPECT_EQ(log->Count(LogKind::Log, "没有找到船配置，trueId = missing"), 1);
    const Vector3 before = camera->position();
    Drag({0, 500}, {500, 0});
    EXPECT_EQ(camera->position(), before);

    ctrl->Init(ship, "A", true);
    Drag({0, 500}, {500, 0});
    EXPECT_GT(Yaw(*camera), 1);
    // The ship scene goes first: the controller then does nothing.
    engine->DestroyAtOnce(shipObject.get());
    const Vector3 after = camera->position();
    Drag({0, 500}, {500, 0});
    EXPECT_EQ(camera->position(), after);
    engine->DestroyAtOnce(cameraObject.get());
    // Nothing is compared here: the test passes if Update gets through with both objects gone.
    Drag({0, 500}, {500, 0});
}

}  // namespace

/*
 * Pins down the conventions of the rotation, vector, transform and camera code: forward is +z,
 * angles are degrees, and read-back angles run from 0 to 360. The first tests check the plain
 * maths; the later ones build scene objects, change one transform and read the effect through its
 * child or its camera.
 */
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Quaternion.h"

using namespace vorn::engine;

namespace {

// Compares each component with a tolerance, since rotations leave small rounding errors.
void ExpectNear(const Vector3& got, const Vector3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(QuaternionTest, EulerAnglesTurnAndReadBack) {
    // Yaw 90 faces +x, pitch 90 faces down, roll leaves forward alone.
    ExpectNear(Quaternion::Euler({0, 90, 0}) * Vector3{0, 0, 1}, {1, 0, 0});
    ExpectNear(Quaternion::Euler({90, 0, 0}) * Vector3{0, 0, 1}, {0, -1, 0});
    ExpectNear(Quaternion::Euler({0, 0, 90}) * Vector3{1, 0, 0}, {0, 1, 0});
    ExpectNear(Quaternion::Euler({0, 0, 37}) * Vector3{0, 0, 1}, {0, 0, 1});
    // No pitch here lies between 90 and 270, because such a turn reads back as a different but
    // equal set of angles.
    const Vector3 cases[] = {{10, 20, 30}, {350, 45, 5}, {0, 270, 0}, {80, 190, 300}, {0, 0, 0}};
    for (const Vector3& e : cases) ExpectNear(Quaternion::Euler(e).eulerAngles(), e);
    // -30 degrees of pitch reads as 330, as the showcase expects before it folds it back.
    EXPECT_NEAR(Quaternion::Euler({-30, 0, 0}).eulerAngles().x, 330, 1e-3);
    // Straight down: the roll folds into the yaw.
    ExpectNear(Quaternion::Euler({90, 40, 0}).eulerAngles(), {90, 40, 0});
}

TEST(QuaternionTest, LookRotationFacesTheDirection) {
    // Straight up and straight down are included because an upward reference direction is then
    // parallel to the view and can't define the right side.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& d : dirs) {
        const Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3{0, 0, 1}, d.normalized());
        EXPECT_NEAR(Vector3::Dot(q * Vector3{1, 0, 0}, d.normalized()), 0, 1e-4);
    }
    // A zero vector has no direction; the result leaves forward unchanged.
    ExpectNear(Quaternion::LookRotation(Vector3{}) * Vector3{0, 0, 1}, {0, 0, 1});
}

TEST(VectorTest, AngleAndMoves) {
    EXPECT_NEAR(Vector3::Angle({0, 0, 1}, {1, 0, 0}), 90, 1e-4);
    // The length of -3 doesn't matter, only the opposite direction.
    EXPECT_NEAR(Vector3::Angle({0, 0, 1}, {0, 0, -3}), 180, 1e-3);
    EXPECT_EQ(Vector3::Angle({0, 0, 0}, {1, 0, 0}), 0);
    EXPECT_EQ(Vector3::Angle({1e-8f, 0, 0}, {1, 0, 0}), 0);  // too short to have a direction
    // The factor 1.5 is held at 1, so the result stops at the end point.
    ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0});
    EXPECT_EQ(Vector2::MoveTowards({10, 0}, {0, 0}, 3), (Vector2{7, 0}));
    // Only 1 away with a step of 3: it lands on the target and doesn't overshoot to -2.
    EXPECT_EQ(Vector2::MoveTowards({1, 0}, {0, 0}, 3), (Vector2{0, 0}));
}

struct TransformTest : ::testing::Test {
    Engine engine{std::make_shared<ManualClock>()};
};

TEST_F(TransformTest, ChildrenFollowTheirParent) {
    auto parent = SceneObject::Create("parent");
    auto middle = SceneObject::Create("no transform");  // counts as no change
    auto child = SceneObject::Create("child");
    middle->SetParent(parent.get());
    child->SetParent(middle.get());
    auto p = Transform::Of(*parent);
    auto c = Transform::Of(*child);
    // The lookup passes over the object in the middle, which has no transform.
    EXPECT_EQ(c->parent(), p.get());
    p->SetPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    // Scale, then turn, then move: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(c->forward(), {1, 0, 0});
    c->SetPosition({10, 4, 0});
    // The world offset (0, 4, 0) lies on the yaw axis, so only the scale of 2 divides it.
    ExpectNear(c->localPosition(), {0, 2, 0});
    c->SetRotation(Quaternion::Identity());
    ExpectNear(c->forward(), {0, 0, 1});
    // The parent is turned by 90, so the child needs -90 to face along the world's axes, and that
    // reads as 270.
    ExpectNear(c->localEulerAngles(), {0, 270, 0});
    ExpectNear(p->InverseTransformPoint(p->TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, RotateAroundSwingsPositionAndFacing) {
    auto object = SceneObject::Create("camera");
    auto t = Transform::Of(*object);
    t->SetPosition({0, 5, -10});
    t->SetForward({0, 0, 1});
    // The turn takes +z to +x, so the offset of -10 along z becomes -10 along x. The height lies
    // along the axis and stays 5.
    t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(t->position(), {-10, 5, 0});
    ExpectNear(t->forward(), {1, 0, 0});
}

TEST_F(TransformTest, CameraPlaceIsItsTransformAndMainIsTagged) {
    auto object = SceneObject::Create("Main Camera");
    auto camera = object->Attach<Camera>();
    // Having a camera isn't enough; the tag is what makes it the main one.
    EXPECT_EQ(Camera::main(), nullptr);
    object->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), camera);

    ExpectNear(camera->position(), {0, 0, -10});  // its own place without a transform
    auto t = Transform::Of(*object);
    t->SetPosition({1, 2, 3});
    t->SetForward({1, 0, 0});
    ExpectNear(camera->position(), {1, 2, 3});
    ExpectNear(camera->forward(), {1, 0, 0});
    ExpectNear(camera->right(), {0, 0, -1});
    // Takes a direction to face, not angles, and writes through to the transform, as the next line
    // shows.
    ASSERT_TRUE(camera->SetRotation({0, 0, -1}));
    ExpectNear(t->forward(), {0, 0, -1});
    // From (1, 2, 3) facing -z, the point lies 3 units straight ahead: the centre of the view at
    // depth 3.
    ExpectNear(camera->WorldToViewportPoint({1, 2, 0}), {0.5f, 0.5f, 3});

    // The tag is still set, but an inactive object's camera doesn't count as main.
    object->SetActivated(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace

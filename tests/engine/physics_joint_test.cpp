// Hinge joints: anchors on both bodies, connected anchors changed every frame (the soft tube sets
// them each frame from the chain's span), pins to the world, limits.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {
namespace {

class PhysicsJointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With gravity at zero, bodies move only through their joints or a velocity a test gives them.
    // Tests that need a fall set gravity on the physics world themselves.
    PhysicsSettings settings;
    settings.gravity = {0, 0};
    PhysicsLayers::SetCurrent(PhysicsLayers(), settings);
    PhysicsWorld::Ensure(world);
  }

  // The box is 0.4 wide and centred, so a segment's ends lie at local x -0.2 and 0.2.
  Rigidbody* Segment(const char* name, Vec2 pos, RigidbodyType type = RigidbodyType::Dynamic) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetBodyType(type);
    o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.2f});
    return rb;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }
  static float Distance(Vec2 a, Vec2 b) { return Vec2::Distance(a, b); }

  World world;
};

TEST_F(PhysicsJointTest, ConnectedAnchorCanBeSetEveryFrame) {
  Rigidbody* head = Segment("head", {0, 0}, RigidbodyType::Static);
  Rigidbody* tail = Segment("tail", {3, 0});
  auto* joint = tail->Owner().AddComponent<HingeJoint>();
  joint->SetConnectedBody(head);
  joint->SetAnchor({0.2f, 0});  // the tail's left end... of its own local space
  // This point is in the head's local space; the head sits unrotated at the origin, so it is also
  // world (1, 0). The tail's anchor starts at x 3.2, leaving 2.2 for the solver to close in 60
  // steps.
  joint->SetConnectedAnchor({1, 0});
  // Setting a connected anchor by hand turns automatic configuration off.
  EXPECT_FALSE(joint->AutoConfigureConnectedAnchor());
  Steps(60);
  ASSERT_TRUE(joint->IsInWorld());
  EXPECT_LT(Distance(joint->AnchorWorldPosition(), {1, 0}), 0.01f) << "pulled onto the connected anchor";
  EXPECT_LT(Distance(joint->ConnectedAnchorWorldPosition(), {1, 0}), 1e-4f);

  // The spacing follows a value set every frame.
  for (int frame = 0; frame < 60; ++frame) {
    // The last frame is 59, so the final anchor is 1 + 59/60, which is the 2 - 1/60 expected
    // below. The tail trails a moving target and gets a looser tolerance than the static head's
    // point.
    joint->SetConnectedAnchor({1 + frame / 60.0f, 0});
    Steps(1);
  }
  EXPECT_LT(Distance(joint->AnchorWorldPosition(), {2 - 1 / 60.0f, 0}), 0.05f);
  EXPECT_LT(Distance(joint->ConnectedAnchorWorldPosition(), {2 - 1 / 60.0f, 0}), 1e-4f);
  EXPECT_NEAR(Distance(tail->Owner().TransformPoint({0.2f, 0, 0}).xy(), joint->AnchorWorldPosition()), 0, 1e-3f)
      << "the anchor is a point of the tail";
}

TEST_F(PhysicsJointTest, AutoConfiguredJointHoldsTheBodiesWhereTheyAre) {
  Rigidbody* a = Segment("a", {0, 0});
  Rigidbody* b = Segment("b", {0.4f, 0});
  auto* joint = b->Owner().AddComponent<HingeJoint>();
  joint->SetConnectedBody(a);
  // No connected anchor is set, so it is derived from the poses: b at 0.4 minus 0.2 is world x
  // 0.2, and the same in a, which is at the origin.
  joint->SetAnchor({-0.2f, 0});  // where the two segments meet
  a->SetVelocity({0, 2});
  Steps(30);
  EXPECT_NEAR(joint->ConnectedAnchor().x, 0.2f, 1e-5f) << "computed at the build, in a's local space";
  EXPECT_LT(Distance(joint->AnchorWorldPosition(), joint->ConnectedAnchorWorldPosition()), 0.01f);
  EXPECT_GT(b->Owner().Position().y, 0.3f) << "dragged along by a";
}

TEST_F(PhysicsJointTest, WithoutAConnectedBodyTheJointPinsToTheWorld) {
  PhysicsWorld::Get()->SetGravity({0, -10});
  Rigidbody* bob = Segment("bob", {2, 0});
  auto* joint = bob->Owner().AddComponent<HingeJoint>();
  // With no connected body this is a world point. The anchor 2 to the left of the bob's centre
  // lies outside its box and makes a pendulum of radius 2.
  joint->SetConnectedAnchor({0, 0});
  joint->SetAnchor({-2, 0});
  float lowest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // Checked after each step, so even a brief stretch of the joint fails.
    EXPECT_NEAR(Distance(bob->Owner().Position().xy(), {0, 0}), 2, 0.02f);
    lowest = std::min(lowest, bob->Owner().Position().y);
  }
  EXPECT_LT(lowest, -1.9f) << "swung down";
}

TEST_F(PhysicsJointTest, LimitsHoldTheAngleBetweenTheBodies) {
  PhysicsWorld::Get()->SetGravity({0, -10});
  Rigidbody* rod = Segment("rod", {2, 0});
  rod->Owner().GetComponent<BoxCollider>()->SetSize({4, 0.2f});
  // Drag damps the swing so that the rod settles within the 150 steps, 3 seconds.
  rod->SetAngularDrag(5);
  auto* joint = rod->Owner().AddComponent<HingeJoint>();
  joint->SetConnectedAnchor({0, 0});
  joint->SetAnchor({-2, 0});
  // Angles are in degrees, measured from the level pose the rod starts in.
  joint->SetLimits(true, -30, 10);
  float lowest = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    // Keeps the deepest angle reached, so overshoot past the limit is bounded to 3 degrees as well
    // as the resting angle to 1.
    lowest = std::min(lowest, rod->Owner().RotationZ());
  }
  // The rod swings down from level and comes to rest on its lower limit, 30 degrees below.
  EXPECT_GT(lowest, -33.0f);
  EXPECT_NEAR(rod->Owner().RotationZ(), -30, 1);
  // The rod's centre is 2 from the pivot, so at 30 degrees it hangs 2 * 0.5 = 1 below it.
  EXPECT_NEAR(rod->Owner().Position().y, -2 * std::sin(30 * kDeg2Rad), 0.05f);
}

TEST_F(PhysicsJointTest, AJointFollowsItsBodiesOutOfTheWorldAndBack) {
  Rigidbody* head = Segment("head", {0, 0}, RigidbodyType::Static);
  Rigidbody* tail = Segment("tail", {1, 0});
  auto* joint = tail->Owner().AddComponent<HingeJoint>();
  joint->SetConnectedBody(head);
  Steps(1);
  EXPECT_TRUE(joint->IsInWorld());
  // The joint sits on the tail, yet losing the connected body alone takes it out of the world.
  head->Owner().SetActive(false);
  Steps(1);
  EXPECT_FALSE(joint->IsInWorld());
  head->Owner().SetActive(true);
  Steps(1);
  EXPECT_TRUE(joint->IsInWorld());
  // The joint goes with its owner, so neither tail nor joint may be used after this. The one body
  // still counted is the head, static bodies included.
  world.DestroyImmediate(&tail->Owner());
  Steps(1);
  EXPECT_EQ(PhysicsWorld::Get()->GetStats().rigidbodies, 1);
}

}  // namespace
}  // namespace sluice

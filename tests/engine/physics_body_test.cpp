// Rigid bodies: integration of a step against hand-computed values, transform sync in both
// directions, bodies made of child colliders, layers changed at run time, definitions kept until a
// physics world exists.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {
namespace {

constexpr float kStep = 0.02f;

class PhysicsBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PhysicsLayers layers;
    layers.SetName(8, "Lavie");
    layers.SetName(9, "Ghost");
    layers.SetName(10, "Floor");
    layers.SetCollides(9, 10, false);
    PhysicsSettings settings;
    settings.gravity = {0, -10};
    PhysicsLayers::SetCurrent(layers, settings);
  }

  GameObject* Ball(const std::string& name, Vec2 pos, float radius = 0.1f) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    o->AddComponent<Rigidbody>();
    o->AddComponent<CircleCollider>()->SetRadius(radius);
    return o;
  }
  GameObject* Floor(float y, int layer = 0) {
    GameObject* o = world.CreateObject("floor");
    o->SetPosition({0, y, 0});
    o->SetLayer(layer);
    o->AddComponent<BoxCollider>()->SetSize({20, 1});
    return o;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kStep);
  }

  World world;
};

TEST_F(PhysicsBodyTest, OneStepOfAccelerationForceGravityAndDragMatchesTheIntegrator) {
  PhysicsWorld::Ensure(world);
  struct Case {
    float mass, drag, gravityScale;
    Vec2 acceleration, force, start;
  };
  const Case cases[] = {
      {1, 0, 1, {0, 0}, {0, 0}, {0, 0}},
      {1, 0, 0, {500, 0}, {0, 0}, {0, 0}},         // the spray: one step of a mass-independent push
      {5, 0, 0, {500, 0}, {0, 0}, {0, 0}},         // the same speed whatever the mass
      {0.25f, 2, 1, {300, 100}, {0, 0}, {1, -2}},  // with drag and gravity
      {4, 0.5f, 2, {0, 0}, {8, 0}, {0, 3}},        // a force: divided by the mass
  };
  float x = 0;
  for (const Case& c : cases) {
    GameObject* o = Ball("ball", {x, 50});
    x += 10;
    auto* rb = o->GetComponent<Rigidbody>();
    rb->SetMass(c.mass);
    rb->SetDrag(c.drag);
    rb->SetGravityScale(c.gravityScale);
    rb->SetVelocity(c.start);
    rb->AddAcceleration(c.acceleration * 0.5f);  // two calls before one step add up
    rb->AddAcceleration(c.acceleration * 0.5f);
    rb->AddForce(c.force);
    const Vec3 p0 = o->Position();
    world.Step(kStep);
    const Vec2 g = Vec2{0, -10} * c.gravityScale;
    const Vec2 v = (c.start + (c.acceleration + c.force / c.mass + g) * kStep) / (1 + kStep * c.drag);
    EXPECT_NEAR(rb->Velocity().x, v.x, 1e-3f) << c.mass << " " << c.drag;
    EXPECT_NEAR(rb->Velocity().y, v.y, 1e-3f) << c.mass << " " << c.drag;
    EXPECT_NEAR(o->Position().x, p0.x + v.x * kStep, 1e-4f);
    EXPECT_NEAR(o->Position().y, p0.y + v.y * kStep, 1e-4f);
    // The push lasts one step only.
    world.Step(kStep);
    const Vec2 v2 = (v + g * kStep) / (1 + kStep * c.drag);
    EXPECT_NEAR(rb->Velocity().x, v2.x, 1e-3f);
    EXPECT_NEAR(rb->Velocity().y, v2.y, 1e-3f);
  }
}

// A pooled droplet is deactivated (it reached a "GoBack" volume) and sprayed again before the next
// step: it must leave with its push, from where it was put.
TEST_F(PhysicsBodyTest, ABodyRecycledBetweenStepsKeepsItsPush) {
  PhysicsWorld::Ensure(world).SetGravity({0, 0});
  GameObject* d = Ball("droplet", {0, 0});
  auto* rb = d->GetComponent<Rigidbody>();
  rb->SetVelocity({0, -3});
  Steps(1);
  for (bool queryBetween : {false, true}) {
    d->SetActive(false);
    if (queryBetween) Physics::OverlapCircle({0, 0}, 1);  // the physics world catches up meanwhile
    d->SetActive(true);
    d->SetPosition({5, 5, 0});
    rb->SetVelocity({0, 0});
    rb->AddAcceleration({400, 0});
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, 400 * kStep, 1e-3f) << queryBetween;
    EXPECT_NEAR(rb->Velocity().y, 0, 1e-4f) << queryBetween;
    EXPECT_NEAR(d->Position().x, 5 + 400 * kStep * kStep, 1e-4f) << queryBetween;
  }
  // Deactivated through a step, the push asked for meanwhile is dropped.
  d->SetActive(false);
  rb->AddAcceleration({400, 0});
  Steps(1);
  d->SetActive(true);
  rb->SetVelocity({0, 0});
  Steps(1);
  EXPECT_EQ(rb->Velocity(), (Vec2{0, 0}));
}

TEST_F(PhysicsBodyTest, BodiesMoveTheirObjectsAndCodeMovesTheBodies) {
  PhysicsWorld::Ensure(world);
  GameObject* ball = Ball("ball", {0, 10});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetAngularVelocity(90);
  rb->SetAngularDrag(0);
  Steps(1);
  EXPECT_NEAR(ball->Position().y, 10 - 10 * kStep * kStep, 1e-5f);
  EXPECT_NEAR(ball->RotationZ(), 90 * kStep, 1e-3f);

  // Teleported by code between steps; the velocity is kept.
  const float vy = rb->Velocity().y;
  ball->SetPosition({4, 2, 3});
  Steps(1);
  const float vy2 = vy - 10 * kStep;
  EXPECT_NEAR(ball->Position().x, 4, 1e-5f);
  EXPECT_NEAR(ball->Position().y, 2 + vy2 * kStep, 1e-5f);
  EXPECT_EQ(ball->Position().z, 3) << "depth is the object's own";

  // Rotated by code: the next step starts from that angle.
  ball->SetRotationZ(30);
  Steps(1);
  EXPECT_NEAR(ball->RotationZ(), 30 + 90 * kStep, 1e-3f);

  // A child moves with the body and its collider is part of it.
  GameObject* hand = world.CreateObject("hand", ball);
  hand->SetLocalPosition({1, 0, 0});
  hand->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f});
  Steps(1);
  EXPECT_EQ(hand->GetComponent<Collider>()->AttachedRigidbody(), rb);
  Steps(10);
  const Vec3 at = hand->Position();
  ASSERT_EQ(Physics::OverlapCircle(at.xy(), 0.01f).size(), 1u);
  EXPECT_EQ(Physics::OverlapCircle(at.xy(), 0.01f)[0], hand->GetComponent<Collider>());
}

TEST_F(PhysicsBodyTest, ReparentingMovesAColliderBetweenStaticAndABody) {
  PhysicsWorld::Ensure(world);
  GameObject* crate = Ball("crate", {0, 5});
  GameObject* tag = world.CreateObject("tag");
  tag->SetPosition({0.5f, 5, 0});
  auto* box = tag->AddComponent<BoxCollider>();
  box->SetSize({0.2f, 0.2f});
  Steps(5);
  EXPECT_EQ(box->AttachedRigidbody(), nullptr);
  EXPECT_NEAR(tag->Position().y, 5, 1e-6f) << "a static collider stays put";

  tag->SetParent(crate);
  const float dy = tag->Position().y - crate->Position().y;
  Steps(5);
  EXPECT_EQ(box->AttachedRigidbody(), crate->GetComponent<Rigidbody>());
  EXPECT_NEAR(tag->Position().y - crate->Position().y, dy, 1e-4f) << "it falls with the crate";
  EXPECT_LT(tag->Position().y, 4.99f);

  tag->SetParent(nullptr);
  const float y = tag->Position().y;
  Steps(5);
  EXPECT_EQ(box->AttachedRigidbody(), nullptr);
  EXPECT_FLOAT_EQ(tag->Position().y, y);

  // Disabling the body makes its colliders static; enabling it takes them back.
  tag->SetParent(crate);
  crate->GetComponent<Rigidbody>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(box->AttachedRigidbody(), nullptr);
  EXPECT_FALSE(crate->GetComponent<Rigidbody>()->IsInWorld());
  crate->GetComponent<Rigidbody>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(box->AttachedRigidbody(), crate->GetComponent<Rigidbody>());
}

TEST_F(PhysicsBodyTest, LayerChangedAtRunTimeDecidesWhatABodyMeets) {
  PhysicsWorld::Ensure(world);
  Floor(0, PhysicsLayers::IndexOf("Floor"));
  GameObject* ghost = Ball("ghost", {-2, 1});
  ghost->SetLayer(PhysicsLayers::IndexOf("Ghost"));
  GameObject* solid = Ball("solid", {2, 1});
  solid->SetLayer(PhysicsLayers::IndexOf("Ghost"));
  solid->SetLayer(PhysicsLayers::IndexOf("Lavie"));  // before its first step
  Steps(50);
  EXPECT_LT(ghost->Position().y, -0.6f) << "fell through the floor";
  EXPECT_NEAR(solid->Position().y, 0.6f, 0.02f) << "rests on the floor";

  solid->SetLayer(PhysicsLayers::IndexOf("Ghost"));  // while resting on it
  Steps(20);
  EXPECT_LT(solid->Position().y, 0.4f) << "now falls through";

  ghost->SetPosition({-2, 1, 0});
  ghost->GetComponent<Rigidbody>()->SetVelocity({0, 0});
  ghost->SetLayer(PhysicsLayers::IndexOf("Lavie"));
  Steps(50);
  EXPECT_NEAR(ghost->Position().y, 0.6f, 0.02f);
}

TEST_F(PhysicsBodyTest, KinematicAndStaticBodiesIgnoreGravityAndPushes) {
  PhysicsWorld::Ensure(world);
  GameObject* k = Ball("kinematic", {0, 0});
  auto* rk = k->GetComponent<Rigidbody>();
  rk->SetBodyType(RigidbodyType::Kinematic);
  rk->SetVelocity({1, 0});
  rk->AddAcceleration({0, 1000});
  GameObject* s = Ball("static", {5, 0});
  s->GetComponent<Rigidbody>()->SetBodyType(RigidbodyType::Static);
  s->GetComponent<Rigidbody>()->AddAcceleration({0, 1000});
  Steps(50);
  EXPECT_NEAR(k->Position().x, 1, 1e-4f);
  EXPECT_NEAR(k->Position().y, 0, 1e-6f);
  EXPECT_EQ(s->Position(), (Vec3{5, 0, 0}));
  // Back to dynamic: gravity takes over.
  rk->SetBodyType(RigidbodyType::Dynamic);
  Steps(10);
  EXPECT_LT(k->Position().y, -0.05f);
}

TEST_F(PhysicsBodyTest, DefinitionsWaitForAPhysicsWorld) {
  GameObject* ball = Ball("ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetVelocity({3, 0});
  rb->SetGravityScale(0);
  GameObject* gone = Ball("inactive", {0, 5});
  gone->SetActive(false);
  Steps(5);
  EXPECT_EQ(ball->Position(), (Vec3{0, 0, 0})) << "no physics world yet";
  EXPECT_EQ(rb->Velocity(), (Vec2{3, 0}));

  PhysicsWorld& physics = PhysicsWorld::Ensure(world);
  Steps(10);
  EXPECT_NEAR(ball->Position().x, 3 * 10 * kStep, 1e-4f);
  EXPECT_EQ(physics.GetStats().rigidbodies, 1);
  gone->SetActive(true);
  Steps(1);
  EXPECT_EQ(physics.GetStats().rigidbodies, 2) << "activated later, found by its own handler";

  // Deactivated: leaves the world, keeps its velocity, carries on when active again.
  ball->SetActive(false);
  Steps(10);
  EXPECT_NEAR(ball->Position().x, 3 * 11 * kStep, 1e-4f);
  EXPECT_EQ(physics.GetStats().rigidbodies, 1);
  ball->SetActive(true);
  Steps(10);
  EXPECT_NEAR(ball->Position().x, 3 * 21 * kStep, 1e-4f);
}

TEST_F(PhysicsBodyTest, MassDecidesWhoGivesWay) {
  PhysicsWorld::Ensure(world).SetGravity({0, 0});
  GameObject* heavy = Ball("heavy", {-1, 0}, 0.2f);
  GameObject* light = Ball("light", {0, 0}, 0.2f);
  heavy->GetComponent<Rigidbody>()->SetMass(9);
  heavy->GetComponent<Rigidbody>()->SetVelocity({2, 0});
  Steps(50);
  // Inelastic: both end with the momentum-weighted velocity 9 * 2 / 10.
  EXPECT_NEAR(heavy->GetComponent<Rigidbody>()->Velocity().x, 1.8f, 0.05f);
  EXPECT_NEAR(light->GetComponent<Rigidbody>()->Velocity().x, 1.8f, 0.05f);
}

}  // namespace
}  // namespace sluice

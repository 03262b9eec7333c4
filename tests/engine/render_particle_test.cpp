/*
 * Drives ParticleEffect in two ways: through World::Step, as in a running game, and through Emit
 * and Simulate, which place and move particles without the emission clock. The tests set the
 * public fields after MakeEffect has stopped and cleared the effect, then count particles or read
 * their state. Where emission is timed, counts have a tolerance of one, because rate x time need
 * not fall on a whole particle. The last test adds colliders and records which emitter hit them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_effect.h"
#include "engine/world.h"

namespace sluice {
namespace {

constexpr float kFrame = 1 / 60.0f;

// Returns an effect that is stopped and empty, so particles made with the default settings cannot
// disturb a test's counts. The object belongs to the world, and the pointer must not outlive it.
ParticleEffect* MakeEffect(World& world, Vec3 at = {}) {
  GameObject* o = world.CreateObject("FX");
  o->SetPosition(at);
  auto* ps = o->AddComponent<ParticleEffect>();
  ps->Stop();  // it played on creation (playOnAwake) with the default settings
  ps->Clear();
  return ps;
}

TEST(ParticleEffect, PlayEmitsAtItsRateStopLetsTheLiveOnesFinish) {
  World world;
  ParticleEffect* ps = MakeEffect(world);
  ps->emissionRate = 30;
  ps->lifetime = 0.5f;
  ps->speed = 0;
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  for (int i = 0; i < 15; ++i) world.Step(kFrame);  // 0.25 s
  // 30 a second for 0.25 s is 7.5 particles, which the tolerance covers on either side.
  EXPECT_NEAR(ps->ParticleCount(), 7, 1);
  for (int i = 0; i < 45; ++i) world.Step(kFrame);  // 1 s: the oldest have died, 0.5 s worth live
  EXPECT_NEAR(ps->ParticleCount(), 15, 1);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  world.Step(kFrame);
  EXPECT_GT(ps->ParticleCount(), 10) << "stopping does not remove the live particles";
  // A lifetime of 0.5 s is 30 frames; with the step above, 32 have passed since Stop, so the
  // youngest particle has expired too.
  for (int i = 0; i < 31; ++i) world.Step(kFrame);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST(ParticleEffect, BurstsCapAndNonLoopingCycles) {
  World world;
  ParticleEffect* ps = MakeEffect(world);
  ps->emissionRate = 0;
  ps->burstCount = 12;
  ps->maxParticles = 10;
  ps->lifetime = 5;
  ps->Play();
  // No step has run yet, so the burst must be emitted inside Play itself.
  EXPECT_EQ(ps->ParticleCount(), 10) << "the burst is capped by maxParticles";

  ParticleEffect* once = MakeEffect(world);
  once->looping = false;
  once->duration = 0.5f;
  once->emissionRate = 10;
  once->lifetime = 5;
  once->Play();
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_FALSE(once->IsPlaying()) << "a non-looping effect stops at the end of its cycle";
  // 10 a second over the 0.5 s cycle makes 5, and the lifetime of 5 s keeps them all alive for the
  // count.
  EXPECT_NEAR(once->ParticleCount(), 5, 1);
}

TEST(ParticleEffect, ParticlesMoveInWorldSpaceAlongTheRightAxisUnderGravity) {
  World world;
  ParticleEffect* ps = MakeEffect(world, {1, 2, 0});
  ps->Owner().SetRotationZ(90);  // right axis = world +y
  ps->emissionRate = 0;
  ps->spreadAngle = 0;
  ps->speed = 3;
  ps->gravity = 6;
  ps->lifetime = 10;
  ps->startColor = {1, 0, 0, 1};
  ps->Emit(1);
  ps->Owner().SetPosition({-5, -5, 0});  // moving the emitter leaves emitted particles alone
  ps->Simulate(0.5f);
  ASSERT_EQ(ps->ParticleCount(), 1);
  const auto& p = ps->Particles()[0];
  EXPECT_NEAR(p.position.x, 1, 1e-4f);
  // Semi-implicit Euler: the velocity (3 - 6 x 0.5 = 0) moves the particle.
  EXPECT_NEAR(p.velocity.y, 0, 1e-4f);
  EXPECT_NEAR(p.position.y, 2, 1e-4f);
  ps->Simulate(0.5f);
  // Gravity takes the velocity from 0 to -3 in this step, and that new velocity moves the particle
  // down by 1.5.
  EXPECT_NEAR(ps->Particles()[0].position.y, 2 - 3 * 0.5f, 1e-4f);
}

// Records the particle hits its object receives.
class HitLog : public Component {
  SLUICE_COMPONENT(HitLog)
 public:
  std::vector<std::string> emitters;
  void OnParticleCollision(GameObject& emitter) override { emitters.push_back(emitter.Name()); }
};

TEST(ParticleEffect, CollidingParticlesReportEachColliderOnceThroughThePhysicsWorld) {
  World world;
  PhysicsWorld::Ensure(world);
  GameObject* target = world.CreateObject("Droplet");
  target->SetPosition({2, 0, 0});
  target->AddComponent<CircleCollider>()->SetRadius(0.5f);
  auto* log = target->AddComponent<HitLog>();
  GameObject* far = world.CreateObject("Elsewhere");
  far->SetPosition({0, 5, 0});
  far->AddComponent<CircleCollider>();
  auto* farLog = far->AddComponent<HitLog>();

  ParticleEffect* ps = MakeEffect(world);
  ps->Owner().SetName("FX_Smoke_Spray_Acid2");
  ps->emissionRate = 0;
  ps->spreadAngle = 0;
  ps->speed = 4;
  ps->lifetime = 2;
  ps->collision = true;
  ps->collisionRadius = 0.1f;
  ps->Emit(1);
  for (int i = 0; i < 90; ++i) world.Step(kFrame);  // it crosses the target for about 15 frames
  // The particle overlaps the target for many frames, yet the list holds a single entry: a hit is
  // reported once and not per frame.
  EXPECT_EQ(log->emitters, std::vector<std::string>{"FX_Smoke_Spray_Acid2"});
  EXPECT_TRUE(farLog->emitters.empty());

  // Layers outside the mask are not tested.
  target->SetLayer(4);
  ps->collisionMask = ~(1 << 4);
  // The first particle has passed the target by now, at about x = 6, so an extra entry could only
  // come from this one.
  ps->Emit(1);
  for (int i = 0; i < 90; ++i) world.Step(kFrame);
  EXPECT_EQ(log->emitters.size(), 1u);
}

}  // namespace
}  // namespace sluice

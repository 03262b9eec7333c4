#pragma once
// PhysicsWorld: the engine system that runs 2D physics (Box2D) in the x-y plane for one World.
//
//   PhysicsWorld& physics = PhysicsWorld::Ensure(world);   // or world.AddSystem<PhysicsWorld>(world)
//
// Each physics step of the frame loop (World::Step's fixed 0.02 s steps) it
//   1. brings the physics world up to date with the scene: bodies and colliders activated,
//      deactivated, reparented or changed, objects moved or rotated by code (teleports);
//   2. applies the accelerations and forces asked for since the last step, and steps;
//   3. writes dynamic bodies' positions and rotations back to their objects;
//   4. delivers the reports buffered during the step, on the main thread, in the order the contacts
//      began: OnCollisionEnter on both sides of a contact that began between solid colliders,
//      OnTriggerEnter on both sides when one of them is a trigger, then OnParticleCollision for the
//      particle hits reported since the last step.
// A report goes to every active and enabled component of the collider's object and, when the
// collider belongs to a body on an ancestor, of the body's object too. A contact begins once per
// pair of colliders (however many pieces touch) and reports again only after it has ended. Reports
// are skipped once either collider is deactivated, disabled or destroyed (Destroy asked counts), so
// handlers may deactivate or destroy objects, their own included.
//
// Configuration (layers, collision matrix, gravity, iterations) comes from PhysicsLayers when the
// world is made. Units: world units, seconds, kilograms, degrees. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_config.h"
#include "engine/world.h"

namespace sluice {

class Collider;
class HingeJoint;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
 public:
  // Picks up the physics components already active in `world`.
  explicit PhysicsWorld(World& world, const PhysicsSettings& settings = PhysicsLayers::CurrentSettings(),
                        const PhysicsLayers& layers = PhysicsLayers::Current());
  ~PhysicsWorld() override;

  // The current world's physics system, or nullptr.
  static PhysicsWorld* Get();
  // The world's physics system, added with the current configuration when missing.
  static PhysicsWorld& Ensure(World& world);

  World& GetWorld() const;
  const PhysicsSettings& Settings() const;
  const PhysicsLayers& Layers() const;
  Vec2 Gravity() const;
  void SetGravity(Vec2 gravity);
  void SetIterations(int velocityIterations, int positionIterations);
  void SetContinuous(bool continuous);

  // Queries: see engine/physics/physics.h for their contracts and order. `out` is cleared first.
  void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                  std::vector<RaycastHit>& out);
  void OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider*>& out);
  bool OverlapPoint(const Collider& collider, Vec2 point);
  // Queues a particle hit (see Physics::ReportParticleHit).
  void ReportParticleHit(GameObject& emitter, Collider& hit);

  // Brings the physics world up to date with the scene now (steps and queries do it themselves).
  void SyncTransforms();

  struct Stats {
    int bodies = 0;           // bodies in the physics engine (static colliders' own bodies included)
    int rigidbodies = 0;      // Rigidbody components with a body
    int colliders = 0;        // colliders in the world
    int fixtures = 0;
    int contacts = 0;         // the physics engine's contacts (potential pairs included)
    int touching = 0;         // of those, touching
    int reportsLastStep = 0;  // collision and trigger reports buffered by the last step
  };
  Stats GetStats() const;

  void PhysicsStep(World& world, float dt) override;

  // ---- used by the physics components ----
  void Track(Collider* c);
  void Forget(Collider* c);
  void Track(Rigidbody* r);
  void Forget(Rigidbody* r);
  void Track(HingeJoint* j);
  void Forget(HingeJoint* j);
  void QueueForces(Rigidbody* r);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sluice

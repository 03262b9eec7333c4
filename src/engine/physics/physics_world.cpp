/*
 * Runs the physics step, keeps the queues of components waiting to be synced, and forwards the
 * public calls to Impl. Track only puts a collider, body or joint on a dirty list; its Box2D
 * object is made or changed when Sync next works through those lists. Step syncs, turns queued
 * forces into velocity, steps Box2D, writes the poses back to the objects and then delivers the
 * reports. A queued component holds its index in the dirty list, or -1 when it is not queued, so
 * Forget can blank the entry without a search.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_guard.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace sluice {

using namespace b2u;

namespace {

// A non-finite axis becomes zero, the fallback passed here.
Vec2 CheckedGravity(Vec2 gravity) {
  return physics_guard::Place({nullptr, "", "gravity"}, gravity, physics_guard::kMaxGravity, {});
}

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& o, World& w, const PhysicsSettings& s, const PhysicsLayers& l)
    : owner(o), world(w), settings(s), layers(l), b2(b2Vec2_zero) {
  settings.gravity = CheckedGravity(settings.gravity);
  b2.SetGravity(ToB2(settings.gravity));
  for (int i = 0; i < PhysicsLayers::kCount; ++i) masks[i] = l.CollisionMask(i);
  b2.SetContactListener(this);
  b2.SetContactFilter(this);
  b2.SetAllowSleeping(s.allowSleep);
  b2.SetContinuousPhysics(s.continuous);
  b2BodyDef def;
  // A default definition gives a static body at the origin. ReconcileJoint uses it as the second
  // body of a hinge with no connected body.
  ground = b2.CreateBody(&def);
}

// ---- tracking ----

void PhysicsWorld::Impl::Track(Collider* c) {
  c->physics_ = &owner;
  // Already queued: a second entry would leave the first one behind when Forget blanks the slot.
  if (c->dirtySlot_ >= 0) return;
  c->dirtySlot_ = static_cast<int>(dirtyColliders.size());
  dirtyColliders.push_back(c);
}
void PhysicsWorld::Impl::Track(Rigidbody* r) {
  r->physics_ = &owner;
  if (r->dirtySlot_ < 0) {
    r->dirtySlot_ = static_cast<int>(dirtyBodies.size());
    dirtyBodies.push_back(r);
  }
  // Forces may be pending from before the body was tracked; without this they would not reach
  // Step's queue.
  if (r->pendingAcceleration_ != Vec2{} || r->pendingForce_ != Vec2{}) QueueForces(r);
}
void PhysicsWorld::Impl::Track(HingeJoint* j) {
  // A joint joins the joints list on its first Track, even before it has a Box2D joint, so that
  // CreateBody can find it and queue it again. Bodies and colliders join their lists only when
  // reconciled.
  if (!j->physics_) {
    j->physics_ = &owner;
    j->slot_ = static_cast<int>(joints.size());
    joints.push_back(j);
  }
  if (j->dirtySlot_ >= 0) return;
  j->dirtySlot_ = static_cast<int>(dirtyJoints.size());
  dirtyJoints.push_back(j);
}
void PhysicsWorld::Impl::QueueForces(Rigidbody* r) {
  if (r->pendingSlot_ >= 0) return;
  r->pendingSlot_ = static_cast<int>(forceQueue.size());
  forceQueue.push_back(r);
}
void PhysicsWorld::Impl::DropForces(Rigidbody* r) {
  // Blanked rather than erased, so the slots held by the other queued bodies stay right; Step
  // skips the nulls.
  if (r->pendingSlot_ >= 0) forceQueue[r->pendingSlot_] = nullptr;
  r->pendingSlot_ = -1;
  r->pendingAcceleration_ = {};
  r->pendingForce_ = {};
}

void PhysicsWorld::Impl::Forget(Collider* c) {
  RemoveFromWorld(c);
  if (c->dirtySlot_ >= 0) dirtyColliders[c->dirtySlot_] = nullptr;
  c->dirtySlot_ = -1;
  c->physics_ = nullptr;
}
void PhysicsWorld::Impl::Forget(Rigidbody* r) {
  // DestroyBody queues the body's colliders and joints again, so the next Sync attaches the
  // colliders to another body or gives them one of their own.
  if (r->body_) DestroyBody(r);
  if (r->dirtySlot_ >= 0) dirtyBodies[r->dirtySlot_] = nullptr;
  r->dirtySlot_ = -1;
  DropForces(r);
  r->physics_ = nullptr;
}
void PhysicsWorld::Impl::Forget(HingeJoint* j) {
  DestroyJoint(j);
  if (j->dirtySlot_ >= 0) dirtyJoints[j->dirtySlot_] = nullptr;
  j->dirtySlot_ = -1;
  SwapRemove(joints, j);
  j->physics_ = nullptr;
}

// ---- the step ----

void PhysicsWorld::Impl::Step(float dt) {
  // Must come first: it creates the bodies and sets the types that the force loop tests.
  Sync();
  for (Rigidbody* r : forceQueue) {
    if (!r) continue;
    if (r->body_ && r->body_->GetType() == b2_dynamicBody) {
      // Force is divided by mass, acceleration is not. With mass 2, force 10, acceleration 1 and
      // dt 0.02, a is 1 + 5 = 6 and the velocity gains 0.12.
      const Vec2 a = r->pendingAcceleration_ + r->pendingForce_ / r->mass_;
      const b2Vec2 v = r->body_->GetLinearVelocity() + ToB2(a * dt);
      const Vec2 asked = FromB2(v), checked = r->CheckedStepVelocity(asked);
      // An unchanged velocity is set as computed, so converting it to world units and back cannot
      // round it.
      r->body_->SetLinearVelocity(checked == asked ? v : ToB2(checked));
      r->body_->SetAwake(true);
    }
    // Cleared for bodies without a dynamic Box2D body too, so their forces are dropped and not
    // saved for a later step.
    r->pendingAcceleration_ = {};
    r->pendingForce_ = {};
    r->pendingSlot_ = -1;
  }
  forceQueue.clear();

  // Box2D's world is locked during its step, so bodies and fixtures must not be created or
  // destroyed; Sync returns at once while this is set.
  stepping = true;
  b2.Step(dt, settings.velocityIterations, settings.positionIterations);
  stepping = false;
  if (limbo > 0) {
    pairs.PurgeLimbo();
    limbo = 0;
  }
  // Poses are written back before Deliver, so the objects already stand where the step left them.
  WriteBack();
  reportsLastStep = static_cast<int>(reports.size());
  Deliver();
}

// Clears the components' pointers into this world without destroying bodies one by one; the Box2D
// world frees them with itself. The dirty lists are walked as well because a component tracked but
// not yet reconciled is only there.
void PhysicsWorld::Impl::Shutdown() {
  for (Collider* c : colliders) {
    c->fixtures_.clear();
    c->body_ = nullptr;
    c->attached_ = nullptr;
    c->slot_ = -1;
    c->physics_ = nullptr;
  }
  for (Collider* c : dirtyColliders)
    if (c) {
      c->dirtySlot_ = -1;
      c->physics_ = nullptr;
    }
  for (Rigidbody* r : bodies) {
    r->body_ = nullptr;
    r->colliders_.clear();
    r->slot_ = -1;
    r->physics_ = nullptr;
  }
  for (Rigidbody* r : dirtyBodies)
    if (r) {
      r->dirtySlot_ = -1;
      r->physics_ = nullptr;
    }
  for (Rigidbody* r : forceQueue)
    if (r) r->pendingSlot_ = -1;
  for (HingeJoint* j : joints) {
    j->joint_ = nullptr;
    j->bodyA_ = j->bodyB_ = nullptr;
    j->slot_ = j->dirtySlot_ = -1;
    j->physics_ = nullptr;
  }
  b2.SetContactListener(nullptr);
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world, const PhysicsSettings& settings, const PhysicsLayers& layers)
    : impl_(std::make_unique<Impl>(*this, world, settings, layers)) {
  // Picks up components that were enabled before this world existed; they are only queued here.
  for (Rigidbody* r : world.FindObjectsOfType<Rigidbody>())
    if (r->IsActiveAndEnabled()) Track(r);
  for (Collider* c : world.FindObjectsOfType<Collider>())
    if (c->IsActiveAndEnabled()) Track(c);
  for (HingeJoint* j : world.FindObjectsOfType<HingeJoint>())
    if (j->IsActiveAndEnabled()) Track(j);
}

PhysicsWorld::~PhysicsWorld() { impl_->Shutdown(); }

// Null when there is no current world or it has no physics yet; unlike Ensure, it does not add
// one.
PhysicsWorld* PhysicsWorld::Get() {
  World* w = World::Current();
  return w ? w->GetSystem<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Ensure(World& world) {
  if (PhysicsWorld* p = world.GetSystem<PhysicsWorld>()) return *p;
  return *world.AddSystem<PhysicsWorld>(world);
}

World& PhysicsWorld::GetWorld() const { return impl_->world; }
const PhysicsSettings& PhysicsWorld::Settings() const { return impl_->settings; }
const PhysicsLayers& PhysicsWorld::Layers() const { return impl_->layers; }
Vec2 PhysicsWorld::Gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::SetGravity(Vec2 gravity) {
  gravity = CheckedGravity(gravity);
  impl_->settings.gravity = gravity;
  impl_->b2.SetGravity(ToB2(gravity));
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
  // Step reads both counts each time, so a change applies from the next step. Arguments of 0 and
  // -3 are stored as 1 and 0.
  impl_->settings.velocityIterations = std::max(1, velocityIterations);
  impl_->settings.positionIterations = std::max(0, positionIterations);
}

void PhysicsWorld::SetContinuous(bool continuous) {
  impl_->settings.continuous = continuous;
  impl_->b2.SetContinuousPhysics(continuous);
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                              std::vector<RaycastHit>& out) {
  impl_->RaycastAll(origin, direction, maxDistance, layerMask, out);
}

void PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider*>& out) {
  impl_->OverlapCircle(center, radius, layerMask, out);
}

bool PhysicsWorld::OverlapPoint(const Collider& collider, Vec2 point) { return impl_->OverlapPoint(collider, point); }

void PhysicsWorld::ReportParticleHit(GameObject& emitter, Collider& hit) {
  impl_->particles.push_back({Ref<GameObject>(&emitter), Ref<Collider>(&hit)});
}

// Syncs without EnsureSynced's test for changes; during a step it does nothing.
void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

PhysicsWorld::Stats PhysicsWorld::GetStats() const {
  Stats s;
  // Leaves out the ground body; the static bodies that colliders own are counted.
  s.bodies = impl_->b2.GetBodyCount() - 1;
  s.rigidbodies = static_cast<int>(impl_->bodies.size());
  s.colliders = static_cast<int>(impl_->colliders.size());
  for (Collider* c : impl_->colliders) s.fixtures += static_cast<int>(c->fixtures_.size());
  s.contacts = impl_->b2.GetContactCount();
  // Box2D keeps a contact while two fixtures' bounds overlap, so touching can be lower than
  // contacts.
  for (const b2Contact* c = impl_->b2.GetContactList(); c; c = c->GetNext()) s.touching += c->IsTouching() ? 1 : 0;
  s.reportsLastStep = impl_->reportsLastStep;
  return s;
}

void PhysicsWorld::PhysicsStep(World&, float dt) { impl_->Step(dt); }

void PhysicsWorld::Track(Collider* c) { impl_->Track(c); }
void PhysicsWorld::Forget(Collider* c) { impl_->Forget(c); }
void PhysicsWorld::Track(Rigidbody* r) { impl_->Track(r); }
void PhysicsWorld::Forget(Rigidbody* r) { impl_->Forget(r); }
void PhysicsWorld::Track(HingeJoint* j) { impl_->Track(j); }
void PhysicsWorld::Forget(HingeJoint* j) { impl_->Forget(j); }
void PhysicsWorld::QueueForces(Rigidbody* r) { impl_->QueueForces(r); }

}  // namespace sluice

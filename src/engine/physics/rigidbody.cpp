/*
 * Keeps a body's definition in plain fields and passes changes on to the live Box2D body when
 * there is one. Velocity, drag and gravity scale go straight to the body, while type, mass and
 * frozen rotation raise a version number and hand the component to the physics world, which
 * applies them later. Setters and CheckFields share the same range checks, so values from code and
 * from a document end within the same limits. Forces and accelerations only add up here until the
 * world takes them for a step.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/box2d_units.h"
#include "engine/physics/physics_guard.h"
#include "engine/physics/physics_world.h"
#include "engine/world.h"

namespace sluice {

using namespace b2u;
namespace guard = physics_guard;

namespace {

// One check per field, shared by the setters and by the physics world before it builds a body from
// fields a document stored directly.
float CheckedMass(const Rigidbody& r, float v) {
  return guard::Clamp({r.OwnerPtr(), "Rigidbody", "mass"}, v, guard::kMinMass, guard::kMaxMass, 1);
}
float CheckedDrag(const Rigidbody& r, float v) {
  return guard::Clamp({r.OwnerPtr(), "Rigidbody", "drag"}, v, 0, guard::kMaxDrag, 0);
}
float CheckedAngularDrag(const Rigidbody& r, float v) {
  return guard::Clamp({r.OwnerPtr(), "Rigidbody", "angularDrag"}, v, 0, guard::kMaxDrag, 0);
}
float CheckedGravityScale(const Rigidbody& r, float v) {
  return guard::Clamp({r.OwnerPtr(), "Rigidbody", "gravityScale"}, v, -guard::kMaxGravityScale, guard::kMaxGravityScale, 1);
}
Vec2 CheckedVelocity(const Rigidbody& r, Vec2 v) {
  return guard::Place({r.OwnerPtr(), "Rigidbody", "velocity"}, v, guard::kMaxSpeed, {});
}
float CheckedAngularVelocity(const Rigidbody& r, float v) {
  return guard::Place({r.OwnerPtr(), "Rigidbody", "angularVelocity"}, v, guard::kMaxAngularSpeed, 0);
}

}  // namespace

// The world's lists hold raw pointers, so a component that is still registered has to be withdrawn
// before its memory goes.
Rigidbody::~Rigidbody() {
  if (physics_) physics_->Forget(this);
}

// A body the world already knows is handed over even when inactive, so that the world hears of the
// change. An unknown one needs an owner and must be active and enabled. With no physics world
// nothing is lost, because its constructor picks up active components.
void Rigidbody::MarkDirty() {
  if (physics_) {
    physics_->Track(this);
    return;
  }
  if (!OwnerPtr() || !IsActiveAndEnabled()) return;
  if (auto* pw = GetWorld().GetSystem<PhysicsWorld>()) pw->Track(this);
}

void Rigidbody::OnEnable() { MarkDirty(); }

void Rigidbody::OnDisable() {
  // Set even when no world tracks the body; the live body itself is not touched here.
  restart_ = true;
  if (physics_) physics_->Track(this);
}

void Rigidbody::OnDestroy() {
  if (physics_) physics_->Forget(this);
}

void Rigidbody::SetBodyType(RigidbodyType type) {
  if (bodyType_ == type) return;
  bodyType_ = type;
  ++paramsVersion_;
  MarkDirty();
}

void Rigidbody::SetMass(float mass) {
  // Clamped before the comparison, so asking for more than the limit on a body already at the
  // limit counts as no change.
  mass = CheckedMass(*this, mass);
  if (mass_ == mass) return;
  mass_ = mass;
  ++paramsVersion_;
  MarkDirty();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = CheckedDrag(*this, drag);
  if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = CheckedAngularDrag(*this, drag);
  if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody::SetGravityScale(float scale) {
  gravityScale_ = CheckedGravityScale(*this, scale);
  if (body_) body_->SetGravityScale(gravityScale_);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  if (freezeRotation_ == freeze) return;
  freezeRotation_ = freeze;
  ++paramsVersion_;  // Box2D resets the mass data when the rotation is frozen: the world sets it again
  MarkDirty();
}

// Gravity and contacts change the live velocity without passing through SetVelocity, so the field
// answers only while there is no body.
Vec2 Rigidbody::Velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vec2 velocity) {
  velocity_ = CheckedVelocity(*this, velocity);
  if (body_) body_->SetLinearVelocity(ToB2(velocity_));
}

float Rigidbody::AngularVelocity() const {
  return body_ ? RadToDeg(body_->GetAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = CheckedAngularVelocity(*this, degreesPerSecond);
  // The field stays in degrees but Box2D takes radians: 180 is stored as 180 and reaches the body
  // as about 3.14.
  if (body_) body_->SetAngularVelocity(DegToRad(angularVelocity_));
}

void Rigidbody::AddAcceleration(Vec2 acceleration) {
  pendingAcceleration_ += acceleration;
  // physics_ can still be null here, in which case the world is looked up through the owner. The
  // sum is kept even if neither gives one.
  PhysicsWorld* pw = physics_ ? physics_ : (OwnerPtr() ? GetWorld().GetSystem<PhysicsWorld>() : nullptr);
  if (pw) pw->QueueForces(this);
}

void Rigidbody::AddForce(Vec2 force) {
  // Kept apart from the acceleration because only this part is divided by the mass: a force of 10
  // on a mass of 2 adds 5.
  pendingForce_ += force;
  PhysicsWorld* pw = physics_ ? physics_ : (OwnerPtr() ? GetWorld().GetSystem<PhysicsWorld>() : nullptr);
  if (pw) pw->QueueForces(this);
}

// Writes the fields directly, without raising the version or touching a live body, so it has to
// run before the body is built from them.
void Rigidbody::CheckFields() {
  mass_ = CheckedMass(*this, mass_);
  drag_ = CheckedDrag(*this, drag_);
  angularDrag_ = CheckedAngularDrag(*this, angularDrag_);
  gravityScale_ = CheckedGravityScale(*this, gravityScale_);
  velocity_ = CheckedVelocity(*this, velocity_);
  angularVelocity_ = CheckedAngularVelocity(*this, angularVelocity_);
}

Vec2 Rigidbody::CheckedStepVelocity(Vec2 velocity) const { return CheckedVelocity(*this, velocity); }

bool Rigidbody::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody::WakeUp() {
  if (body_) body_->SetAwake(true);
}

void Rigidbody::Fields(FieldTable<Rigidbody>& t) {
  constexpr double kMaxMass = 1e6;
  constexpr double kMaxGravityScale = 1e3;
  constexpr double kMaxSpeed = 1e4;          // world units per second, on each axis
  constexpr double kMaxAngularSpeed = 1e6;   // degrees per second
  t.Field("bodyType", &Rigidbody::bodyType_)
      .Field("mass", &Rigidbody::mass_).RangeAbove(0, kMaxMass)
      .Field("drag", &Rigidbody::drag_).Range(0, kMaxDrag)
      .Field("angularDrag", &Rigidbody::angularDrag_).Range(0, kMaxDrag)
      .Field("gravityScale", &Rigidbody::gravityScale_).Range(-kMaxGravityScale, kMaxGravityScale)
      .Field("freezeRotation", &Rigidbody::freezeRotation_)
      .Field("velocity", &Rigidbody::velocity_).Range(-kMaxSpeed, kMaxSpeed)
      .Field("angularVelocity", &Rigidbody::angularVelocity_).Range(-kMaxAngularSpeed, kMaxAngularSpeed);
}

SLUICE_REGISTER_COMPONENT(Rigidbody);

}  // namespace sluice

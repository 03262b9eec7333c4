#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/box2d_units.h"
#include "engine/physics/physics_world.h"
#include "engine/world.h"

namespace sluice {

using namespace b2u;

Rigidbody::~Rigidbody() {
  if (physics_) physics_->Forget(this);
}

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
  mass = std::max(mass, 1e-6f);
  if (mass_ == mass) return;
  mass_ = mass;
  ++paramsVersion_;
  MarkDirty();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(0.0f, drag);
  if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (body_) body_->SetFixedRotation(freeze);
}

Vec2 Rigidbody::Velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vec2 velocity) {
  velocity_ = velocity;
  if (body_) body_->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody::AngularVelocity() const {
  return body_ ? RadToDeg(body_->GetAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(DegToRad(degreesPerSecond));
}

void Rigidbody::AddAcceleration(Vec2 acceleration) {
  pendingAcceleration_ += acceleration;
  PhysicsWorld* pw = physics_ ? physics_ : (OwnerPtr() ? GetWorld().GetSystem<PhysicsWorld>() : nullptr);
  if (pw) pw->QueueForces(this);
}

void Rigidbody::AddForce(Vec2 force) {
  pendingForce_ += force;
  PhysicsWorld* pw = physics_ ? physics_ : (OwnerPtr() ? GetWorld().GetSystem<PhysicsWorld>() : nullptr);
  if (pw) pw->QueueForces(this);
}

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

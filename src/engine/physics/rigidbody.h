#pragma once
// Rigidbody: makes its object (and the colliders on it and under it) a physics body in the x-y plane.
//
// Dynamic bodies move under gravity, forces and contacts; after every physics step their position
// (x, y; z is kept) and rotation about z are written back to the object. Kinematic bodies move only
// by their velocity and by code; static ones only by code. Moving or rotating the object by code
// between steps teleports the body there (velocities are kept).
//
// The fields below are the body's definition, kept while no physics world exists or the body is not
// active; the setters reach the live body when there is one. Units: world units, seconds, degrees.
// A value outside the ranges of engine/physics/physics_guard.h (a NaN, an infinity, a negative drag),
// whether set by code or stored by a document, is clamped into its range with one error line per
// object and field; so is an object's position or rotation before it reaches the body.
//
// Integration per step of length h (the physics engine's semi-implicit Euler):
//   v += h * (gravityScale * gravity + force / mass + acceleration);  v /= 1 + h * drag;  x += h * v
// where force and acceleration are what AddForce / AddAcceleration asked for since the last step.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

class b2Body;

namespace sluice {

class Collider;
class PhysicsWorld;

enum class RigidbodyType { Dynamic, Kinematic, Static };
SLUICE_ENUM(RigidbodyType, {"Dynamic", RigidbodyType::Dynamic}, {"Kinematic", RigidbodyType::Kinematic},
            {"Static", RigidbodyType::Static});

class Rigidbody final : public Component {
  SLUICE_COMPONENT(Rigidbody)
 public:
  ~Rigidbody() override;

  RigidbodyType BodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType type);
  // Mass in kilograms (> 0). The colliders' shapes give the centre of mass and the inertia.
  float Mass() const { return mass_; }
  void SetMass(float mass);
  // Linear drag per second (see the integration above); >= 0.
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  // Angular drag per second; >= 0.
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  float GravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  // The body does not turn (contacts and torques leave its rotation alone). Takes effect at the next
  // physics step or query.
  bool FreezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  // World units per second.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  // Degrees per second, counter-clockwise positive.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  // An acceleration (world units / s^2) that acts during the next physics step only, whatever the
  // body's mass; calls before one step add up. Dynamic bodies only.
  void AddAcceleration(Vec2 acceleration);
  // A force (newtons: kg * world units / s^2) that acts during the next physics step only.
  void AddForce(Vec2 force);

  // Dynamic bodies at rest fall asleep; they wake on contact, on a velocity change or a move by code.
  bool IsSleeping() const;
  void WakeUp();
  // True while the body exists in a physics world (as of the last step or query).
  bool IsInWorld() const { return body_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Fields(FieldTable<Rigidbody>& t);

 private:
  friend class PhysicsWorld;
  void MarkDirty();
  // Holds the fields to the ranges Box2D accepts (a document stores them without the setters).
  void CheckFields();
  // A velocity the physics world is about to give the body, held to the same range as SetVelocity's.
  Vec2 CheckedStepVelocity(Vec2 velocity) const;

  RigidbodyType bodyType_ = RigidbodyType::Dynamic;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float gravityScale_ = 1;
  bool freezeRotation_ = false;
  Vec2 velocity_;           // while no body exists
  float angularVelocity_ = 0;

  Vec2 pendingAcceleration_;  // for the next step: acceleration + force / mass
  Vec2 pendingForce_;
  int pendingSlot_ = -1;

  // ---- physics world state (owned by PhysicsWorld) ----
  PhysicsWorld* physics_ = nullptr;
  int slot_ = -1;
  int dirtySlot_ = -1;
  bool restart_ = false;
  b2Body* body_ = nullptr;
  std::vector<Collider*> colliders_;  // colliders whose fixtures are on this body
  uint32_t seenTransform_ = 0;
  uint32_t paramsVersion_ = 1, appliedParams_ = 0;
};

}  // namespace sluice

#pragma once
// HingeJoint: pins a point of its object's Rigidbody (`anchor`, in the object's local space) to a
// point of another body (`connectedAnchor`, in that body's object's local space), or to a fixed
// world point when there is no connected body. The bodies turn freely about the pin, within limits
// when they are used. The object must carry a Rigidbody; without one the joint does nothing.
//
// The anchors may be changed every frame: the joint is rebuilt at the next step with the new ones
// (the limits keep the reference angle of the first build). An anchor whose world point lies beyond
// physics_guard::kMaxCoordinate is clamped (one that is not finite takes its body's position), and a
// lower limit above the upper one (as a document may store them) is swapped, each with one error line.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

class b2Joint;
class b2Body;

namespace sluice {

class PhysicsWorld;
class Rigidbody;

class HingeJoint final : public Component {
  SLUICE_COMPONENT(HingeJoint)
 public:
  ~HingeJoint() override;

  Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  Vec2 Anchor() const { return anchor_; }
  void SetAnchor(Vec2 anchor);
  // In the connected body's object's local space; world units when there is no connected body.
  Vec2 ConnectedAnchor() const { return connectedAnchor_; }
  // Sets the connected anchor and turns automatic configuration off.
  void SetConnectedAnchor(Vec2 anchor);
  // When on, the connected anchor is computed at each build so the joint holds the bodies where they
  // are (the anchor's current world point, seen from the connected body).
  bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // Limits of the angle of this body relative to the connected one, degrees, from the angle at the
  // first build.
  bool UseLimits() const { return useLimits_; }
  void SetLimits(bool use, float lowerDegrees, float upperDegrees);
  // Whether the two joined bodies still collide with each other.
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  // World positions of the two anchors as the physics world has them (they coincide when the joint
  // holds); before the first build, computed from the objects.
  Vec2 AnchorWorldPosition() const;
  Vec2 ConnectedAnchorWorldPosition() const;
  // True while the joint exists in a physics world.
  bool IsInWorld() const { return joint_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Fields(FieldTable<HingeJoint>& t);

 private:
  friend class PhysicsWorld;
  void MarkDirty();

  Ref<Rigidbody> connectedBody_;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool useLimits_ = false;
  float lowerAngle_ = 0, upperAngle_ = 0;
  bool enableCollision_ = false;

  // ---- physics world state ----
  PhysicsWorld* physics_ = nullptr;
  int slot_ = -1;
  int dirtySlot_ = -1;
  b2Joint* joint_ = nullptr;
  b2Body* bodyA_ = nullptr;
  b2Body* bodyB_ = nullptr;
  bool hasReference_ = false;
  float referenceAngle_ = 0;  // radians
};

}  // namespace sluice

/*
 * Stores a hinge's settings and passes changes on to PhysicsWorld, which is left to build the
 * joint. Setters write the field and call MarkDirty; the two anchor queries read the built joint
 * if there is one and otherwise work from the objects.
 */
#include "engine/physics/hinge_joint.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/box2d_units.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {

using namespace b2u;

HingeJoint::~HingeJoint() {
  if (physics_) physics_->Forget(this);
}

void HingeJoint::MarkDirty() {
  if (physics_) {
    physics_->Track(this);
    return;
  }
  if (!OwnerPtr() || !IsActiveAndEnabled()) return;
  if (auto* pw = GetWorld().GetSystem<PhysicsWorld>()) pw->Track(this);
}

void HingeJoint::OnEnable() { MarkDirty(); }
void HingeJoint::OnDisable() {
  if (physics_) physics_->Track(this);
}
void HingeJoint::OnDestroy() {
  if (physics_) physics_->Forget(this);
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
  if (connectedBody_ == body) return;
  connectedBody_ = body;
  // The stored angle was measured against the previous body, so limits need a new zero. Moving an
  // anchor keeps it.
  hasReference_ = false;
  MarkDirty();
}

void HingeJoint::SetAnchor(Vec2 anchor) {
  if (anchor_ == anchor) return;
  anchor_ = anchor;
  MarkDirty();
}

void HingeJoint::SetConnectedAnchor(Vec2 anchor) {
  // An equal value still counts while automatic configuration is on, because this call must also
  // turn that off.
  if (connectedAnchor_ == anchor && !autoConfigure_) return;
  connectedAnchor_ = anchor;
  autoConfigure_ = false;
  MarkDirty();
}

void HingeJoint::SetAutoConfigureConnectedAnchor(bool on) {
  if (autoConfigure_ == on) return;
  autoConfigure_ = on;
  MarkDirty();
}

void HingeJoint::SetLimits(bool use, float lowerDegrees, float upperDegrees) {
  useLimits_ = use;
  // Accepts the limits in either order: 30 and -10 are stored as lower -10 and upper 30.
  lowerAngle_ = std::min(lowerDegrees, upperDegrees);
  upperAngle_ = std::max(lowerDegrees, upperDegrees);
  MarkDirty();
}

void HingeJoint::SetEnableCollision(bool on) {
  if (enableCollision_ == on) return;
  enableCollision_ = on;
  MarkDirty();
}

Vec2 HingeJoint::AnchorWorldPosition() const {
  // Box2D's anchors are in its own scaled units, so a joint anchor at x = 6 is world x = 2.
  if (joint_) return FromB2(joint_->GetAnchorA());
  return Owner().TransformPoint(Vec3(anchor_)).xy();
}

Vec2 HingeJoint::ConnectedAnchorWorldPosition() const {
  if (joint_) return FromB2(joint_->GetAnchorB());
  // A destroyed connected body reads as none here, and the stored anchor is then taken as a world
  // point.
  if (Rigidbody* other = connectedBody_.Get()) return other->Owner().TransformPoint(Vec3(connectedAnchor_)).xy();
  return connectedAnchor_;
}

void HingeJoint::Fields(FieldTable<HingeJoint>& t) {
  t.Field("connectedBody", &HingeJoint::connectedBody_)
      .Field("anchor", &HingeJoint::anchor_).Range(-kWorldExtent, kWorldExtent)
      .Field("connectedAnchor", &HingeJoint::connectedAnchor_).Range(-kWorldExtent, kWorldExtent)
      .Field("autoConfigureConnectedAnchor", &HingeJoint::autoConfigure_)
      .Field("useLimits", &HingeJoint::useLimits_)
      .Field("lowerAngle", &HingeJoint::lowerAngle_).Range(-kMaxRotationDegrees, kMaxRotationDegrees)
      .Field("upperAngle", &HingeJoint::upperAngle_).Range(-kMaxRotationDegrees, kMaxRotationDegrees)
      .Field("enableCollision", &HingeJoint::enableCollision_);
}

SLUICE_REGISTER_COMPONENT(HingeJoint);

}  // namespace sluice

// PhysicsWorld's sync: bodies, colliders and joints brought up to date with the scene before each
// step and query, and dynamic bodies written back to their objects after the step.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_guard.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace sluice {

using namespace b2u;
using physics_detail::Affine;
namespace guard = physics_guard;

namespace {

// Where a body or a static collider's own body stands, world units and degrees.
struct Pose {
  Vec2 position;
  float degrees = 0;
};

Pose PoseOf(const b2Body* b) { return {FromB2(b->GetPosition()), RadToDeg(b->GetAngle())}; }

// The object's pose held to the coordinates Box2D takes; a non-finite axis keeps the fallback's.
Pose CheckedPose(const GameObject& o, const Pose& fallback) {
  return {guard::Place({&o, "", "position"}, o.Position().xy(), guard::kMaxCoordinate, fallback.position),
          guard::Place({&o, "", "rotation"}, o.RotationZ(), guard::kMaxAngle, fallback.degrees)};
}

// Moves the object to the pose its body was given when the check changed it, so the object, its
// children's shapes and the body agree (the step writes moving bodies back in any case).
void Correct(GameObject& o, const Pose& pose) {
  const Vec3 p = o.Position();
  if (p.x != pose.position.x || p.y != pose.position.y || !std::isfinite(p.z))
    o.SetPosition({pose.position.x, pose.position.y, std::isfinite(p.z) ? p.z : 0.0f});
  if (o.RotationZ() != pose.degrees) o.SetRotationZ(pose.degrees);
}

bool Finite(const Affine& a) {
  for (float v : a.m)
    if (!std::isfinite(v)) return false;
  return true;
}

// The field of `o`'s transform to blame for a shape that cannot be placed.
const char* TransformFault(const GameObject& o) {
  const Vec3 p = o.Position(), s = o.LossyScale();
  if (!std::isfinite(o.RotationZ())) return "rotation";
  if (!std::isfinite(s.x) || !std::isfinite(s.y)) return "scale";
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "position";
  return "scale";
}

b2BodyType ToB2(RigidbodyType t) {
  switch (t) {
    case RigidbodyType::Kinematic: return b2_kinematicBody;
    case RigidbodyType::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

bool Near(const float* a, const float* b) {
  for (int i = 0; i < 6; ++i)
    if (!(std::fabs(a[i] - b[i]) <= 1e-5f * (1 + std::fabs(a[i]) + std::fabs(b[i])))) return false;
  return true;
}

// The affine from `o`'s local space to the frame of a body placed at (bodyPos, bodyDeg).
Affine Relative(const GameObject& o, Vec2 bodyPos, float bodyDeg) {
  Vec3 p0 = o.TransformPoint({0, 0, 0}), px = o.TransformPoint({1, 0, 0}), py = o.TransformPoint({0, 1, 0});
  const float wa = px.x - p0.x, wb = px.y - p0.y, wc = py.x - p0.x, wd = py.y - p0.y;
  const float r = bodyDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
  const float tx = p0.x - bodyPos.x, ty = p0.y - bodyPos.y;
  Affine out;
  out.m[0] = cs * wa + sn * wb;
  out.m[1] = -sn * wa + cs * wb;
  out.m[2] = cs * wc + sn * wd;
  out.m[3] = -sn * wc + cs * wd;
  out.m[4] = cs * tx + sn * ty;
  out.m[5] = -sn * tx + cs * ty;
  return out;
}

// A convex hull Box2D accepts without tripping its assertions (distinct points, real area), or
// false. Points in Box2D units.
bool SafeHull(const b2Vec2* in, int n, b2Vec2* out, int& count) {
  const float weld = b2_linearSlop;
  b2Vec2 pts[ShapePiece::kMaxPoints];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    bool unique = true;
    for (int j = 0; j < m && unique; ++j) unique = b2DistanceSquared(in[i], pts[j]) > weld * weld;
    if (unique) pts[m++] = in[i];
  }
  if (m < 3) return false;
  for (int i = 1; i < m; ++i)  // insertion sort by x, then y (at most eight points)
    for (int j = i; j > 0 && (pts[j].x < pts[j - 1].x || (pts[j].x == pts[j - 1].x && pts[j].y < pts[j - 1].y)); --j)
      std::swap(pts[j], pts[j - 1]);
  auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  b2Vec2 hull[2 * ShapePiece::kMaxPoints];
  int k = 0;
  for (int i = 0; i < m; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (int i = m - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  count = k - 1;
  if (count < 3) return false;
  // About the first point, as Box2D measures the area it asserts on: far from the origin the sum of
  // absolute cross products would not cancel to a sliver's true area.
  float area2 = 0;
  for (int i = 0; i < count; ++i) {
    const b2Vec2& a = hull[i];
    const b2Vec2& b = hull[(i + 1) % count];
    if (b2DistanceSquared(a, b) <= weld * weld) return false;
    area2 += b2Cross(a - hull[0], b - hull[0]);
  }
  if (area2 <= 2e-5f) return false;
  for (int i = 0; i < count; ++i) out[i] = hull[i];
  return true;
}

}  // namespace

// ---- bodies ----

// The body gets the Rigidbody's mass, spread over its fixtures by area. Computed here rather than
// by Box2D (the fixtures have no density of their own), because Box2D asserts when the inertia it
// derives is not positive: it takes the inertia about the body's origin and subtracts m |c|^2 in
// float, which leaves nothing for a small shape far from the origin.
void PhysicsWorld::Impl::ApplyMass(Rigidbody* r) {
  b2Body* b = r->body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  float area = 0, inertia = 0;  // at density 1, about the body's origin
  b2Vec2 moment(0, 0);
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    f->GetShape()->ComputeMass(&md, 1);
    area += md.mass;
    moment += md.mass * md.center;
    inertia += md.I;
  }
  b2MassData md;
  md.mass = r->mass_;
  md.center.SetZero();
  md.I = 0;  // no shape with area: it does not turn
  if (area > 0 && std::isfinite(area) && std::isfinite(inertia)) {
    const float density = r->mass_ / area;
    md.center = (1.0f / area) * moment;
    const float offCentre = md.mass * b2Dot(md.center, md.center);
    // At least a part in 10^5 of the origin term stays after Box2D's subtraction.
    const float aboutCentre = std::max(inertia * density - offCentre, offCentre * 1e-5f);
    md.I = aboutCentre + offCentre;
    for (int i = 0; i < 8 && !(md.I - md.mass * b2Dot(md.center, md.center) > 0); ++i)
      md.I = md.I * 2 + b2_epsilon;
    if (!(md.I - md.mass * b2Dot(md.center, md.center) > 0) || !std::isfinite(md.I)) md.I = 0;
  }
  b->SetMassData(&md);
}

void PhysicsWorld::Impl::CreateBody(Rigidbody* r) {
  GameObject& o = r->Owner();
  r->CheckFields();
  const Pose pose = CheckedPose(o, {});
  Correct(o, pose);
  b2BodyDef def;
  def.type = ToB2(r->bodyType_);
  def.position = ToB2(pose.position);
  def.angle = DegToRad(pose.degrees);
  def.linearVelocity = ToB2(r->velocity_);
  def.angularVelocity = DegToRad(r->angularVelocity_);
  def.linearDamping = r->drag_;
  def.angularDamping = r->angularDrag_;
  def.gravityScale = r->gravityScale_;
  def.fixedRotation = r->freezeRotation_;
  r->body_ = b2.CreateBody(&def);
  r->slot_ = static_cast<int>(bodies.size());
  bodies.push_back(r);
  r->seenTransform_ = o.TransformVersion();
  r->appliedParams_ = r->paramsVersion_;
  ApplyMass(r);
  scratchColliders.clear();
  o.GetComponentsInChildren<Collider>(scratchColliders, false);
  for (Collider* c : scratchColliders) Track(c);
  for (HingeJoint* j : joints)
    if (j->OwnerPtr() == r->OwnerPtr() || j->connectedBody_ == r) Track(j);
}

void PhysicsWorld::Impl::DestroyBody(Rigidbody* r) {
  b2Body* b = r->body_;
  r->velocity_ = FromB2(b->GetLinearVelocity());
  r->angularVelocity_ = RadToDeg(b->GetAngularVelocity());
  for (HingeJoint* j : joints)
    if (j->joint_ && (j->bodyA_ == b || j->bodyB_ == b)) {
      DestroyJoint(j);
      Track(j);
    }
  for (Collider* c : r->colliders_) {
    Detach(c);
    Track(c);
  }
  r->colliders_.clear();
  b2.DestroyBody(b);
  r->body_ = nullptr;
  SwapRemove(bodies, r);
}

void PhysicsWorld::Impl::ReconcileBody(Rigidbody* r) {
  const bool want = r->IsActiveAndEnabled();
  if (r->body_ && (!want || r->restart_)) DestroyBody(r);
  r->restart_ = false;
  if (!want) {
    DropForces(r);
    return;
  }
  if (!r->body_) {
    CreateBody(r);
    return;
  }
  if (r->appliedParams_ != r->paramsVersion_) {
    r->CheckFields();
    if (r->body_->GetType() != ToB2(r->bodyType_)) r->body_->SetType(ToB2(r->bodyType_));
    if (r->body_->IsFixedRotation() != r->freezeRotation_) r->body_->SetFixedRotation(r->freezeRotation_);
    ApplyMass(r);
    r->appliedParams_ = r->paramsVersion_;
  }
}

void PhysicsWorld::Impl::PushBodyPose(Rigidbody* r) {
  GameObject& o = r->Owner();
  const Pose pose = CheckedPose(o, PoseOf(r->body_));
  Correct(o, pose);
  r->body_->SetTransform(ToB2(pose.position), DegToRad(pose.degrees));
  if (r->body_->GetType() != b2_staticBody) r->body_->SetAwake(true);
  r->seenTransform_ = o.TransformVersion();
}

// ---- colliders ----

// Forgets c's fixtures without touching Box2D (their body is going away).
void PhysicsWorld::Impl::Detach(Collider* c) {
  c->fixtures_.clear();
  c->body_ = nullptr;
  c->ownsBody_ = false;
  c->attached_ = nullptr;
  c->seenValid_ = false;
  c->builtShapeVersion_ = 0;
  SwapRemove(colliders, c);
}

void PhysicsWorld::Impl::RemoveFromWorld(Collider* c) {
  if (!c->body_) {
    SwapRemove(colliders, c);
    return;
  }
  if (c->ownsBody_) {
    b2.DestroyBody(c->body_);
  } else {
    for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
    if (Rigidbody* r = c->attached_) {
      auto& list = r->colliders_;
      list.erase(std::remove(list.begin(), list.end(), c), list.end());
      ApplyMass(r);
    }
  }
  Detach(c);
}

Rigidbody* PhysicsWorld::Impl::FindAttachment(GameObject& o) {
  if (attachMemoObject == &o) return attachMemo;
  Rigidbody* found = nullptr;
  for (GameObject* g = &o; g && !found; g = g->Parent())
    if (Rigidbody* r = g->GetComponent<Rigidbody>(); r && r->body_ && r->IsActiveAndEnabled()) found = r;
  attachMemoObject = &o;
  attachMemo = found;
  return found;
}

void PhysicsWorld::Impl::DestroyFixtures(Collider* c) {
  rebuilding = true;
  for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
  rebuilding = false;
  c->fixtures_.clear();
}

void PhysicsWorld::Impl::Rebuild(Collider* c, const Affine& rel) {
  GameObject& o = c->Owner();
  c->CheckFields();
  pieces.clear();
  built.clear();
  bool refused = false;
  if (Finite(rel)) {
    c->refusedShape_ = false;
    c->BuildPieces(pieces);
    refused = c->refusedShape_;
  } else {
    guard::Refuse({&o, "", TransformFault(o)}, "not finite; the " + std::string(c->TypeName()) + " is left out");
    refused = true;
  }
  const float axisScale = rel.MaxAxisScale();
  // A shape within reach in its own space may still be carried too far by the transform.
  auto inReach = [&](Vec2 p) { return std::fabs(p.x) <= guard::kMaxShapeReach && std::fabs(p.y) <= guard::kMaxShapeReach; };
  auto refuseReach = [&] {
    if (refused) return;
    refused = true;
    const bool far = !inReach({rel.m[4], rel.m[5]});
    guard::Refuse({&o, "", far ? "position" : "scale"},
                  "puts a shape of the " + std::string(c->TypeName()) + " beyond " +
                      std::to_string(static_cast<int>(guard::kMaxShapeReach)) + " units of its body; the shape is left out");
  };
  for (const ShapePiece& p : pieces) {
    Built& b = built.emplace_back();
    if (p.kind == ShapePiece::Kind::Circle) {
      b.circle = true;
      const Vec2 centre = rel.Apply(p.points[0]);
      const float radius = p.radius * axisScale;
      if (!inReach(centre) || !(radius <= guard::kMaxShapeReach)) {
        refuseReach();
        built.pop_back();
        continue;
      }
      b.cs.m_p = ToB2(centre);
      b.cs.m_radius = LengthToB2(radius);
      if (!(b.cs.m_radius > b2_linearSlop)) built.pop_back();
      continue;
    }
    b2Vec2 in[ShapePiece::kMaxPoints], hull[ShapePiece::kMaxPoints];
    const int n = std::min(p.count, ShapePiece::kMaxPoints);
    bool fits = true;
    for (int i = 0; i < n && fits; ++i) {
      const Vec2 q = rel.Apply(p.points[i]);
      fits = inReach(q);
      in[i] = ToB2(q);
    }
    if (!fits) {
      refuseReach();
      built.pop_back();
      continue;
    }
    int count = 0;
    if (!SafeHull(in, n, hull, count)) {
      built.pop_back();
      continue;
    }
    b.ps.Set(hull, count);
  }
  if (built.empty()) {
    DestroyFixtures(c);
    if (!refused && !c->warnedEmpty_) {
      c->warnedEmpty_ = true;
      Log::Warning("Collider on '" + c->Owner().Name() + "' has no shape with area; it collides with nothing");
    }
  } else {
    bool sameLayout = built.size() == c->fixtures_.size();
    for (size_t i = 0; sameLayout && i < built.size(); ++i)
      sameLayout = (c->fixtures_[i]->GetType() == b2Shape::e_circle) == built[i].circle;
    if (sameLayout) {
      // In place: the contacts live on, so a reshaped collider does not begin them again.
      for (size_t i = 0; i < built.size(); ++i) {
        b2Fixture* f = c->fixtures_[i];
        if (built[i].circle) *static_cast<b2CircleShape*>(f->GetShape()) = built[i].cs;
        else *static_cast<b2PolygonShape*>(f->GetShape()) = built[i].ps;
        f->SetSensor(c->isTrigger_);
        f->SetFriction(c->friction_);
        f->SetRestitution(c->bounciness_);
      }
      c->body_->SetTransform(c->body_->GetPosition(), c->body_->GetAngle());  // refresh bounds
    } else {
      DestroyFixtures(c);
      for (Built& b : built) {
        b2FixtureDef fd;
        fd.shape = b.circle ? static_cast<const b2Shape*>(&b.cs) : static_cast<const b2Shape*>(&b.ps);
        fd.density = 0;  // ApplyMass gives the body its mass
        fd.friction = c->friction_;
        fd.restitution = c->bounciness_;
        fd.isSensor = c->isTrigger_;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
        c->fixtures_.push_back(c->body_->CreateFixture(&fd));
      }
    }
  }
  if (c->attached_) ApplyMass(c->attached_);
  std::memcpy(c->built_, rel.m, sizeof(c->built_));
  c->builtShapeVersion_ = c->shapeVersion_;
}

void PhysicsWorld::Impl::ReconcileCollider(Collider* c) {
  const bool want = c->IsActiveAndEnabled();
  if (c->restart_) {
    RemoveFromWorld(c);
    c->restart_ = false;
  }
  if (!want) {
    RemoveFromWorld(c);
    return;
  }
  GameObject& o = c->Owner();
  Rigidbody* r = FindAttachment(o);
  if (c->body_ && c->attached_ != r) RemoveFromWorld(c);
  const Vec3 pos = o.Position();
  // The pose the shapes are placed against: the body's object's, as its body was given it.
  Pose pose;
  if (r) {
    pose = CheckedPose(r->Owner(), PoseOf(r->body_));
  } else {
    pose = CheckedPose(o, c->body_ && c->ownsBody_ ? Pose{c->bodyPose_, c->bodyAngle_} : Pose{});
  }
  if (!c->body_) {
    if (r) {
      c->body_ = r->body_;
      c->attached_ = r;
      r->colliders_.push_back(c);
    } else {
      b2BodyDef def;
      def.position = ToB2(pose.position);
      def.angle = DegToRad(pose.degrees);
      c->body_ = b2.CreateBody(&def);
      c->ownsBody_ = true;
      c->bodyPose_ = pose.position;
      c->bodyAngle_ = pose.degrees;
    }
    c->slot_ = static_cast<int>(colliders.size());
    colliders.push_back(c);
    c->builtShapeVersion_ = 0;
  } else if (c->ownsBody_ && (c->bodyPose_ != pose.position || c->bodyAngle_ != pose.degrees)) {
    c->body_->SetTransform(ToB2(pose.position), DegToRad(pose.degrees));
    c->bodyPose_ = pose.position;
    c->bodyAngle_ = pose.degrees;
  }
  const int layer = o.Layer();
  const bool layerChanged = layer != c->layer_;
  c->layer_ = layer;
  const Affine rel = Relative(o, pose.position, pose.degrees);
  if (c->builtShapeVersion_ != c->shapeVersion_ || !Near(rel.m, c->built_)) Rebuild(c, rel);
  if (layerChanged)
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  c->depth_ = std::isfinite(pos.z) ? pos.z : 0.0f;
  c->seenTransform_ = o.TransformVersion();
  c->seenValid_ = true;
}

// ---- joints ----

void PhysicsWorld::Impl::DestroyJoint(HingeJoint* j) {
  if (j->joint_) b2.DestroyJoint(j->joint_);
  j->joint_ = nullptr;
  j->bodyA_ = j->bodyB_ = nullptr;
}

void PhysicsWorld::Impl::ReconcileJoint(HingeJoint* j) {
  DestroyJoint(j);
  if (!j->IsActiveAndEnabled()) return;
  Rigidbody* own = j->Owner().GetComponent<Rigidbody>();
  Rigidbody* other = j->connectedBody_.Get();
  if (!own || !own->body_ || (other && !other->body_) || other == own) return;
  b2Body* ba = own->body_;
  b2Body* bb = other ? other->body_ : ground;
  GameObject& o = j->Owner();
  const Vec2 wa = guard::Place({&o, "HingeJoint", "anchor"}, o.TransformPoint(Vec3(j->anchor_)).xy(),
                               guard::kMaxCoordinate, PoseOf(ba).position);
  if (j->autoConfigure_) j->connectedAnchor_ = other ? other->Owner().InverseTransformPoint(Vec3(wa)).xy() : wa;
  const Vec2 wb = guard::Place({&o, "HingeJoint", "connectedAnchor"},
                               other ? other->Owner().TransformPoint(Vec3(j->connectedAnchor_)).xy() : j->connectedAnchor_,
                               guard::kMaxCoordinate, PoseOf(bb).position);
  j->lowerAngle_ = guard::Place({&o, "HingeJoint", "lowerAngle"}, j->lowerAngle_, guard::kMaxAngle, 0);
  j->upperAngle_ = guard::Place({&o, "HingeJoint", "upperAngle"}, j->upperAngle_, guard::kMaxAngle, 0);
  if (j->lowerAngle_ > j->upperAngle_) {
    guard::Refuse({&o, "HingeJoint", "lowerAngle"}, "above upperAngle; the two are swapped");
    std::swap(j->lowerAngle_, j->upperAngle_);
  }
  if (!j->hasReference_) {
    j->referenceAngle_ = bb->GetAngle() - ba->GetAngle();
    j->hasReference_ = true;
  }
  b2RevoluteJointDef def;
  def.bodyA = ba;
  def.bodyB = bb;
  def.localAnchorA = ba->GetLocalPoint(ToB2(wa));
  def.localAnchorB = bb->GetLocalPoint(ToB2(wb));
  def.referenceAngle = j->referenceAngle_;
  // Box2D measures the angle of B relative to A; ours is A relative to B.
  def.enableLimit = j->useLimits_;
  def.lowerAngle = -DegToRad(j->upperAngle_);
  def.upperAngle = -DegToRad(j->lowerAngle_);
  def.collideConnected = j->enableCollision_;
  j->joint_ = b2.CreateJoint(&def);
  j->bodyA_ = ba;
  j->bodyB_ = bb;
  ba->SetAwake(true);
  bb->SetAwake(true);
}

// ---- sync ----

void PhysicsWorld::Impl::Sync() {
  if (stepping) return;
  for (size_t i = 0; i < dirtyBodies.size(); ++i)
    if (Rigidbody* r = dirtyBodies[i]) {
      r->dirtySlot_ = -1;
      ReconcileBody(r);
    }
  dirtyBodies.clear();
  // Bodies are settled from here on; colliders reconciled below do not change them.
  ForgetAttachment();
  const bool moved = GameObject::AnyTransformVersion() != syncedEpoch;
  if (moved)
    for (Rigidbody* r : bodies)
      if (r->seenTransform_ != r->Owner().TransformVersion()) PushBodyPose(r);
  for (size_t i = 0; i < dirtyColliders.size(); ++i)
    if (Collider* c = dirtyColliders[i]) {
      c->dirtySlot_ = -1;
      ReconcileCollider(c);
    }
  dirtyColliders.clear();
  ForgetAttachment();
  if (moved)
    for (size_t i = 0; i < colliders.size();) {
      Collider* c = colliders[i];
      if (!c->seenValid_ || c->seenTransform_ != c->Owner().TransformVersion()) {
        ReconcileCollider(c);
        if (i < colliders.size() && colliders[i] != c) continue;  // it left; another took its place
      }
      ++i;
    }
  ForgetAttachment();
  for (size_t i = 0; i < dirtyJoints.size(); ++i)
    if (HingeJoint* j = dirtyJoints[i]) {
      j->dirtySlot_ = -1;
      ReconcileJoint(j);
    }
  dirtyJoints.clear();
  syncedEpoch = GameObject::AnyTransformVersion();
}

void PhysicsWorld::Impl::EnsureSynced() {
  if (GameObject::AnyTransformVersion() != syncedEpoch || !dirtyColliders.empty() || !dirtyBodies.empty() ||
      !dirtyJoints.empty())
    Sync();
}


void PhysicsWorld::Impl::WriteBack() {
  const bool inSync = GameObject::AnyTransformVersion() == syncedEpoch;
  for (Rigidbody* r : bodies) {
    b2Body* b = r->body_;
    if (b->GetType() == b2_staticBody || !b->IsAwake()) continue;
    GameObject& o = r->Owner();
    const Vec2 p = FromB2(b->GetPosition());
    const Vec3 cur = o.Position();
    if (cur.x != p.x || cur.y != p.y) o.SetPosition({p.x, p.y, cur.z});
    const float deg = RadToDeg(b->GetAngle());
    if (o.RotationZ() != deg) o.SetRotationZ(deg);
    r->seenTransform_ = o.TransformVersion();
    for (Collider* c : r->colliders_) c->seenTransform_ = c->Owner().TransformVersion();
  }
  if (inSync) syncedEpoch = GameObject::AnyTransformVersion();
}

}  // namespace sluice

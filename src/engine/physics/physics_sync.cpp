// PhysicsWorld's sync: bodies, colliders and joints brought up to date with the scene before each
// step and query, and dynamic bodies written back to their objects after the step.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace sluice {

using namespace b2u;
using physics_detail::Affine;

namespace {

b2BodyType ToB2(RigidbodyType t) {
  switch (t) {
    case RigidbodyType::Kinematic: return b2_kinematicBody;
    case RigidbodyType::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

bool Near(const float* a, const float* b) {
  for (int i = 0; i < 6; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f * (1 + std::fabs(a[i]) + std::fabs(b[i]))) return false;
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
  float area2 = 0;
  for (int i = 0; i < count; ++i) {
    const b2Vec2& a = hull[i];
    const b2Vec2& b = hull[(i + 1) % count];
    if (b2DistanceSquared(a, b) <= weld * weld) return false;
    area2 += a.x * b.y - a.y * b.x;
  }
  if (area2 <= 2e-5f) return false;
  for (int i = 0; i < count; ++i) out[i] = hull[i];
  return true;
}

}  // namespace

// ---- bodies ----

// The body gets the Rigidbody's mass, spread over its fixtures by area. Done by scaling the
// densities rather than the mass data, so Box2D computes the inertia itself.
void PhysicsWorld::Impl::ApplyMass(Rigidbody* r) {
  b2Body* b = r->body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(1);
  b->ResetMassData();
  const float area = b->GetFixtureList() ? b->GetMass() : 0.0f;
  if (area > 0) {
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(r->mass_ / area);
    b->ResetMassData();
    return;
  }
  b2MassData md;
  md.mass = r->mass_;
  md.center.SetZero();
  md.I = 0;  // no shape with area: it does not turn
  b->SetMassData(&md);
}

void PhysicsWorld::Impl::CreateBody(Rigidbody* r) {
  GameObject& o = r->Owner();
  b2BodyDef def;
  def.type = ToB2(r->bodyType_);
  def.position = ToB2(o.Position().xy());
  def.angle = DegToRad(o.RotationZ());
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
    if (r->body_->GetType() != ToB2(r->bodyType_)) r->body_->SetType(ToB2(r->bodyType_));
    ApplyMass(r);
    r->appliedParams_ = r->paramsVersion_;
  }
}

void PhysicsWorld::Impl::PushBodyPose(Rigidbody* r) {
  GameObject& o = r->Owner();
  r->body_->SetTransform(ToB2(o.Position().xy()), DegToRad(o.RotationZ()));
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
  for (GameObject* g = &o; g; g = g->Parent())
    if (Rigidbody* r = g->GetComponent<Rigidbody>(); r && r->body_ && r->IsActiveAndEnabled()) return r;
  return nullptr;
}

void PhysicsWorld::Impl::DestroyFixtures(Collider* c) {
  rebuilding = true;
  for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
  rebuilding = false;
  c->fixtures_.clear();
}

void PhysicsWorld::Impl::Rebuild(Collider* c, const Affine& rel) {
  pieces.clear();
  c->BuildPieces(pieces);
  built.clear();
  const float axisScale = rel.MaxAxisScale();
  for (const ShapePiece& p : pieces) {
    Built& b = built.emplace_back();
    if (p.kind == ShapePiece::Kind::Circle) {
      b.circle = true;
      b.cs.m_p = ToB2(rel.Apply(p.points[0]));
      b.cs.m_radius = LengthToB2(p.radius * axisScale);
      if (!(b.cs.m_radius > b2_linearSlop)) built.pop_back();
      continue;
    }
    b2Vec2 in[ShapePiece::kMaxPoints], hull[ShapePiece::kMaxPoints];
    const int n = std::min(p.count, ShapePiece::kMaxPoints);
    for (int i = 0; i < n; ++i) in[i] = ToB2(rel.Apply(p.points[i]));
    int count = 0;
    if (!SafeHull(in, n, hull, count)) {
      built.pop_back();
      continue;
    }
    b.ps.Set(hull, count);
  }
  if (built.empty()) {
    DestroyFixtures(c);
    if (!c->warnedEmpty_) {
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
        fd.density = 1;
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
  const float rot = o.RotationZ();
  if (!c->body_) {
    if (r) {
      c->body_ = r->body_;
      c->attached_ = r;
      r->colliders_.push_back(c);
    } else {
      b2BodyDef def;
      def.position = ToB2(pos.xy());
      def.angle = DegToRad(rot);
      c->body_ = b2.CreateBody(&def);
      c->ownsBody_ = true;
      c->bodyPose_ = pos.xy();
      c->bodyAngle_ = rot;
    }
    c->slot_ = static_cast<int>(colliders.size());
    colliders.push_back(c);
    c->builtShapeVersion_ = 0;
  } else if (c->ownsBody_ && (c->bodyPose_ != pos.xy() || c->bodyAngle_ != rot)) {
    c->body_->SetTransform(ToB2(pos.xy()), DegToRad(rot));
    c->bodyPose_ = pos.xy();
    c->bodyAngle_ = rot;
  }
  const int layer = o.Layer();
  const bool layerChanged = layer != c->layer_;
  c->layer_ = layer;
  const Affine rel = r ? Relative(o, r->Owner().Position().xy(), r->Owner().RotationZ()) : Relative(o, pos.xy(), rot);
  if (c->builtShapeVersion_ != c->shapeVersion_ || !Near(rel.m, c->built_)) Rebuild(c, rel);
  if (layerChanged)
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  c->depth_ = pos.z;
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
  const Vec2 wa = j->Owner().TransformPoint(Vec3(j->anchor_)).xy();
  if (j->autoConfigure_) j->connectedAnchor_ = other ? other->Owner().InverseTransformPoint(Vec3(wa)).xy() : wa;
  const Vec2 wb = other ? other->Owner().TransformPoint(Vec3(j->connectedAnchor_)).xy() : j->connectedAnchor_;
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
  if (moved)
    for (size_t i = 0; i < colliders.size();) {
      Collider* c = colliders[i];
      if (!c->seenValid_ || c->seenTransform_ != c->Owner().TransformVersion()) {
        ReconcileCollider(c);
        if (i < colliders.size() && colliders[i] != c) continue;  // it left; another took its place
      }
      ++i;
    }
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

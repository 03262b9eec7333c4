#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/box2d_units.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"

namespace sluice {

using namespace b2u;

namespace {

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

b2BodyType ToB2(RigidbodyType t) {
  switch (t) {
    case RigidbodyType::Kinematic: return b2_kinematicBody;
    case RigidbodyType::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// Object-to-body affine: x' = a x + c y + tx, y' = b x + d y + ty (world units).
struct Affine {
  float m[6] = {1, 0, 0, 1, 0, 0};
  Vec2 Apply(Vec2 p) const { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }
  float MaxAxisScale() const {
    return std::max(std::sqrt(m[0] * m[0] + m[1] * m[1]), std::sqrt(m[2] * m[2] + m[3] * m[3]));
  }
  float Det() const { return m[0] * m[3] - m[1] * m[2]; }
};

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

// Collider pairs that may touch with several pieces at once, keyed by instance ids, with the number
// of touching piece pairs. Open addressing with linear probing; no allocation once grown.
class PairTable {
 public:
  struct Entry {
    uint64_t a = 0, b = 0;
    int count = 0;
    bool limbo = false;  // count fell to 0 while a collider was being rebuilt
    bool used = false;
  };

  Entry* Find(uint64_t a, uint64_t b) {
    if (size_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(a, b) & mask;; i = (i + 1) & mask) {
      Entry& e = slots_[i];
      if (!e.used) return nullptr;
      if (e.a == a && e.b == b) return &e;
    }
  }
  Entry& Insert(uint64_t a, uint64_t b) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(a, b) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = Entry{a, b, 0, false, true};
    ++size_;
    return slots_[i];
  }
  void Erase(Entry* e) {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(e - slots_.data());
    for (size_t j = (i + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
      const size_t home = Hash(slots_[j].a, slots_[j].b) & mask;
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Entry{};
    --size_;
  }
  // Drops every entry still in limbo (their contact ended during a rebuild and did not resume).
  void PurgeLimbo() {
    scratch_.clear();
    for (const Entry& e : slots_)
      if (e.used && !e.limbo) scratch_.push_back(e);
    for (Entry& e : slots_) e = Entry{};
    size_ = 0;
    for (const Entry& e : scratch_) Insert(e.a, e.b) = e;
  }
  size_t Size() const { return size_; }

 private:
  static size_t Hash(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
  }
  void Grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    size_ = 0;
    for (const Entry& e : old)
      if (e.used) Insert(e.a, e.b) = e;
  }
  std::vector<Entry> slots_;
  std::vector<Entry> scratch_;
  size_t size_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter, b2QueryCallback {
  Impl(PhysicsWorld& o, World& w, const PhysicsSettings& s, const PhysicsLayers& l)
      : owner(o), world(w), settings(s), layers(l), b2(ToB2(s.gravity)) {
    for (int i = 0; i < PhysicsLayers::kCount; ++i) masks[i] = l.CollisionMask(i);
    b2.SetContactListener(this);
    b2.SetContactFilter(this);
    b2.SetAllowSleeping(s.allowSleep);
    b2.SetContinuousPhysics(s.continuous);
    b2BodyDef def;
    ground = b2.CreateBody(&def);
  }

  PhysicsWorld& owner;
  World& world;
  PhysicsSettings settings;
  PhysicsLayers layers;
  uint32_t masks[PhysicsLayers::kCount];
  b2World b2;
  b2Body* ground = nullptr;

  std::vector<Collider*> colliders;  // in the world
  std::vector<Rigidbody*> bodies;    // with a body
  std::vector<HingeJoint*> joints;   // tracked (with a joint or waiting for one)
  std::vector<Collider*> dirtyColliders;
  std::vector<Rigidbody*> dirtyBodies;
  std::vector<HingeJoint*> dirtyJoints;
  std::vector<Rigidbody*> forceQueue;
  uint64_t syncedEpoch = ~0ull;
  bool stepping = false;
  bool rebuilding = false;

  struct Report {
    Ref<Collider> a, b;
    bool trigger = false;
    Vec2 point, normal, relativeVelocity;  // normal and velocity: from a toward b, b minus a
  };
  std::vector<Report> reports, delivering;
  struct ParticleReport {
    Ref<GameObject> emitter;
    Ref<Collider> hit;
  };
  std::vector<ParticleReport> particles, particlesDelivering;
  PairTable pairs;
  int limbo = 0;
  int reportsLastStep = 0;

  // scratch
  std::vector<ShapePiece> pieces;
  struct Built {
    bool circle = false;
    b2CircleShape cs;
    b2PolygonShape ps;
  };
  std::vector<Built> built;
  std::vector<Ref<Component>> targets;
  std::vector<Collider*> scratchColliders;
  std::vector<b2Fixture*> found;

  // ---- Box2D callbacks (inside b2World::Step or fixture/body destruction; no component code) ----

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const Collider* a = ColliderOf(fa);
    const Collider* b = ColliderOf(fb);
    return (masks[a->layer_] >> b->layer_) & 1u;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = ColliderOf(fa);
    Collider* b = ColliderOf(fb);
    if (a == b) return;
    if (a->MayHaveSeveralPieces() || b->MayHaveSeveralPieces()) {
      uint64_t ia = a->InstanceId(), ib = b->InstanceId();
      if (ia > ib) std::swap(ia, ib);
      if (PairTable::Entry* e = pairs.Find(ia, ib)) {
        if (e->limbo) {
          e->limbo = false;
          --limbo;
        }
        ++e->count;
        return;  // already touching, or touching again right after a rebuild
      }
      pairs.Insert(ia, ib).count = 1;
    }
    Report& r = reports.emplace_back();
    r.a = a;
    r.b = b;
    r.trigger = fa->IsSensor() || fb->IsSensor();
    if (!r.trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      const int n = contact->GetManifold()->pointCount;
      b2Vec2 p = fa->GetBody()->GetWorldCenter();
      if (n > 0) {
        p = wm.points[0];
        for (int i = 1; i < n; ++i) p += wm.points[i];
        p *= 1.0f / static_cast<float>(n);
      }
      r.point = FromB2(p);
      r.normal = {wm.normal.x, wm.normal.y};
      const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
      const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
      r.relativeVelocity = FromB2(vb - va);
    }
  }

  void EndContact(b2Contact* contact) override {
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    if (a == b || !(a->MayHaveSeveralPieces() || b->MayHaveSeveralPieces())) return;
    uint64_t ia = a->InstanceId(), ib = b->InstanceId();
    if (ia > ib) std::swap(ia, ib);
    PairTable::Entry* e = pairs.Find(ia, ib);
    if (!e || --e->count > 0) return;
    if (rebuilding) {
      e->limbo = true;
      ++limbo;
    } else {
      pairs.Erase(e);
    }
  }

  bool ReportFixture(b2Fixture* f) override {
    found.push_back(f);
    return true;
  }

  template <class T>
  static void SwapRemove(std::vector<T*>& list, T* item) {
    if (item->slot_ < 0) return;
    T* last = list.back();
    list[item->slot_] = last;
    last->slot_ = item->slot_;
    list.pop_back();
    item->slot_ = -1;
  }

  // ---- tracking ----

  void Track(Collider* c) {
    c->physics_ = &owner;
    if (c->dirtySlot_ >= 0) return;
    c->dirtySlot_ = static_cast<int>(dirtyColliders.size());
    dirtyColliders.push_back(c);
  }
  void Track(Rigidbody* r) {
    r->physics_ = &owner;
    if (r->dirtySlot_ < 0) {
      r->dirtySlot_ = static_cast<int>(dirtyBodies.size());
      dirtyBodies.push_back(r);
    }
    if (r->pendingAcceleration_ != Vec2{} || r->pendingForce_ != Vec2{}) QueueForces(r);
  }
  void Track(HingeJoint* j) {
    if (!j->physics_) {
      j->physics_ = &owner;
      j->slot_ = static_cast<int>(joints.size());
      joints.push_back(j);
    }
    if (j->dirtySlot_ >= 0) return;
    j->dirtySlot_ = static_cast<int>(dirtyJoints.size());
    dirtyJoints.push_back(j);
  }
  void QueueForces(Rigidbody* r) {
    if (r->pendingSlot_ >= 0) return;
    r->pendingSlot_ = static_cast<int>(forceQueue.size());
    forceQueue.push_back(r);
  }
  void DropForces(Rigidbody* r) {
    if (r->pendingSlot_ >= 0) forceQueue[r->pendingSlot_] = nullptr;
    r->pendingSlot_ = -1;
    r->pendingAcceleration_ = {};
    r->pendingForce_ = {};
  }

  void Forget(Collider* c) {
    RemoveFromWorld(c);
    if (c->dirtySlot_ >= 0) dirtyColliders[c->dirtySlot_] = nullptr;
    c->dirtySlot_ = -1;
    c->physics_ = nullptr;
  }
  void Forget(Rigidbody* r) {
    if (r->body_) DestroyBody(r);
    if (r->dirtySlot_ >= 0) dirtyBodies[r->dirtySlot_] = nullptr;
    r->dirtySlot_ = -1;
    DropForces(r);
    r->physics_ = nullptr;
  }
  void Forget(HingeJoint* j) {
    DestroyJoint(j);
    if (j->dirtySlot_ >= 0) dirtyJoints[j->dirtySlot_] = nullptr;
    j->dirtySlot_ = -1;
    SwapRemove(joints, j);
    j->physics_ = nullptr;
  }

  // ---- bodies ----

  // The body gets the Rigidbody's mass, spread over its fixtures by area. Done by scaling the
  // densities rather than the mass data, so Box2D computes the inertia itself.
  void ApplyMass(Rigidbody* r) {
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

  void CreateBody(Rigidbody* r) {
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

  void DestroyBody(Rigidbody* r) {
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

  void ReconcileBody(Rigidbody* r) {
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

  void PushBodyPose(Rigidbody* r) {
    GameObject& o = r->Owner();
    r->body_->SetTransform(ToB2(o.Position().xy()), DegToRad(o.RotationZ()));
    if (r->body_->GetType() != b2_staticBody) r->body_->SetAwake(true);
    r->seenTransform_ = o.TransformVersion();
  }

  // ---- colliders ----

  // Forgets c's fixtures without touching Box2D (their body is going away).
  void Detach(Collider* c) {
    c->fixtures_.clear();
    c->body_ = nullptr;
    c->ownsBody_ = false;
    c->attached_ = nullptr;
    c->seenValid_ = false;
    c->builtShapeVersion_ = 0;
    SwapRemove(colliders, c);
  }

  void RemoveFromWorld(Collider* c) {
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

  static Rigidbody* FindAttachment(GameObject& o) {
    for (GameObject* g = &o; g; g = g->Parent())
      if (Rigidbody* r = g->GetComponent<Rigidbody>(); r && r->body_ && r->IsActiveAndEnabled()) return r;
    return nullptr;
  }

  void DestroyFixtures(Collider* c) {
    rebuilding = true;
    for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
    rebuilding = false;
    c->fixtures_.clear();
  }

  void Rebuild(Collider* c, const Affine& rel) {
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

  void ReconcileCollider(Collider* c) {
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

  void DestroyJoint(HingeJoint* j) {
    if (j->joint_) b2.DestroyJoint(j->joint_);
    j->joint_ = nullptr;
    j->bodyA_ = j->bodyB_ = nullptr;
  }

  void ReconcileJoint(HingeJoint* j) {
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

  void Sync() {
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

  void EnsureSynced() {
    if (GameObject::AnyTransformVersion() != syncedEpoch || !dirtyColliders.empty() || !dirtyBodies.empty() ||
        !dirtyJoints.empty())
      Sync();
  }

  // ---- the step ----

  void Step(float dt) {
    Sync();
    for (Rigidbody* r : forceQueue) {
      if (!r) continue;
      if (r->body_ && r->body_->GetType() == b2_dynamicBody) {
        const Vec2 a = r->pendingAcceleration_ + r->pendingForce_ / r->mass_;
        r->body_->SetLinearVelocity(r->body_->GetLinearVelocity() + ToB2(a * dt));
        r->body_->SetAwake(true);
      }
      r->pendingAcceleration_ = {};
      r->pendingForce_ = {};
      r->pendingSlot_ = -1;
    }
    forceQueue.clear();

    stepping = true;
    b2.Step(dt, settings.velocityIterations, settings.positionIterations);
    stepping = false;
    if (limbo > 0) {
      pairs.PurgeLimbo();
      limbo = 0;
    }
    WriteBack();
    reportsLastStep = static_cast<int>(reports.size());
    Deliver();
  }

  void WriteBack() {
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

  // ---- delivery ----

  static bool PendingDestroy(const Component& c) {
    if (c.IsDestroyRequested()) return true;
    for (const GameObject* g = c.OwnerPtr(); g; g = g->Parent())
      if (g->IsDestroyRequested()) return true;
    return false;
  }
  static bool Live(const Collider* c) { return c && c->IsActiveAndEnabled() && !PendingDestroy(*c); }

  // Calls `call` on every active and enabled component of self's object and of its body's object;
  // false once self or other (when given) stops being live.
  template <class F>
  bool Send(Collider* self, Collider* other, F&& call) {
    // A handler may destroy either collider outright: test them through handles, never raw pointers.
    Ref<Collider> selfRef(self), otherRef(other);
    Ref<GameObject> objects[2] = {Ref<GameObject>(self->OwnerPtr()), Ref<GameObject>()};
    if (Rigidbody* r = self->body_ ? self->attached_ : nullptr; r && r->OwnerPtr() != self->OwnerPtr())
      objects[1] = r->OwnerPtr();
    for (auto& ref : objects) {
      GameObject* g = ref.Get();
      if (!g) continue;
      const size_t base = targets.size();
      for (auto& comp : g->Components()) targets.emplace_back(comp.get());
      for (size_t i = base; i < targets.size(); ++i) {
        Component* comp = targets[i].Get();
        if (comp && comp->IsActiveAndEnabled()) call(comp);
        if (!Live(selfRef.Get()) || (other && !Live(otherRef.Get()))) {
          targets.resize(base);
          return false;
        }
      }
      targets.resize(base);
    }
    return true;
  }

  void Deliver() {
    delivering.swap(reports);
    for (Report& r : delivering) {
      Collider* a = r.a.Get();
      Collider* b = r.b.Get();
      if (!Live(a) || !Live(b)) continue;
      if (r.trigger) {
        if (!Send(a, b, [&](Component* comp) { comp->OnTriggerEnter(*b); })) continue;
        Send(b, a, [&](Component* comp) { comp->OnTriggerEnter(*a); });
        continue;
      }
      Collision ca;
      ca.collider = b;
      ca.gameObject = b->OwnerPtr();
      ca.rigidbody = b->AttachedRigidbody();
      ca.thisCollider = a;
      ca.point = r.point;
      ca.normal = r.normal;
      ca.relativeVelocity = r.relativeVelocity;
      if (!Send(a, b, [&](Component* comp) { comp->OnCollisionEnter(ca); })) continue;
      Collision cb;
      cb.collider = a;
      cb.gameObject = a->OwnerPtr();
      cb.rigidbody = a->AttachedRigidbody();
      cb.thisCollider = b;
      cb.point = r.point;
      cb.normal = -r.normal;
      cb.relativeVelocity = -r.relativeVelocity;
      Send(b, a, [&](Component* comp) { comp->OnCollisionEnter(cb); });
    }
    delivering.clear();

    particlesDelivering.swap(particles);
    for (ParticleReport& p : particlesDelivering) {
      GameObject* emitter = p.emitter.Get();
      Collider* hit = p.hit.Get();
      if (!emitter || emitter->IsDestroyRequested() || !Live(hit)) continue;
      Send(hit, nullptr, [&](Component* comp) {
        if (GameObject* e = p.emitter.Get()) comp->OnParticleCollision(*e);
      });
    }
    particlesDelivering.clear();
  }

  // ---- queries ----

  void Query(Vec2 lo, Vec2 hi) {
    found.clear();
    b2AABB box;
    box.lowerBound = ToB2(lo);
    box.upperBound = ToB2(hi);
    b2.QueryAABB(this, box);
  }

  void OverlapCircle(Vec2 center, float radius, uint32_t mask, std::vector<Collider*>& out) {
    out.clear();
    EnsureSynced();
    radius = std::max(0.0f, radius);
    Query(center - Vec2{radius, radius}, center + Vec2{radius, radius});
    b2CircleShape point;
    point.m_p = ToB2(center);
    point.m_radius = 0;
    b2DistanceProxy pa;
    pa.Set(&point, 0);
    for (b2Fixture* f : found) {
      Collider* c = ColliderOf(f);
      if (!((mask >> c->layer_) & 1u)) continue;
      b2DistanceInput in;
      in.proxyA = pa;
      in.proxyB.Set(f->GetShape(), 0);
      in.transformA.SetIdentity();
      in.transformB = f->GetBody()->GetTransform();
      in.useRadii = false;  // exact shapes: polygons' collision skin is not part of them
      b2SimplexCache cache;
      cache.count = 0;
      b2DistanceOutput o;
      b2Distance(&o, &cache, &in);
      const float shapeRadius = f->GetType() == b2Shape::e_circle ? f->GetShape()->m_radius : 0.0f;
      if (o.distance <= LengthToB2(radius) + shapeRadius + 1e-5f) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->InstanceId() < b->InstanceId(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

  void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, std::vector<RaycastHit>& out) {
    out.clear();
    EnsureSynced();
    const float len = direction.Length();
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return;
    const Vec3 d = direction / len;
    const Vec3 end = origin + d * maxDistance;
    Query({std::min(origin.x, end.x), std::min(origin.y, end.y)}, {std::max(origin.x, end.x), std::max(origin.y, end.y)});
    auto add = [&](Collider* c, Vec3 p, float t) {
      RaycastHit h;
      h.collider = c;
      h.point = p;
      h.distance = t;
      out.push_back(h);
    };
    if (std::fabs(d.z) > 1e-6f) {
      for (b2Fixture* f : found) {
        Collider* c = ColliderOf(f);
        if (!((mask >> c->layer_) & 1u)) continue;
        const float t = (c->depth_ - origin.z) / d.z;
        if (t < 0 || t > maxDistance) continue;
        const Vec2 p = origin.xy() + d.xy() * t;
        if (f->TestPoint(ToB2(p))) add(c, Vec3(p, c->depth_), t);
      }
    } else {
      b2RayCastInput in;
      in.p1 = ToB2(origin.xy());
      in.p2 = ToB2(end.xy());
      in.maxFraction = 1;
      for (b2Fixture* f : found) {
        Collider* c = ColliderOf(f);
        if (!((mask >> c->layer_) & 1u)) continue;
        if (f->TestPoint(in.p1)) {
          add(c, origin, 0);
          continue;
        }
        b2RayCastOutput o;
        if (f->RayCast(&o, in, 0)) add(c, origin + d * (o.fraction * maxDistance), o.fraction * maxDistance);
      }
    }
    // One hit per collider (its nearest), then nearest first, ties in creation order.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
      if (a.collider != b.collider) return a.collider->InstanceId() < b.collider->InstanceId();
      return a.distance < b.distance;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const RaycastHit& a, const RaycastHit& b) { return a.collider == b.collider; }),
              out.end());
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  }

  bool OverlapPoint(const Collider& c, Vec2 p) {
    EnsureSynced();
    for (b2Fixture* f : c.fixtures_)
      if (f->TestPoint(ToB2(p))) return true;
    return false;
  }

  void Shutdown() {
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
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world, const PhysicsSettings& settings, const PhysicsLayers& layers)
    : impl_(std::make_unique<Impl>(*this, world, settings, layers)) {
  for (Rigidbody* r : world.FindObjectsOfType<Rigidbody>())
    if (r->IsActiveAndEnabled()) Track(r);
  for (Collider* c : world.FindObjectsOfType<Collider>())
    if (c->IsActiveAndEnabled()) Track(c);
  for (HingeJoint* j : world.FindObjectsOfType<HingeJoint>())
    if (j->IsActiveAndEnabled()) Track(j);
}

PhysicsWorld::~PhysicsWorld() { impl_->Shutdown(); }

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
  impl_->settings.gravity = gravity;
  impl_->b2.SetGravity(ToB2(gravity));
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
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

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

PhysicsWorld::Stats PhysicsWorld::GetStats() const {
  Stats s;
  s.bodies = impl_->b2.GetBodyCount() - 1;
  s.rigidbodies = static_cast<int>(impl_->bodies.size());
  s.colliders = static_cast<int>(impl_->colliders.size());
  for (Collider* c : impl_->colliders) s.fixtures += static_cast<int>(c->fixtures_.size());
  s.contacts = impl_->b2.GetContactCount();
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

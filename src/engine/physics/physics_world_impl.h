#pragma once
// Internal to the physics world's source files (never include it from a public header): the state
// PhysicsWorld keeps beside Box2D's world and the helpers its parts share.
//
//   physics_world.cpp     the public face, tracking of components, the step, shutdown
//   physics_sync.cpp      bringing Box2D up to date with the scene and writing bodies back
//   physics_contacts.cpp  contact filtering, buffering inside Box2D's callbacks, delivery
//   physics_queries.cpp   ray casts and overlaps

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/box2d_units.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace sluice {

class Component;
class GameObject;
class HingeJoint;
class Rigidbody;

namespace physics_detail {

inline Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Object-to-body affine: x' = a x + c y + tx, y' = b x + d y + ty (world units).
struct Affine {
  float m[6] = {1, 0, 0, 1, 0, 0};
  Vec2 Apply(Vec2 p) const { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }
  float MaxAxisScale() const {
    return std::max(std::sqrt(m[0] * m[0] + m[1] * m[1]), std::sqrt(m[2] * m[2] + m[3] * m[3]));
  }
};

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

  Entry* Find(uint64_t a, uint64_t b);
  Entry& Insert(uint64_t a, uint64_t b);
  void Erase(Entry* e);
  // Drops every entry still in limbo (their contact ended during a rebuild and did not resume).
  void PurgeLimbo();
  size_t Size() const { return size_; }

 private:
  static size_t Hash(uint64_t a, uint64_t b);
  void Grow();
  std::vector<Entry> slots_;
  std::vector<Entry> scratch_;
  size_t size_ = 0;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter, b2QueryCallback {
  using Affine = physics_detail::Affine;

  Impl(PhysicsWorld& o, World& w, const PhysicsSettings& s, const PhysicsLayers& l);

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
  physics_detail::PairTable pairs;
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
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  bool ReportFixture(b2Fixture* f) override;

  template <class T>
  static void SwapRemove(std::vector<T*>& list, T* item) {
    if (item->slot_ < 0) return;
    T* last = list.back();
    list[item->slot_] = last;
    last->slot_ = item->slot_;
    list.pop_back();
    item->slot_ = -1;
  }

  // ---- tracking (physics_world.cpp) ----
  void Track(Collider* c);
  void Track(Rigidbody* r);
  void Track(HingeJoint* j);
  void QueueForces(Rigidbody* r);
  void DropForces(Rigidbody* r);
  void Forget(Collider* c);
  void Forget(Rigidbody* r);
  void Forget(HingeJoint* j);

  // ---- bodies, colliders, joints (physics_sync.cpp) ----
  void ApplyMass(Rigidbody* r);
  void CreateBody(Rigidbody* r);
  void DestroyBody(Rigidbody* r);
  void ReconcileBody(Rigidbody* r);
  void PushBodyPose(Rigidbody* r);
  void Detach(Collider* c);
  void RemoveFromWorld(Collider* c);
  // The enabled Rigidbody with a body on `o` or its nearest ancestor that has one. Colliders of one
  // object are usually reconciled one after another, so the last answer is kept for the rest of the
  // pass (ForgetAttachment starts a pass): an object with many colliders costs one component scan,
  // not one per collider.
  Rigidbody* FindAttachment(GameObject& o);
  void ForgetAttachment() { attachMemoObject = nullptr; }
  GameObject* attachMemoObject = nullptr;
  Rigidbody* attachMemo = nullptr;
  void DestroyFixtures(Collider* c);
  void Rebuild(Collider* c, const Affine& rel);
  void ReconcileCollider(Collider* c);
  void DestroyJoint(HingeJoint* j);
  void ReconcileJoint(HingeJoint* j);
  void Sync();
  void EnsureSynced();
  void WriteBack();

  // ---- the step and shutdown (physics_world.cpp) ----
  void Step(float dt);
  void Shutdown();

  // ---- delivery (physics_contacts.cpp) ----
  template <class F>
  bool Send(Collider* self, Collider* other, F&& call);
  void Deliver();

  // ---- queries (physics_queries.cpp) ----
  void Query(Vec2 lo, Vec2 hi);
  void OverlapCircle(Vec2 center, float radius, uint32_t mask, std::vector<Collider*>& out);
  void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, std::vector<RaycastHit>& out);
  bool OverlapPoint(const Collider& c, Vec2 p);
};

}  // namespace sluice

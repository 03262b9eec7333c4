// PhysicsWorld's contacts: the layer filter, contacts buffered inside Box2D's callbacks (one per
// collider pair, however many pieces touch) and their delivery to components after the step.

#include <utility>

#include "engine/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace sluice {

using namespace b2u;
using physics_detail::ColliderOf;

namespace physics_detail {

// ---- PairTable ----

PairTable::Entry* PairTable::Find(uint64_t a, uint64_t b) {
  // Covers the table before its first Insert, when there are no slots and `size() - 1` would wrap
  // around.
  if (size_ == 0) return nullptr;
  // The slot count starts at 64 and doubles, so it stays a power of two and the mask acts as a
  // modulo.
  const size_t mask = slots_.size() - 1;
  for (size_t i = Hash(a, b) & mask;; i = (i + 1) & mask) {
    Entry& e = slots_[i];
    // A free slot ends the search. This relies on Erase leaving no gap inside a run, and on Insert
    // keeping at least half the slots free so that the loop ends.
    if (!e.used) return nullptr;
    if (e.a == a && e.b == b) return &e;
  }
}

// Does not look for an existing entry, so callers must try Find first or the pair is stored twice.
// The returned reference lasts until the next Insert that grows the table, or an Erase that moves
// entries.
PairTable::Entry& PairTable::Insert(uint64_t a, uint64_t b) {
  // Keeps the table at most half full: with 64 slots, the 33rd entry gives 66 > 64 and grows it to
  // 128.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t i = Hash(a, b) & mask;
  while (slots_[i].used) i = (i + 1) & mask;
  slots_[i] = Entry{a, b, 0, false, true};
  ++size_;
  return slots_[i];
}

// Closes the gap by moving later entries of the run back, so no tombstones are needed. Entry
// pointers held across this call may then point at another pair.
void PairTable::Erase(Entry* e) {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(e - slots_.data());
  for (size_t j = (i + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
    const size_t home = Hash(slots_[j].a, slots_[j].b) & mask;
    // An entry may stay if its home slot lies cyclically after the gap and up to its own position.
    // With the gap at 5 and an entry at 6, home 6 stays but home 5 moves, since a search from 5
    // would stop at the gap. The second form covers a run that wraps past the end.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Entry{};
  --size_;
}

// Rebuilds the table from the survivors, because freeing slots in place would cut the probe runs
// of other entries. Capacity is kept.
void PairTable::PurgeLimbo() {
  scratch_.clear();
  for (const Entry& e : slots_)
    if (e.used && !e.limbo) scratch_.push_back(e);
  for (Entry& e : slots_) e = Entry{};
  size_ = 0;
  // Insert only finds the slot and counts it; the assignment then restores the touch count.
  for (const Entry& e : scratch_) Insert(e.a, e.b) = e;
}

// Depends on the order of `a` and `b`, so callers pass the smaller id first.
size_t PairTable::Hash(uint64_t a, uint64_t b) {
  uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
  h ^= h >> 31;
  return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
}

void PairTable::Grow() {
  std::vector<Entry> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
  // Each Insert below counts its entry again, so the size has to restart from zero.
  size_ = 0;
  for (const Entry& e : old)
    if (e.used) Insert(e.a, e.b) = e;
}

}  // namespace physics_detail

namespace {

// A request on the owner or any ancestor counts, not just one on the component itself.
bool PendingDestroy(const Component& c) {
  if (c.IsDestroyRequested()) return true;
  for (const GameObject* g = c.OwnerPtr(); g; g = g->Parent())
    if (g->IsDestroyRequested()) return true;
  return false;
}

bool Live(const Collider* c) { return c && c->IsActiveAndEnabled() && !PendingDestroy(*c); }

}  // namespace

// ---- Box2D callbacks (inside b2World::Step or fixture/body destruction; no component code) ----

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const Collider* a = ColliderOf(fa);
  const Collider* b = ColliderOf(fb);
  // One row is enough because SetCollides writes both.
  return (masks[a->layer_] >> b->layer_) & 1u;
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (a == b) return;
  // A collider made of several pieces can have several contacts with the same partner. The table
  // counts them, and only the first one goes on to make a report: three touching pieces give count
  // 3 and one report. Pairs of single-piece colliders skip the table.
  if (a->MayHaveSeveralPieces() || b->MayHaveSeveralPieces()) {
    uint64_t ia = a->InstanceId(), ib = b->InstanceId();
    // Swaps the ids only, giving one key whichever fixture is A; `a` and `b` keep matching `fa`
    // and `fb`.
    if (ia > ib) std::swap(ia, ib);
    if (physics_detail::PairTable::Entry* e = pairs.Find(ia, ib)) {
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

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
  Collider* a = ColliderOf(contact->GetFixtureA());
  Collider* b = ColliderOf(contact->GetFixtureB());
  // Must mirror the test in BeginContact, or counts would rise without falling again.
  if (a == b || !(a->MayHaveSeveralPieces() || b->MayHaveSeveralPieces())) return;
  uint64_t ia = a->InstanceId(), ib = b->InstanceId();
  if (ia > ib) std::swap(ia, ib);
  physics_detail::PairTable::Entry* e = pairs.Find(ia, ib);
  if (!e || --e->count > 0) return;
  // During a rebuild the entry is kept with count 0. If the pieces touch again, BeginContact
  // revives it without a second enter report.
  if (rebuilding) {
    e->limbo = true;
    ++limbo;
  } else {
    pairs.Erase(e);
  }
}

// ---- delivery ----

// Calls `call` on every active and enabled component of self's object and of its body's object;
// false once self or other (when given) stops being live.
template <class F>
bool PhysicsWorld::Impl::Send(Collider* self, Collider* other, F&& call) {
  // A handler may destroy either collider outright: test them through handles, never raw pointers.
  Ref<Collider> selfRef(self), otherRef(other);
  // The second entry stays empty when the body sits on the collider's own object, so those
  // components are not called twice.
  Ref<GameObject> objects[2] = {Ref<GameObject>(self->OwnerPtr()), Ref<GameObject>()};
  if (Rigidbody* r = self->body_ ? self->attached_ : nullptr; r && r->OwnerPtr() != self->OwnerPtr())
    objects[1] = r->OwnerPtr();
  for (auto& ref : objects) {
    GameObject* g = ref.Get();
    if (!g) continue;
    const size_t base = targets.size();
    // Handlers may add or remove components, so the loop walks handles copied beforehand. `base`
    // marks where this call's share of `targets` begins, and each exit trims back to it.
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

void PhysicsWorld::Impl::Deliver() {
  // Contacts reported while handlers run go into the other list and wait for the next Deliver, so
  // this loop's list does not change under it.
  delivering.swap(reports);
  for (Report& r : delivering) {
    Collider* a = r.a.Get();
    Collider* b = r.b.Get();
    // Tested per report, since a handler for an earlier one may have destroyed or disabled either
    // collider.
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
    // The report is stored from A's view, with velocity as B minus A, so B's copy flips both
    // vectors.
    cb.normal = -r.normal;
    cb.relativeVelocity = -r.relativeVelocity;
    Send(b, a, [&](Component* comp) { comp->OnCollisionEnter(cb); });
  }
  delivering.clear();

  // Swapped only after the contact loop, so entries that contact handlers add to `particles` still
  // go out in this call.
  particlesDelivering.swap(particles);
  for (ParticleReport& p : particlesDelivering) {
    GameObject* emitter = p.emitter.Get();
    Collider* hit = p.hit.Get();
    if (!emitter || emitter->IsDestroyRequested() || !Live(hit)) continue;
    // There is no second collider for Send to watch, so the lambda checks the emitter again before
    // each component.
    Send(hit, nullptr, [&](Component* comp) {
      if (GameObject* e = p.emitter.Get()) comp->OnParticleCollision(*e);
    });
  }
  particlesDelivering.clear();
}

}  // namespace sluice

// PhysicsWorld's queries: ray casts and overlaps, on the scene as it is now (they sync first).

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_guard.h"
#include "engine/physics/physics_world_impl.h"

namespace sluice {

using namespace b2u;
using physics_detail::ColliderOf;

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool PhysicsWorld::Impl::ReportFixture(b2Fixture* f) {
  found.push_back(f);
  // True tells Box2D to go on with the search; false would end it at the first fixture.
  return true;
}

// ---- queries ----

void PhysicsWorld::Impl::Query(Vec2 lo, Vec2 hi) {
  // Fills `found` with candidates only: Box2D compares enlarged bounding boxes, so callers still
  // have to test the shapes. The list is shared, and the next Query overwrites it.
  found.clear();
  b2AABB box;
  box.lowerBound = ToB2(lo);
  box.upperBound = ToB2(hi);
  b2.QueryAABB(this, box);
}

void PhysicsWorld::Impl::OverlapCircle(Vec2 center, float radius, uint32_t mask, std::vector<Collider*>& out) {
  out.clear();
  EnsureSynced();
  // A point that is not finite lies inside nothing; NaN radius counts as 0.
  if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
  // The argument order matters: with 0 first, std::max returns 0 for a NaN radius.
  radius = std::min(std::max(0.0f, radius), physics_guard::kMaxQueryReach);
  Query(center - Vec2{radius, radius}, center + Vec2{radius, radius});
  // The circle is reduced to its centre point, and the radius comes back in the comparison below.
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
    // With useRadii off, a circle shape is measured from its centre, so its radius is added here.
    // In Box2D units, a query of radius 2 reaches a circle of radius 1 when the centres are up to
    // 3 apart.
    const float shapeRadius = f->GetType() == b2Shape::e_circle ? f->GetShape()->m_radius : 0.0f;
    if (o.distance <= LengthToB2(radius) + shapeRadius + 1e-5f) out.push_back(c);
  }
  // Sorting by id gives creation order and also puts a collider's pieces side by side, which
  // std::unique needs.
  std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->InstanceId() < b->InstanceId(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::Impl::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, std::vector<RaycastHit>& out) {
  out.clear();
  EnsureSynced();
  if (!Finite(origin) || !Finite(direction)) return;
  const float len = direction.Length();
  // The negated comparisons also reject NaN. A distance of zero is allowed.
  if (!(len > 1e-12f) || !(maxDistance >= 0)) return;
  // Must come before `end` is computed: an infinite length times a zero direction axis would give
  // NaN.
  maxDistance = std::min(maxDistance, physics_guard::kMaxQueryReach);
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
      // `d` has unit length, so `t` is the distance itself. From z = 0 with d = (0.6, 0, 0.8),
      // depth 4 gives t = 5, and the crossing lies 3 to the right of the origin.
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
      // Box2D's ray cast reports no hit for a ray that starts inside a circle or polygon, so that
      // case is caught first and counts as distance 0.
      if (f->TestPoint(in.p1)) {
        add(c, origin, 0);
        continue;
      }
      b2RayCastOutput o;
      // The fraction is relative to the whole segment: 0.25 of a 20 unit ray is a hit at 5.
      if (f->RayCast(&o, in, 0)) add(c, origin + d * (o.fraction * maxDistance), o.fraction * maxDistance);
    }
  }
  // One hit per collider (its nearest), then nearest first, ties in creation order.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    // Grouping by collider with the nearest hit first lets std::unique keep exactly that one.
    if (a.collider != b.collider) return a.collider->InstanceId() < b.collider->InstanceId();
    return a.distance < b.distance;
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const RaycastHit& a, const RaycastHit& b) { return a.collider == b.collider; }),
            out.end());
  // Has to be stable: the list is in id order at this point, and equal distances keep it.
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

bool PhysicsWorld::Impl::OverlapPoint(const Collider& c, Vec2 p) {
  EnsureSynced();
  // Tests the collider's own pieces, with no search of the world; one without fixtures gives
  // false. The sync comes first because it may change them.
  for (b2Fixture* f : c.fixtures_)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

}  // namespace sluice

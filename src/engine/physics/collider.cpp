/*
 * Holds what a collider is and turns it into convex pieces; the fixtures themselves are left to
 * PhysicsWorld. A setter that really changes a value goes through ShapeChanged, which raises the
 * shape version and queues the collider with PhysicsWorld::Track. The BuildPieces overrides check
 * their values with ShapeValueFits and append pieces with the offset already added but the
 * object's transform not. They clear nothing in the output vector, so pieces add up across calls.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics/physics_guard.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_split.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {

// ---- Collider ----

Collider::~Collider() {
  if (physics_) physics_->Forget(this);
}

// A tracked collider is reported even while inactive, so the world can take it out. An untracked
// one is handed over only when it has an owner and is active and enabled; otherwise the change
// waits in the fields until OnEnable calls this again.
void Collider::MarkDirty() {
  if (physics_) {
    physics_->Track(this);
    return;
  }
  if (!OwnerPtr() || !IsActiveAndEnabled()) return;
  if (auto* pw = GetWorld().GetSystem<PhysicsWorld>()) pw->Track(this);
}

void Collider::OnEnable() { MarkDirty(); }

void Collider::OnDisable() {
  // Records the disabling itself: if the collider is enabled again before the next sync, its
  // enabled state alone would look unchanged.
  restart_ = true;
  if (physics_) physics_->Track(this);
}

void Collider::OnDestroy() {
  if (physics_) physics_->Forget(this);
}

void Collider::ShapeChanged() {
  ++shapeVersion_;
  MarkDirty();
}

float Collider::CheckedFriction(float v) const {
  return physics_guard::Clamp({OwnerPtr(), TypeName(), "friction"}, v, 0, physics_guard::kMaxFriction, 0.6f);
}

float Collider::CheckedBounciness(float v) const {
  return physics_guard::Clamp({OwnerPtr(), TypeName(), "bounciness"}, v, 0, physics_guard::kMaxBounciness, 0);
}

void Collider::CheckFields() {
  friction_ = CheckedFriction(friction_);
  bounciness_ = CheckedBounciness(bounciness_);
}

bool Collider::ShapeValueFits(std::string_view field, float v) const {
  const bool fits = physics_guard::Within({OwnerPtr(), TypeName(), field}, v, physics_guard::kMaxShapeReach);
  // Sticky: a value that fits never clears an earlier refusal, so one bad field among several
  // still marks the build.
  refusedShape_ = refusedShape_ || !fits;
  return fits;
}

bool Collider::ShapeValueFits(std::string_view field, Vec2 v) const {
  const bool fits = physics_guard::Within({OwnerPtr(), TypeName(), field}, v, physics_guard::kMaxShapeReach);
  refusedShape_ = refusedShape_ || !fits;
  return fits;
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetOffset(Vec2 offset) {
  if (offset_ == offset) return;
  offset_ = offset;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  // Clamped before the comparison, so asking again for more than the maximum leaves a friction
  // already at the maximum alone and causes no rebuild.
  friction = CheckedFriction(friction);
  if (friction_ == friction) return;
  friction_ = friction;
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  bounciness = CheckedBounciness(bounciness);
  if (bounciness_ == bounciness) return;
  bounciness_ = bounciness;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const { return body_ ? attached_ : nullptr; }

bool Collider::OverlapPoint(Vec2 point) const {
  PhysicsWorld* pw = physics_ ? physics_ : (OwnerPtr() ? GetWorld().GetSystem<PhysicsWorld>() : nullptr);
  return pw && pw->OverlapPoint(*this, point);
}

// ---- CircleCollider ----

void CircleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CircleCollider::BuildPieces(std::vector<ShapePiece>& out) const {
  if (!ShapeValueFits("radius", radius_) || !ShapeValueFits("offset", Offset()) || !(radius_ > 0)) return;
  ShapePiece p;
  p.kind = ShapePiece::Kind::Circle;
  p.radius = radius_;
  p.points[0] = Offset();
  out.push_back(p);
}

void CircleCollider::Fields(FieldTable<CircleCollider>& t) {
  Collider::Fields(t);
  t.Field("radius", &CircleCollider::radius_).RangeAbove(0, kMaxShapeSize);
}

// ---- BoxCollider ----

void BoxCollider::SetSize(Vec2 size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

void BoxCollider::BuildPieces(std::vector<ShapePiece>& out) const {
  if (!ShapeValueFits("size", size_) || !ShapeValueFits("offset", Offset())) return;
  // The absolute value lets a negative size give the same box: (-2, 1) has half extents 1 and 0.5,
  // so corners run from (-1, -0.5) to (1, 0.5) around the offset.
  const float hx = std::fabs(size_.x) * 0.5f, hy = std::fabs(size_.y) * 0.5f;
  if (!(hx > 0) || !(hy > 0)) return;
  ShapePiece p;
  p.kind = ShapePiece::Kind::Polygon;
  p.count = 4;
  const Vec2 o = Offset();
  p.points[0] = o + Vec2{-hx, -hy};
  p.points[1] = o + Vec2{hx, -hy};
  p.points[2] = o + Vec2{hx, hy};
  p.points[3] = o + Vec2{-hx, hy};
  out.push_back(p);
}

void BoxCollider::Fields(FieldTable<BoxCollider>& t) {
  Collider::Fields(t);
  t.Field("size", &BoxCollider::size_).RangeAbove(0, kMaxShapeSize);
}

// ---- CapsuleCollider ----

void CapsuleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  if (direction_ == direction) return;
  direction_ = direction;
  ShapeChanged();
}

void CapsuleCollider::BuildPieces(std::vector<ShapePiece>& out) const {
  if (!ShapeValueFits("radius", radius_) || !ShapeValueFits("height", height_) || !ShapeValueFits("offset", Offset()) ||
      !(radius_ > 0))
    return;
  // Distance from the capsule's centre to each cap's centre. Radius 0.5 and height 2 give 0.5, so
  // the caps reach 1 either way; height 0.8 would give -0.1 and is held at 0.
  const float half = std::max(0.0f, height_ * 0.5f - radius_);
  const Vec2 axis = direction_ == CapsuleDirection::Vertical ? Vec2{0, 1} : Vec2{1, 0};
  const Vec2 across{axis.y, axis.x};
  const Vec2 o = Offset();
  ShapePiece cap;
  cap.kind = ShapePiece::Kind::Circle;
  cap.radius = radius_;
  // A middle section this short compared with the radius would be a sliver polygon, so one circle
  // stands for the whole capsule.
  if (half <= radius_ * 1e-3f) {
    cap.points[0] = o;
    out.push_back(cap);
    return;
  }
  cap.points[0] = o + axis * half;
  out.push_back(cap);
  cap.points[0] = o - axis * half;
  out.push_back(cap);
  ShapePiece body;
  body.kind = ShapePiece::Kind::Polygon;
  body.count = 4;
  // These corners run counterclockwise for a vertical capsule and clockwise for a horizontal one,
  // which ShapePiece allows.
  body.points[0] = o - axis * half - across * radius_;
  body.points[1] = o - axis * half + across * radius_;
  body.points[2] = o + axis * half + across * radius_;
  body.points[3] = o + axis * half - across * radius_;
  out.push_back(body);
}

void CapsuleCollider::Fields(FieldTable<CapsuleCollider>& t) {
  Collider::Fields(t);
  t.Field("radius", &CapsuleCollider::radius_).RangeAbove(0, kMaxShapeSize)
      .Field("height", &CapsuleCollider::height_).RangeAbove(0, kMaxShapeSize)
      .Field("direction", &CapsuleCollider::direction_);
}

// ---- PolygonCollider ----

void PolygonCollider::SetPath(std::span<const Vec2> points) {
  if (points.size() == points_.size() && std::equal(points.begin(), points.end(), points_.begin())) return;
  points_.assign(points.begin(), points.end());
  // Counted apart from the shape version, so a new offset or friction rebuilds fixtures without
  // splitting the path again.
  ++pathVersion_;
  ShapeChanged();
}

void PolygonCollider::BuildPieces(std::vector<ShapePiece>& out) const {
  if (!ShapeValueFits("offset", Offset())) return;
  for (Vec2 p : points_)
    if (!ShapeValueFits("points", p)) return;
  if (piecesVersion_ != pathVersion_) {
    pieces_.clear();
    SplitPolygon(points_, pieces_);
    piecesVersion_ = pathVersion_;
  }
  const Vec2 o = Offset();
  // Copies each piece, because the cache holds the path without offset; shifting it in place would
  // add the offset again at every build.
  for (ShapePiece p : pieces_) {
    for (int i = 0; i < p.count; ++i) p.points[i] += o;
    out.push_back(p);
  }
}

void PolygonCollider::Fields(FieldTable<PolygonCollider>& t) {
  Collider::Fields(t);
  t.Field("points", &PolygonCollider::points_).Range(-kWorldExtent, kWorldExtent);
}

SLUICE_REGISTER_COMPONENT(CircleCollider);
SLUICE_REGISTER_COMPONENT(BoxCollider);
SLUICE_REGISTER_COMPONENT(CapsuleCollider);
SLUICE_REGISTER_COMPONENT(PolygonCollider);

}  // namespace sluice

#pragma once
// Colliders: 2D shapes in the x-y plane on a scene object, placed by the object's world transform
// (position, rotation about z, scale). The game plays in that plane; z is depth and only matters to
// ray casts along the view axis (Physics::RaycastAll), which see a collider as a flat shape at its
// object's world z.
//
// A collider on an object with an active Rigidbody, or under one, is part of that body (the nearest
// one above it); any other collider is static and follows its object when code moves it. Colliders
// keep their definition (these fields) until a PhysicsWorld exists in their world; they take part in
// physics only while active and enabled. Changes made between physics steps take effect at the next
// step or query, whichever comes first.
//
// A trigger (IsTrigger) is a sensor: it reports OnTriggerEnter instead of colliding. Queries find
// triggers too.
//
// Scale: circles take the larger of the object's two axis scales; boxes, capsules' bodies and
// polygons are transformed exactly (a non-uniform parent scale may shear them).
//
// Limits (engine/physics/physics_guard.h): a shape whose sizes, offset or points are not finite or
// reach beyond kMaxShapeReach, in the object's space or once transformed (a giant scale), is left out
// with one error line naming the object and field; friction and bounciness are clamped likewise.

#include <span>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

class b2Body;
class b2Fixture;

namespace sluice {

class PhysicsWorld;
class Rigidbody;

// One convex piece of a collider, in the collider object's local space (before its transform).
struct ShapePiece {
  static constexpr int kMaxPoints = 8;
  enum class Kind : uint8_t { Circle, Polygon };
  Kind kind = Kind::Circle;
  int count = 0;      // Polygon: vertices, 3..kMaxPoints, convex, any winding
  float radius = 0;   // Circle
  Vec2 points[kMaxPoints];  // Circle: points[0] is the centre
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Shift of the shape in the object's local space (world units before the object's scale).
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  // Surface friction (0 = ice) and bounciness (0 = none, 1 = elastic); a contact takes the geometric
  // mean of the two frictions and the larger bounciness.
  float Friction() const { return friction_; }
  void SetFriction(float friction);
  float Bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The Rigidbody whose body carries this collider, or nullptr when it is static or not in the
  // physics world. As of the last physics step or query.
  Rigidbody* AttachedRigidbody() const;
  // True while the collider has shapes in a physics world (as of the last step or query).
  bool IsInWorld() const { return !fixtures_.empty(); }
  // True when the world point lies inside the collider (brings the physics world up to date first).
  bool OverlapPoint(Vec2 point) const;

  // The shape's convex pieces in the object's local space (empty for a degenerate shape).
  virtual void BuildPieces(std::vector<ShapePiece>& out) const = 0;
  // Whether the shape may have more than one piece (the physics world then counts contacts per
  // collider pair, so touching with two pieces still begins one contact).
  virtual bool MayHaveSeveralPieces() const { return false; }

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  template <class S>
  static void Fields(FieldTable<S>& t) {
    constexpr double kMaxContactCoefficient = 1e3;  // friction, bounciness
    t.Field("isTrigger", &Collider::isTrigger_)
        .Field("offset", &Collider::offset_).Range(-kWorldExtent, kWorldExtent)
        .Field("friction", &Collider::friction_).Range(0, kMaxContactCoefficient)
        .Field("bounciness", &Collider::bounciness_).Range(0, kMaxContactCoefficient);
  }

 protected:
  // Call after a shape parameter changes: the fixtures are rebuilt at the next sync.
  void ShapeChanged();
  // For BuildPieces: false, with an error line naming the field (once per object and field), when a
  // length or point of the shape in the object's local space is not finite or lies beyond
  // physics_guard::kMaxShapeReach; the shape is then left out.
  bool ShapeValueFits(std::string_view field, float v) const;
  bool ShapeValueFits(std::string_view field, Vec2 v) const;

 private:
  friend class PhysicsWorld;
  void MarkDirty();
  // Holds friction and bounciness to the ranges Box2D accepts (a document stores them directly).
  void CheckFields();
  float CheckedFriction(float v) const;
  float CheckedBounciness(float v) const;

  bool isTrigger_ = false;
  Vec2 offset_;
  float friction_ = 0.6f;
  float bounciness_ = 0;

  // ---- physics world state (owned by PhysicsWorld) ----
  PhysicsWorld* physics_ = nullptr;  // set while the world tracks this collider
  int slot_ = -1;                    // index among the colliders in the world
  int dirtySlot_ = -1;               // index in the world's dirty list
  bool restart_ = false;             // disabled since the last sync: rebuild from nothing
  Rigidbody* attached_ = nullptr;
  b2Body* body_ = nullptr;           // the body carrying the fixtures
  bool ownsBody_ = false;            // body_ is this collider's own static body
  std::vector<b2Fixture*> fixtures_;
  uint32_t seenTransform_ = 0;
  bool seenValid_ = false;
  uint32_t shapeVersion_ = 1;
  uint32_t builtShapeVersion_ = 0;
  float built_[6] = {};              // object-to-body affine the fixtures were built with
  Vec2 bodyPose_;                    // own static body: pose it was placed at
  float bodyAngle_ = 0;
  int layer_ = 0;                    // layer the fixtures were filtered with
  float depth_ = 0;                  // world z of the object
  bool warnedEmpty_ = false;
  mutable bool refusedShape_ = false;  // the last BuildPieces left a value out (and said so)
};

// A circle of `radius` (world units before scale) around the offset.
class CircleCollider final : public Collider {
  SLUICE_COMPONENT(CircleCollider)
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  void BuildPieces(std::vector<ShapePiece>& out) const override;
  static void Fields(FieldTable<CircleCollider>& t);

 private:
  float radius_ = 0.5f;
};

// An axis-aligned box (in the object's local space) of `size` centred on the offset.
class BoxCollider final : public Collider {
  SLUICE_COMPONENT(BoxCollider)
 public:
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size);
  void BuildPieces(std::vector<ShapePiece>& out) const override;
  static void Fields(FieldTable<BoxCollider>& t);

 private:
  Vec2 size_{1, 1};
};

enum class CapsuleDirection { Vertical, Horizontal };
SLUICE_ENUM(CapsuleDirection, {"Vertical", CapsuleDirection::Vertical}, {"Horizontal", CapsuleDirection::Horizontal});

// A capsule: `height` end to end along its direction (caps included), `radius` across, centred on
// the offset. A height below twice the radius gives a circle.
class CapsuleCollider final : public Collider {
  SLUICE_COMPONENT(CapsuleCollider)
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  CapsuleDirection Direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction);
  void BuildPieces(std::vector<ShapePiece>& out) const override;
  bool MayHaveSeveralPieces() const override { return true; }
  static void Fields(FieldTable<CapsuleCollider>& t);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

// A solid polygon: one closed path of points (local space, shifted by the offset, either winding).
// A concave path is split into convex pieces; a self-crossing one gives whatever pieces the split
// finds (never a crash). Fewer than three distinct points give no shape.
class PolygonCollider final : public Collider {
  SLUICE_COMPONENT(PolygonCollider)
 public:
  const std::vector<Vec2>& Points() const { return points_; }
  // Replaces the path (cheap to call every frame: storage is reused).
  void SetPath(std::span<const Vec2> points);
  void BuildPieces(std::vector<ShapePiece>& out) const override;
  bool MayHaveSeveralPieces() const override { return true; }
  static void Fields(FieldTable<PolygonCollider>& t);

 private:
  std::vector<Vec2> points_;
  // Split cache: the path is split again only when it changes.
  mutable std::vector<ShapePiece> pieces_;
  mutable uint32_t piecesVersion_ = 0;
  uint32_t pathVersion_ = 1;
};

}  // namespace sluice

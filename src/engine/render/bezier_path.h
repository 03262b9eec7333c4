#pragma once
// BezierPath: a cubic Bezier curve of four directly settable points in its object's local space:
// point 0 is the first anchor, points 1 and 2 are the control points, point 3 is the second anchor.
// B(t) = (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3 for t in [0, 1].
//
// Setting a point marks the path as changed (Version() increases); a TubeMesh on the same object
// sweeps its mesh along the path when asked to rebuild.

#include <array>
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

class BezierPath : public Component {
  SLUICE_COMPONENT(BezierPath)
 public:
  // Local-space points (authored as point0..point3). Set them through SetPoint so the change is noticed.
  Vec3 point0{0, 0, 0}, point1{1, 0, 0}, point2{2, 0, 0}, point3{3, 0, 0};
  // Two-dimensional mode: every point is kept in the local x-y plane (z forced to 0).
  bool flat = true;

  // i in 0..3; out-of-range indices are ignored.
  void SetPoint(int i, Vec3 local);
  Vec3 Point(int i) const { return Points()[static_cast<size_t>(i & 3)]; }
  std::array<Vec3, 4> Points() const { return {point0, point1, point2, point3}; }
  // Sets point i from a world position (converted into this object's local space).
  void SetPointWorld(int i, Vec3 world);
  void SetFlat(bool flat);

  // Position and first derivative on the curve at t (clamped to [0, 1]), in local space.
  Vec3 Evaluate(float t) const { return Evaluate(Points(), t); }
  Vec3 Derivative(float t) const { return Derivative(Points(), t); }
  // The same in world space.
  Vec3 EvaluateWorld(float t) const;
  // The four points in world space.
  std::array<Vec3, 4> WorldPoints() const;

  // Increases on every SetPoint / SetFlat.
  uint32_t Version() const { return version_; }

  static Vec3 Evaluate(const std::array<Vec3, 4>& p, float t);
  static Vec3 Derivative(const std::array<Vec3, 4>& p, float t);

  static void Fields(FieldTable<BezierPath>& t);

 private:
  uint32_t version_ = 0;
};

}  // namespace sluice

/*
 * Edits and samples a cubic curve held as four local-space points. Both setters raise the version
 * counter, which lets a reader notice a change. Sampling in world space evaluates locally and then
 * transforms the result.
 */
#include "engine/render/bezier_path.h"

#include "engine/game_object.h"

namespace sluice {

void BezierPath::SetPoint(int i, Vec3 local) {
  if (i < 0 || i > 3) return;
  if (flat) local.z = 0;
  Vec3* slot[4] = {&point0, &point1, &point2, &point3};
  *slot[i] = local;
  // Raised even when the new point equals the old one, but not for a rejected index.
  ++version_;
}

void BezierPath::SetPointWorld(int i, Vec3 world) { SetPoint(i, Owner().InverseTransformPoint(world)); }

void BezierPath::SetFlat(bool f) {
  flat = f;
  if (flat)
    for (Vec3* p : {&point0, &point1, &point2, &point3}) p->z = 0;
  ++version_;
}

Vec3 BezierPath::EvaluateWorld(float t) const { return Owner().TransformPoint(Evaluate(t)); }

std::array<Vec3, 4> BezierPath::WorldPoints() const {
  std::array<Vec3, 4> w;
  std::array<Vec3, 4> local = Points();
  for (size_t i = 0; i < 4; ++i) w[i] = Owner().TransformPoint(local[i]);
  return w;
}

Vec3 BezierPath::Evaluate(const std::array<Vec3, 4>& p, float t) {
  t = Clamp01(t);
  float u = 1 - t;
  // The four weights sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, so the default
  // points give x = 1.5.
  return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

Vec3 BezierPath::Derivative(const std::array<Vec3, 4>& p, float t) {
  t = Clamp01(t);
  float u = 1 - t;
  return (p[1] - p[0]) * (3 * u * u) + (p[2] - p[1]) * (6 * u * t) + (p[3] - p[2]) * (3 * t * t);
}

void BezierPath::Fields(FieldTable<BezierPath>& t) {
  t.Field("point0", &BezierPath::point0)
      .Field("point1", &BezierPath::point1)
      .Field("point2", &BezierPath::point2)
      .Field("point3", &BezierPath::point3)
      .Field("flat", &BezierPath::flat);
}

SLUICE_REGISTER_COMPONENT(BezierPath);

}  // namespace sluice

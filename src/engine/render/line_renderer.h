#pragma once
// LineRenderer: a polyline drawn as a strip whose width follows a WidthCurve over the line's length
// (curve time 0 at the first point, 1 at the last, by distance along the line), times widthMultiplier.
// The colour runs from `color` at the start to `endColor` at the end.

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/renderable.h"
#include "engine/render/width_curve.h"

namespace sluice {

class LineRenderer : public Renderable {
  SLUICE_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> positions;   // world space, or the object's local space when !useWorldSpace
  bool useWorldSpace = true;
  WidthCurve widthCurve = WidthCurve::Constant(1);
  float widthMultiplier = 1;
  Color color;
  Color endColor;
  std::string sprite;            // texture stretched along the line; empty: plain colour

  int PositionCount() const { return static_cast<int>(positions.size()); }
  // Resizes the point list; new points are at the origin.
  void SetPositionCount(int count);
  // Out-of-range indices are ignored (GetPosition returns the origin).
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;
  void SetWidthCurve(const WidthCurve& curve) { widthCurve = curve; }

  void Draw(DrawContext& dc) override;

  // One sample of the strip: where the line passes and how wide it is there.
  struct Sample {
    Vec2 position;
    Vec2 normal;    // unit, left of the direction of travel
    float miter;    // normal offset scale at a corner (1 on straight parts)
    float t;        // curve time, 0..1 by distance
  };
  // The samples of a polyline: its points plus enough points in between (at least `segments` over the
  // whole length) that the width curve shows. Empty for fewer than two distinct points.
  static std::vector<Sample> Sample2D(const std::vector<Vec2>& points, int segments = 64);
  static void Sample2D(const std::vector<Vec2>& points, int segments, std::vector<Sample>& out);

  static void Fields(FieldTable<LineRenderer>& t);

 private:
  void AfterLoad() { widthCurve.Normalize(); }
  const Sprite* cached_ = nullptr;
  std::string cachedName_;
  uint64_t cachedGeneration_ = 0;
  std::vector<Vec2> points_;     // per-frame scratch, kept to avoid allocating
  std::vector<Sample> samples_;
};

}  // namespace sluice

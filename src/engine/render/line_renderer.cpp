/*
 * Turns a list of points into a textured or plain strip of triangles. Draw flattens the points to
 * 2D, has Sample2D place samples along the path, then offsets each sample to both sides by half
 * the curve's width and joins neighbouring pairs with two triangles. The scratch vectors and the
 * looked-up sprite are kept between frames.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"

namespace sluice {

void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index >= 0 && index < PositionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < PositionCount() ? positions[static_cast<size_t>(index)] : Vec3{};
}

std::vector<LineRenderer::Sample> LineRenderer::Sample2D(const std::vector<Vec2>& input, int segments) {
  std::vector<Sample> out;
  Sample2D(input, segments, out);
  return out;
}

void LineRenderer::Sample2D(const std::vector<Vec2>& input, int segments, std::vector<Sample>& out) {
  out.clear();
  // Reused between calls to save allocations, and one per thread so that concurrent calls do not
  // share it.
  thread_local std::vector<Vec2> pts;
  pts.clear();
  // Points within about 1e-6 of the last kept one are dropped, because a zero-length segment would
  // cause a division by zero below.
  for (Vec2 p : input)
    if (pts.empty() || (p - pts.back()).SqrLength() > 1e-12f) pts.push_back(p);
  if (pts.size() < 2) return;
  float total = 0;
  for (size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).Length();
  const float step = total / static_cast<float>(std::max(1, segments));
  auto normalOf = [](Vec2 d) { return Vec2{-d.y, d.x}; };

  float along = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1];
    float len = (b - a).Length();
    Vec2 dir = (b - a) / len;
    Vec2 n = normalOf(dir);
    // The corner at a: average of the two segment normals, lengthened so the strip keeps its width.
    Sample s{a, n, 1, along / total};
    if (i > 0) {
      Vec2 prev = normalOf((a - pts[i - 1]).Normalized());
      Vec2 avg = (prev + n).Normalized();
      if (avg.SqrLength() < 0.5f) avg = n;  // a full turn back: no usable miter
      // For a 90 degree corner the dot product is 0.707, giving a miter of 1.41. The floor of 0.25
      // limits the miter to 4, so sharp corners do not grow long spikes.
      float cosHalf = std::max(0.25f, Vec2::Dot(avg, n));
      s.normal = avg;
      s.miter = 1 / cosHalf;
    }
    out.push_back(s);
    // Rounding up keeps the total at or above segments: with length 10 and 64 segments the step is
    // 0.156, so parts of length 3 and 7 get 20 and 45 pieces. The small subtraction stops rounding
    // error from adding a piece to an exact multiple.
    int pieces = std::max(1, static_cast<int>(std::ceil(len / step - 1e-4f)));
    for (int k = 1; k < pieces; ++k) {
      float f = static_cast<float>(k) / pieces;
      out.push_back({a + (b - a) * f, n, 1, (along + len * f) / total});
    }
    along += len;
  }
  Vec2 last = normalOf((pts.back() - pts[pts.size() - 2]).Normalized());
  // Curve time is set to exactly 1, free of the rounding error gathered in along.
  out.push_back({pts.back(), last, 1, 1});
}

void LineRenderer::Draw(DrawContext& dc) {
  if (positions.size() < 2 || widthMultiplier == 0) return;
  const Sprite* sp = &dc.WhiteSprite();
  if (!sprite.empty()) {
    // The sprite pointer is looked up again when the atlas generation or the name changes. A
    // failed lookup leaves it null, so it is retried at the next draw while the white sprite
    // stands in.
    if (!cached_ || cachedGeneration_ != dc.Atlas().Generation() || cachedName_ != sprite) {
      cached_ = dc.FindSprite(sprite);
      cachedName_ = sprite;
      cachedGeneration_ = dc.Atlas().Generation();
    }
    if (cached_) sp = cached_;
  }
  points_.clear();
  for (const Vec3& p : positions) points_.push_back(useWorldSpace ? p.xy() : Owner().TransformPoint(p).xy());
  Sample2D(points_, 64, samples_);
  const std::vector<Sample>& samples = samples_;
  if (samples.empty()) return;

  dc.BeginItem(sortingOrder, Owner().Position().z, sp->texture);
  const bool plain = sp == &dc.WhiteSprite();
  // A plain line samples the middle of the white sprite throughout, away from its borders.
  const float um = (sp->u0 + sp->u1) * 0.5f, vm = (sp->v0 + sp->v1) * 0.5f;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    float half = widthCurve.Evaluate(s.t) * widthMultiplier * 0.5f * s.miter;
    Color c{Lerp(color.r, endColor.r, s.t), Lerp(color.g, endColor.g, s.t), Lerp(color.b, endColor.b, s.t),
            Lerp(color.a, endColor.a, s.t)};
    uint32_t pc = PackColor(c);
    Vec2 l = s.position + s.normal * half, r = s.position - s.normal * half;
    float u = plain ? um : sp->u0 + (sp->u1 - sp->u0) * s.t;
    dc.AddVertex({l.x, l.y, u, plain ? vm : sp->v0, pc});
    dc.AddVertex({r.x, r.y, u, plain ? vm : sp->v1, pc});
    if (i > 0) {
      uint32_t b = static_cast<uint32_t>(i * 2);
      // Each sample adds a left and then a right vertex. For i = 1, b is 2 and the triangles are
      // 0, 1, 3 and 0, 3, 2.
      dc.AddTriangle(b - 2, b - 1, b + 1);
      dc.AddTriangle(b - 2, b + 1, b);
    }
  }
}

void LineRenderer::Fields(FieldTable<LineRenderer>& t) {
  t.Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("widthCurve", &LineRenderer::widthCurve)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("color", &LineRenderer::color)
      .Field("endColor", &LineRenderer::endColor)
      .Field("sprite", &LineRenderer::sprite)
      .Field("sortingOrder", &LineRenderer::sortingOrder)
      .AfterLoad(&LineRenderer::AfterLoad);
}

SLUICE_REGISTER_COMPONENT(LineRenderer);

}  // namespace sluice

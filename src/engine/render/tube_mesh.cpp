/*
 * Sweeps a flat textured strip along a Bezier path and stores it in the mesh of a separate holder
 * object. Rebuild makes the holder if needed, copies the component's settings to its renderer and
 * calls BuildStrip. BuildStrip first limits its inputs, then measures the curve, and finally emits
 * cross-sections at even distances, splitting pieces where the texture repeats. Sorting order and
 * visibility are remembered in the component, so they can be set before a holder exists. Edits to
 * the other settings show only after the next Rebuild.
 */
#include "engine/render/tube_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/bezier_path.h"
#include "engine/render/mesh_renderer.h"
#include "engine/world.h"

namespace sluice {

namespace {

// "%g" writes at most six significant digits, so the buffer is ample, and it can also print nan
// and inf for the messages.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Joins several faults of one build with "; ". A null fault discards the text; the limits are
// applied all the same.
void Describe(std::string* fault, const std::string& text) {
  if (!fault) return;
  if (!fault->empty()) *fault += "; ";
  *fault += text;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void TubeMesh::BuildStrip(const std::array<Vec3, 4>& p, float width, int segments, float tileLength, Mesh& out,
                          std::string* fault) {
  // Cleared before any check, so each early return leaves an empty mesh rather than the previous
  // strip.
  out.Clear();
  for (const Vec3& q : p)
    if (!Finite(q)) {
      Describe(fault, "a point of the path is not finite; the mesh is empty");
      return;
    }
  // Must come before the range check: a NaN compares false there and would slip through.
  if (!std::isfinite(width)) {
    Describe(fault, "width " + Number(width) + " is not finite; the mesh is empty");
    return;
  }
  if (std::fabs(width) > kMaxWidth) {
    Describe(fault, "width " + Number(width) + " is beyond " + Number(kMaxWidth) + "; using " + Number(kMaxWidth));
    // The sign is kept; a negative width swaps the right and left sides of the strip.
    width = std::copysign(kMaxWidth, width);
  }
  if (segments < 1 || segments > kMaxSegments) {
    const int used = std::clamp(segments, 1, kMaxSegments);
    Describe(fault, "segments " + std::to_string(segments) + " is outside [1, " + std::to_string(kMaxSegments) +
                        "]; using " + std::to_string(used));
    segments = used;
  }
  if (std::isnan(tileLength)) tileLength = -1;  // stretched once
  // Only positive lengths repeat. Zero and negative values pass through and stretch the texture
  // once; Rebuild replaces a zero before calling.
  if (tileLength > 0 && tileLength < kMinTileLength) {
    Describe(fault, "tile length " + Number(tileLength) + " is below " + Number(kMinTileLength) + "; using " +
                        Number(kMinTileLength));
    tileLength = kMinTileLength;
  }
  // Arc-length table over a fine uniform sampling of t.
  const int fine = segments * 8;
  // Scratch kept between calls: pipes rebuild their tubes every frame.
  thread_local std::vector<float> ts, lens;
  // Resizes the reused tables to exactly this build: 32 segments give 256 steps and 257 entries.
  // Leftover entries from a longer build would corrupt the total read from the back.
  ts.assign(static_cast<size_t>(fine) + 1, 0);
  lens.assign(static_cast<size_t>(fine) + 1, 0);
  Vec2 prev = BezierPath::Evaluate(p, 0).xy();
  lens[0] = 0;
  for (int i = 0; i <= fine; ++i) {
    float t = static_cast<float>(i) / fine;
    // Length is measured in x and y only; differences in depth do not count.
    Vec2 q = BezierPath::Evaluate(p, t).xy();
    ts[static_cast<size_t>(i)] = t;
    if (i > 0) lens[static_cast<size_t>(i)] = lens[static_cast<size_t>(i) - 1] + (q - prev).Length();
    prev = q;
  }
  const float total = lens.back();
  // Finite points can still lie so far apart that their distance overflows.
  if (!std::isfinite(total)) {
    Describe(fault, "the path is too long to measure; the mesh is empty");
    return;
  }
  // Besides skipping curves with no extent, this keeps the divisions by total below away from
  // zero. It is not reported as a fault.
  if (total < 1e-6f) return;
  // Each repeat strictly inside a segment adds two cross-sections: beyond the budget the texture is
  // stretched so that the repeats fit.
  const size_t baseVertices = 2 * (static_cast<size_t>(segments) + 1);
  // Each repeat adds four vertices. With 32 segments the base is 66, so (8192 - 66) / 4 - 1 allows
  // 2030 repeats. Since segments is already limited to 1024, the base is at most 2050 and the
  // unsigned subtraction cannot wrap.
  const float maxRepeats = static_cast<float>((kMaxVertices - baseVertices) / 4 - 1);
  if (tileLength > 0 && total / tileLength > maxRepeats) {
    const float stretched = total / maxRepeats;
    Describe(fault, "the texture would repeat " + Number(total / tileLength) + " times, more than " +
                        Number(maxRepeats) + "; the tile length is stretched to " + Number(stretched));
    tileLength = stretched;
  }

  // Turns a distance along the curve into its t, because equal steps of t are not equal distances.
  // It finds the table interval holding s and interpolates: between lengths 2 and 4, s = 3 lands
  // halfway between their t values.
  auto tAtLength = [&](float s) {
    auto it = std::lower_bound(lens.begin(), lens.end(), s);
    // At least 1, so s = 0 still has a lower neighbour; at most the last entry, so rounding past
    // the total stays in the final interval.
    size_t hi = std::clamp<size_t>(static_cast<size_t>(it - lens.begin()), 1, lens.size() - 1);
    float l0 = lens[hi - 1], l1 = lens[hi];
    float f = l1 > l0 ? (s - l0) / (l1 - l0) : 0;
    return ts[hi - 1] + (ts[hi] - ts[hi - 1]) * f;
  };
  // The unit direction of travel turned a quarter to the left: (1, 0) gives (0, 1). If the
  // derivative vanishes it tries a short chord, then the line between the end points, then a fixed
  // direction, so it never divides by zero.
  auto normalAt = [&](float t) {
    Vec2 d = BezierPath::Derivative(p, t).xy();
    if (d.SqrLength() < 1e-12f)  // a control point on its anchor: the chord of a short step instead
      d = BezierPath::Evaluate(p, std::min(1.0f, t + 0.01f)).xy() - BezierPath::Evaluate(p, std::max(0.0f, t - 0.01f)).xy();
    if (d.SqrLength() < 1e-24f) d = (p[3] - p[0]).xy();
    float len = std::sqrt(d.SqrLength());
    d = len > 0 ? d / len : Vec2{1, 0};
    return Vec2{-d.y, d.x};
  };

  const float half = width * 0.5f;
  // The whole strip lies at one depth, the average of the two end points.
  const float z = (p[0].z + p[3].z) * 0.5f;
  auto emit = [&](float s, float u) {
    float t = tAtLength(s);
    Vec2 c = BezierPath::Evaluate(p, t).xy();
    Vec2 n = normalAt(t);
    // The right vertex goes in before the left; join and the v coordinates depend on this order.
    Vec2 r = c - n * half, l = c + n * half;
    out.positions.push_back({r.x, r.y, z});
    out.positions.push_back({l.x, l.y, z});
    out.uvs.push_back({u, 0});
    out.uvs.push_back({u, 1});
  };
  auto join = [&]() {  // two triangles between the last two cross-sections
    // Needs at least two cross-sections. b and b + 1 are the earlier right and left, b + 2 and b +
    // 3 the later ones.
    uint32_t b = static_cast<uint32_t>(out.positions.size()) - 4;
    out.triangles.insert(out.triangles.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
  };

  const bool tiled = tileLength > 0;
  const float eps = 1e-4f;
  int tile = 0;  // index of the texture repeat the current piece is in; local u = global u - tile
  emit(0, 0);
  for (int i = 1; i <= segments; ++i) {
    const float s1 = total * static_cast<float>(i) / segments;
    const float u1 = tiled ? s1 / tileLength : s1 / total;
    // Repeats that start strictly inside this segment: close the piece at u = 1, restart at 0.
    while (tiled && u1 > tile + 1 + eps && out.positions.size() + 6 <= kMaxVertices) {
      // For a tile length of 1 and a segment from 0.8 to 1.3, the piece closes at 1 with u = 1, a
      // new one starts there with u = 0, and the segment ends at u = 0.3. The 6 in the loop
      // condition covers these four vertices plus the two that end the segment.
      float s = static_cast<float>(tile + 1) * tileLength;
      emit(s, 1);
      join();
      ++tile;
      // Not joined to the section before it, which lies at the same place; it only opens the next
      // piece.
      emit(s, 0);
    }
    emit(s1, u1 - static_cast<float>(tile));
    join();
    // A repeat that falls on the segment's end, within eps, is left out by the loop above and
    // handled here, so it is split once. After the last segment nothing follows, so no new piece
    // is opened.
    if (tiled && i < segments && std::fabs(u1 - static_cast<float>(tile + 1)) <= eps) {
      ++tile;
      emit(s1, 0);
    }
  }
}

// The layer and name are copied only when the holder is made; later changes on the owner do not
// reach it. A Hide called earlier is applied here through shown_.
void TubeMesh::EnsureHolder() {
  if (holder_) return;
  GameObject* h = GetWorld().CreateObject(Owner().Name() + " Tube");
  h->SetLayer(Owner().Layer());
  auto* mr = h->AddComponent<MeshRenderer>();
  mr->sortingOrder = sortingOrder_;
  holder_ = h;
  if (!shown_) h->SetActive(false);
}

MeshRenderer* TubeMesh::GetMeshRenderer() const {
  GameObject* h = holder_.Get();
  return h ? h->GetComponent<MeshRenderer>() : nullptr;
}

// Without a BezierPath it returns before making a holder. Renderer settings are copied on each
// call, so this is also how a changed sprite or colour takes effect.
void TubeMesh::Rebuild() {
  auto* path = Owner().GetComponent<BezierPath>();
  if (!path) return;
  EnsureHolder();
  MeshRenderer* mr = GetMeshRenderer();
  if (!mr) return;
  mr->sprite = sprite;
  mr->color = color;
  mr->sortingOrder = sortingOrder_;
  float tile = tileLength;
  if (tile == 0) tile = width * 2;  // the tube textures are twice as long as they are wide
  std::string fault;  // stays empty (no allocation) while nothing hits a limit
  // Once a fault has been logged, null is passed: later rebuilds still apply the limits but no
  // longer collect text, which avoids an error line every frame.
  BuildStrip(path->WorldPoints(), width, segments, tile, mr->MutableMesh(), reported_ ? nullptr : &fault);
  if (!fault.empty()) {
    reported_ = true;
    Log::Error("TubeMesh on '" + Owner().Name() + "': " + fault);
  }
}

// Does not build anything; without a holder it only records the choice for EnsureHolder.
void TubeMesh::Show() {
  shown_ = true;
  if (GameObject* h = holder_.Get()) h->SetActive(true);
}

void TubeMesh::Hide() {
  shown_ = false;
  if (GameObject* h = holder_.Get()) h->SetActive(false);
}

void TubeMesh::DestroyMesh() {
  if (GameObject* h = holder_.Get()) GetWorld().Destroy(h);
  // Destruction is deferred, so the reference is dropped now; a Rebuild in the same frame then
  // makes a fresh holder instead of filling the dying one.
  holder_ = nullptr;
}

void TubeMesh::SetSortingOrder(int order) {
  sortingOrder_ = order;
  if (MeshRenderer* mr = GetMeshRenderer()) mr->sortingOrder = order;
}

void TubeMesh::Start() {
  // If game code has already called Rebuild, the existing mesh is kept rather than swept again.
  if (!holder_) Rebuild();
}

void TubeMesh::OnDestroy() {
  // A tube never outlives its path, even when its owner forgets to destroy the holder.
  DestroyMesh();
}

// The sorting order is bound to the member itself, not to SetSortingOrder, so a value written
// through this table reaches an existing renderer at the next Rebuild.
void TubeMesh::Fields(FieldTable<TubeMesh>& t) {
  t.Field("width", &TubeMesh::width)
      .Field("segments", &TubeMesh::segments)
      .Field("sprite", &TubeMesh::sprite)
      .Field("color", &TubeMesh::color)
      .Field("tileLength", &TubeMesh::tileLength)
      .Field("sortingOrder", &TubeMesh::sortingOrder_);
}

SLUICE_REGISTER_COMPONENT(TubeMesh);

}  // namespace sluice

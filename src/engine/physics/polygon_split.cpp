#include "engine/physics/polygon_split.h"

#include <algorithm>
#include <cmath>

namespace sluice {

namespace {

float Cross3(Vec2 a, Vec2 b, Vec2 c) { return Vec2::Cross(b - a, c - a); }

// Inside or on the triangle (a, b, c), counter-clockwise.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
  return Cross3(a, b, p) >= -eps && Cross3(b, c, p) >= -eps && Cross3(c, a, p) >= -eps;
}

struct Poly {
  std::vector<int> v;  // indices into the cleaned points, counter-clockwise
};

bool IsConvex(const std::vector<int>& v, const std::vector<Vec2>& p, float eps) {
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i)
    if (Cross3(p[v[i]], p[v[(i + 1) % n]], p[v[(i + 2) % n]]) < -eps) return false;
  return true;
}

// Merges b into a when they share an edge and the union is convex and small enough.
bool TryMerge(Poly& a, const Poly& b, const std::vector<Vec2>& p, float eps) {
  const size_t na = a.v.size(), nb = b.v.size();
  if (na + nb - 2 > static_cast<size_t>(ShapePiece::kMaxPoints)) return false;
  for (size_t i = 0; i < na; ++i) {
    int s = a.v[i], e = a.v[(i + 1) % na];
    for (size_t j = 0; j < nb; ++j) {
      if (b.v[j] != e || b.v[(j + 1) % nb] != s) continue;
      // a: ... s e ...; b: ... e s ... -> walk a from e to s, then b's vertices after s up to e.
      std::vector<int> merged;
      merged.reserve(na + nb - 2);
      for (size_t k = 0; k < na; ++k) merged.push_back(a.v[(i + 1 + k) % na]);  // e .. s
      for (size_t k = 2; k < nb; ++k) merged.push_back(b.v[(j + k) % nb]);      // after s, before e
      if (!IsConvex(merged, p, eps)) return false;
      a.v = std::move(merged);
      return true;
    }
  }
  return false;
}

}  // namespace

void SplitPolygon(std::span<const Vec2> path, std::vector<ShapePiece>& out) {
  if (path.size() < 3) return;
  float extent = 0;
  for (Vec2 q : path) extent = std::max({extent, std::fabs(q.x), std::fabs(q.y)});
  const float weld = std::max(1e-6f, extent * 1e-6f);
  const float eps = weld * weld;

  std::vector<Vec2> pts;
  pts.reserve(path.size());
  for (Vec2 q : path)
    if (pts.empty() || Vec2::Distance(pts.back(), q) > weld) pts.push_back(q);
  while (pts.size() > 1 && Vec2::Distance(pts.front(), pts.back()) <= weld) pts.pop_back();
  // Drop collinear points (repeat: removing one may expose another).
  for (bool changed = true; changed && pts.size() >= 3;) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      size_t n = pts.size();
      Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      if (std::fabs(Cross3(a, b, c)) <= eps * 10) {  // adds no area (straight on or a spike)
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
      }
    }
  }
  if (pts.size() < 3) return;
  float area2 = 0;
  for (size_t i = 0; i < pts.size(); ++i) area2 += Vec2::Cross(pts[i], pts[(i + 1) % pts.size()]);
  if (std::fabs(area2) <= eps * 10) return;
  if (area2 < 0) std::reverse(pts.begin(), pts.end());

  const int n = static_cast<int>(pts.size());
  std::vector<int> all(n);
  for (int i = 0; i < n; ++i) all[i] = i;
  if (n <= ShapePiece::kMaxPoints && IsConvex(all, pts, eps)) {
    ShapePiece piece;
    piece.kind = ShapePiece::Kind::Polygon;
    piece.count = n;
    for (int i = 0; i < n; ++i) piece.points[i] = pts[i];
    out.push_back(piece);
    return;
  }

  // Ear clipping.
  std::vector<Poly> polys;
  std::vector<int> ring = all;
  while (ring.size() > 3) {
    const size_t m = ring.size();
    bool clipped = false;
    for (size_t i = 0; i < m; ++i) {
      int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
      Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      if (Cross3(a, b, c) <= eps) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t k = 0; k < m && empty; ++k) {
        int iv = ring[k];
        if (iv == ia || iv == ib || iv == ic) continue;
        Vec2 q = pts[iv];
        if (Vec2::Distance(q, a) <= weld || Vec2::Distance(q, b) <= weld || Vec2::Distance(q, c) <= weld) continue;
        if (InTriangle(q, a, b, c, eps)) empty = false;
      }
      if (!empty) continue;
      polys.push_back(Poly{{ia, ib, ic}});
      ring.erase(ring.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) {
      // No ear: the path crosses itself. Fan what is left, keeping the triangles that have area.
      for (size_t k = 1; k + 1 < ring.size(); ++k)
        if (Cross3(pts[ring[0]], pts[ring[k]], pts[ring[k + 1]]) > eps)
          polys.push_back(Poly{{ring[0], ring[k], ring[k + 1]}});
      ring.clear();
    }
  }
  if (ring.size() == 3 && Cross3(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > eps)
    polys.push_back(Poly{{ring[0], ring[1], ring[2]}});

  // Merge neighbours while the union stays convex.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < polys.size(); ++i)
      for (size_t j = i + 1; j < polys.size();) {
        if (TryMerge(polys[i], polys[j], pts, eps)) {
          polys.erase(polys.begin() + static_cast<long>(j));
          merged = true;
        } else {
          ++j;
        }
      }
  }
  for (const Poly& poly : polys) {
    ShapePiece piece;
    piece.kind = ShapePiece::Kind::Polygon;
    piece.count = static_cast<int>(poly.v.size());
    for (int i = 0; i < piece.count; ++i) piece.points[i] = pts[poly.v[i]];
    out.push_back(piece);
  }
}

}  // namespace sluice

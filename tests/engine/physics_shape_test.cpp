// Polygon paths split into convex pieces the physics engine takes: the pieces cover the polygon
// exactly, stay within the vertex limit, and odd paths neither crash nor hang.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/polygon_split.h"

namespace sluice {
namespace {

// Feeds polygon paths to SplitPolygon and judges the convex pieces it returns. Two measures do the
// work: Area, a shoelace sum made independent of winding, and Convex, which demands that a piece
// turn the same way at every corner. For simple paths the pieces' areas must add up to the path's
// own area: a gap lowers the sum and an overlap raises it. Paths without net area must give no
// piece, and self-crossing ones only need valid pieces.
float Area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Vec2::Cross(p[i], p[(i + 1) % p.size()]);
  return std::fabs(a) / 2;
}

float Area(const ShapePiece& piece) {
  return Area(std::vector<Vec2>(piece.points, piece.points + piece.count));
}

bool Convex(const ShapePiece& piece) {
  float sign = 0;
  for (int i = 0; i < piece.count; ++i) {
    Vec2 a = piece.points[i], b = piece.points[(i + 1) % piece.count], c = piece.points[(i + 2) % piece.count];
    float cr = Vec2::Cross(b - a, c - b);
    // Three points in a straight line give a cross product near zero; it says nothing about
    // direction, so it neither sets nor breaks the sign.
    if (std::fabs(cr) < 1e-7f) continue;
    if (sign == 0) sign = cr;
    if (cr * sign < 0) return false;
  }
  return true;
}

TEST(PhysicsShapeTest, SplitPiecesAreConvexAndCoverThePolygon) {
  std::vector<Vec2> ring;
  for (int i = 0; i < 30; ++i) ring.push_back({std::cos(i * 2 * kPi / 30), std::sin(i * 2 * kPi / 30)});
  std::vector<Vec2> comb{{0, 0}, {5, 0}, {5, 2}};
  // Goes from the right end to the left, cutting five V-shaped notches from y = 2 down to 0.5.
  // With the three points above that makes 18 points, and each notch bottom is a concave corner.
  for (int t = 4; t >= 0; --t) {
    comb.push_back({t + 0.75f, 2});
    comb.push_back({t + 0.5f, 0.5f});
    comb.push_back({t + 0.25f, 2});
  }
  struct Case {
    const char* what;
    std::vector<Vec2> path;
    size_t pieces;  // 0: any
  };
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
      {"square, clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
      {"square with repeats and a point on an edge", {{0, 0}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1},
      {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0},
      {"U", {{-2, -1}, {2, -1}, {2, 1}, {1, 1}, {1, 0}, {-1, 0}, {-1, 1}, {-2, 1}}, 0},
      {"comb", comb, 0},
      {"30-gon", ring, 0},
  };
  for (const Case& c : cases) {
    std::vector<ShapePiece> pieces;
    SplitPolygon(c.path, pieces);
    ASSERT_FALSE(pieces.empty()) << c.what;
    // The count is fixed only where the path reduces to one square; repeats and the point on an
    // edge must vanish.
    if (c.pieces) {
      EXPECT_EQ(pieces.size(), c.pieces) << c.what;
    }
    float sum = 0;
    for (const ShapePiece& p : pieces) {
      EXPECT_EQ(p.kind, ShapePiece::Kind::Polygon);
      EXPECT_GE(p.count, 3) << c.what;
      EXPECT_LE(p.count, ShapePiece::kMaxPoints) << c.what;
      EXPECT_TRUE(Convex(p)) << c.what;
      sum += Area(p);
    }
    EXPECT_NEAR(sum, Area(c.path), 1e-4f * Area(c.path)) << c.what;
  }
}

TEST(PhysicsShapeTest, DegenerateAndSelfCrossingPathsEndWithoutFault) {
  std::vector<ShapePiece> pieces;
  SplitPolygon(std::vector<Vec2>{{0, 0}, {1, 1}}, pieces);
  SplitPolygon(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, pieces);
  SplitPolygon(std::vector<Vec2>{{0, 0}, {0, 0}, {0, 0}}, pieces);
  EXPECT_TRUE(pieces.empty()) << "no area, no piece";

  // A bow tie's two lobes cancel: no net area, no piece.
  SplitPolygon(std::vector<Vec2>{{0, 0}, {1, 1}, {1, 0}, {0, 1}}, pieces);
  // The cross products around the path are 0, -1, 1 and 0.
  EXPECT_TRUE(pieces.empty());

  // Paths that cross themselves but enclose area: some pieces, each valid.
  std::vector<Vec2> star;
  // Steps of 144 degrees visit every second corner of a pentagon, so the edges cross.
  for (int i = 0; i < 5; ++i) star.push_back({std::cos(i * 4 * kPi / 5), std::sin(i * 4 * kPi / 5)});
  // The cross products are 0, -9, 3 and 0, so a net area of 3 remains.
  const std::vector<Vec2> lopsided{{0, 0}, {3, 3}, {3, 0}, {0, 1}};
  std::vector<Vec2> zigzag;  // a tube wall drawn inner, outer, inner, outer... and back
  for (int i = 0; i < 8; ++i) zigzag.push_back({static_cast<float>(i), i % 2 ? 1.1f : 1.0f});
  for (int i = 7; i >= 0; --i) zigzag.push_back({static_cast<float>(i), i % 2 ? -1.0f : -1.1f});
  for (const auto& path : {star, lopsided, zigzag}) {
    pieces.clear();
    SplitPolygon(path, pieces);
    EXPECT_FALSE(pieces.empty());
    for (const ShapePiece& p : pieces) {
      EXPECT_LE(p.count, ShapePiece::kMaxPoints);
      EXPECT_GT(Area(p), 0);
    }
  }
}

}  // namespace
}  // namespace sluice

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/bezier_path.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/world.h"

namespace sluice {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The four points an elastic pipe sets for a tail at the origin facing +x and a head at (2, 0) facing
// -x: the curve leaves each end backwards along its body and bulges past both ends.
const std::array<Vec3, 4> kPipe{Vec3{0, 0, 0}, Vec3{-1, 0, 0}, Vec3{3, 0, 0}, Vec3{2, 0, 0}};

TEST(BezierPath, EvaluatesTheCubicAndItsDerivative) {
  ExpectNear(BezierPath::Evaluate(kPipe, 0), kPipe[0]);
  ExpectNear(BezierPath::Evaluate(kPipe, 1), kPipe[3]);
  ExpectNear(BezierPath::Evaluate(kPipe, 0.5f), {1, 0, 0});       // (-3 + 9 + 2) / 8
  ExpectNear(BezierPath::Evaluate(kPipe, 0.25f), {0.03125f, 0, 0});  // (-27 + 27 + 2) / 64
  ExpectNear(BezierPath::Derivative(kPipe, 0), {-3, 0, 0});  // 3 (P1 - P0)
  ExpectNear(BezierPath::Derivative(kPipe, 1), {-3, 0, 0});  // 3 (P3 - P2)
  // A curve in the plane, checked against the Bernstein form at several t.
  std::array<Vec3, 4> p{Vec3{0, 0}, Vec3{0, 2}, Vec3{3, 2}, Vec3{3, 0}};
  for (float t : {0.1f, 0.3f, 0.7f}) {
    float u = 1 - t;
    Vec3 want = p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
    ExpectNear(BezierPath::Evaluate(p, t), want);
  }
  ExpectNear(BezierPath::Evaluate(p, 2), p[3]);  // t is clamped
}

TEST(BezierPath, PointsAreLocalToTheObjectAndSettingOneMarksAChange) {
  World world;
  GameObject* o = world.CreateObject("Path");
  o->SetPosition({5, 1, 0});
  o->SetRotationZ(90);
  auto* path = o->AddComponent<BezierPath>();
  uint32_t v0 = path->Version();
  for (int i = 0; i < 4; ++i) path->SetPointWorld(i, kPipe[static_cast<size_t>(i)]);
  EXPECT_GT(path->Version(), v0);
  ExpectNear(path->Point(1), {-1, 6, 0});  // world (-1, 0) seen from (5, 1) turned by 90 degrees
  auto world4 = path->WorldPoints();
  for (size_t i = 0; i < 4; ++i) ExpectNear(world4[i], kPipe[i]);
  ExpectNear(path->EvaluateWorld(0.5f), {1, 0, 0});
  // Two-dimensional mode keeps the points in the plane.
  path->SetPoint(2, {1, 1, 4});
  EXPECT_EQ(path->Point(2).z, 0);
  path->SetPoint(7, {9, 9, 9});  // out of range: ignored
  ExpectNear(path->Point(3), o->InverseTransformPoint(kPipe[3]));
}

// Signed area of a triangle of the strip: every one must turn counter-clockwise, none degenerate.
float Area(const Mesh& m, size_t t) {
  Vec2 a = m.positions[m.triangles[t]].xy(), b = m.positions[m.triangles[t + 1]].xy(),
       c = m.positions[m.triangles[t + 2]].xy();
  return Vec2::Cross(b - a, c - a) * 0.5f;
}

TEST(TubeSweep, StraightStripHasCrossSectionsEvenlySpacedAtHalfTheWidth) {
  Mesh m;
  std::array<Vec3, 4> line{Vec3{0, 0}, Vec3{0.2f, 0}, Vec3{2.5f, 0}, Vec3{3, 0}};  // uneven speed in t
  TubeMesh::BuildStrip(line, 1.0f, 6, -1, m);
  ASSERT_EQ(m.positions.size(), 14u);
  ASSERT_EQ(m.triangles.size(), 6u * 6u);
  for (size_t i = 0; i < 7; ++i) {
    Vec3 r = m.positions[2 * i], l = m.positions[2 * i + 1];
    EXPECT_NEAR(r.x, 0.5f * static_cast<float>(i), 2e-3f) << "cross-section " << i;  // even by length
    EXPECT_NEAR(l.x, r.x, 1e-5f);
    EXPECT_NEAR(r.y, -0.5f, 1e-5f);  // right of the direction of travel
    EXPECT_NEAR(l.y, 0.5f, 1e-5f);
    EXPECT_NEAR(m.uvs[2 * i].x, static_cast<float>(i) / 6, 1e-3f);
    EXPECT_EQ(m.uvs[2 * i].y, 0);
    EXPECT_EQ(m.uvs[2 * i + 1].y, 1);
  }
  for (size_t t = 0; t < m.triangles.size(); t += 3) EXPECT_GT(Area(m, t), 1e-4f) << "triangle " << t / 3;
}

TEST(TubeSweep, CurvedStripFollowsTheCurveAlongItsNormal) {
  Mesh m;
  TubeMesh::BuildStrip(kPipe, 0.8f, 24, -1, m);
  ASSERT_EQ(m.positions.size(), 50u);
  // Each cross-section: both rails 0.4 from the midpoint, which lies on the curve, at right angles to
  // the curve's direction there.
  for (size_t i = 0; i + 1 < m.positions.size(); i += 2) {
    Vec2 r = m.positions[i].xy(), l = m.positions[i + 1].xy(), c = (r + l) * 0.5f;
    EXPECT_NEAR((l - r).Length(), 0.8f, 1e-4f);
    float best = 1e9f, bestT = 0;
    for (int k = 0; k <= 4000; ++k) {
      float t = k / 4000.0f;
      float d = (BezierPath::Evaluate(kPipe, t).xy() - c).Length();
      if (d < best) best = d, bestT = t;
    }
    EXPECT_LT(best, 2e-3f) << "cross-section " << i / 2;
    Vec2 tangent = BezierPath::Derivative(kPipe, bestT).xy().Normalized();
    EXPECT_NEAR(Vec2::Dot(tangent, (l - r).Normalized()), 0, 2e-2f) << "cross-section " << i / 2;
  }
  ExpectNear(m.positions[0], {0, 0.4f, 0});  // the tail leaves toward -x: its right side is +y
  ExpectNear(m.positions[1], {0, -0.4f, 0});

  // Where the curve bends more gently than the half width, no triangle folds over.
  TubeMesh::BuildStrip({Vec3{0, 0}, Vec3{0, 2}, Vec3{3, 2}, Vec3{3, 0}}, 0.5f, 24, -1, m);
  for (size_t t = 0; t < m.triangles.size(); t += 3) EXPECT_GT(Area(m, t), 0) << "triangle " << t / 3;
}

// With a repeating texture every piece keeps u in [0, 1]: where u passes a whole number the
// cross-section is doubled, closing one piece at u = 1 and opening the next at u = 0.
TEST(TubeSweep, RepeatingTextureSplitsTheStripAtEveryRepeat) {
  Mesh m;
  std::array<Vec3, 4> line{Vec3{0, 0}, Vec3{1, 0}, Vec3{2, 0}, Vec3{3, 0}};
  TubeMesh::BuildStrip(line, 0.5f, 4, 1.2f, m);  // sections at 0, .75, 1.5, 2.25, 3; repeats at 1.2, 2.4
  ASSERT_EQ(m.positions.size(), (5u + 2u * 2u) * 2u);
  std::vector<std::pair<float, float>> xu;
  for (size_t i = 0; i < m.positions.size(); i += 2) xu.push_back({m.positions[i].x, m.uvs[i].x});
  const std::vector<std::pair<float, float>> want = {{0, 0},          {0.75f, 0.625f}, {1.2f, 1},
                                                     {1.2f, 0},       {1.5f, 0.25f},   {2.25f, 0.875f},
                                                     {2.4f, 1},       {2.4f, 0},       {3, 0.5f}};
  ASSERT_EQ(xu.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(xu[i].first, want[i].first, 1e-4f) << i;
    EXPECT_NEAR(xu[i].second, want[i].second, 1e-4f) << i;
  }
  // No triangle spans a repeat (the doubled sections are not joined to each other).
  for (size_t t = 0; t < m.triangles.size(); t += 3) EXPECT_GT(Area(m, t), 1e-4f);
}

TEST(TubeSweep, DegenerateCurvesGiveAnEmptyOrFiniteMesh) {
  Mesh m;
  TubeMesh::BuildStrip({Vec3{1, 1}, Vec3{1, 1}, Vec3{1, 1}, Vec3{1, 1}}, 1, 8, 0, m);
  EXPECT_TRUE(m.positions.empty());
  EXPECT_TRUE(m.triangles.empty());
  // Control points on their anchors: the derivative vanishes at both ends, the normals must not.
  TubeMesh::BuildStrip({Vec3{0, 0}, Vec3{0, 0}, Vec3{2, 2}, Vec3{2, 2}}, 1, 8, -1, m);
  ASSERT_EQ(m.positions.size(), 18u);
  for (Vec3 p : m.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_NEAR((m.positions[0] - m.positions[1]).Length(), 1, 1e-3f);
}

// Inputs that once overflowed an int, ran for many seconds or took gigabytes (a tube is rebuilt every
// frame): each is now held to the limits, names what it limited, and gives a bounded, finite mesh with
// u inside [0, 1].
TEST(TubeSweep, HostileInputsAreBoundedAndNamed) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::array<Vec3, 4> line{Vec3{0, 0}, Vec3{1, 0}, Vec3{2, 0}, Vec3{3, 0}};
  struct Case {
    const char* what;
    std::array<Vec3, 4> points;
    float width;
    int segments;
    float tileLength;
    const char* fault;  // a word of the description
    bool empty;
  };
  const Case cases[] = {
      {"300,000,000 segments", line, 0.67f, 300000000, 1.34f, "segments", false},
      {"no segments", line, 0.67f, 0, 1.34f, "segments", false},
      {"a control point at y = 1e8", {Vec3{0, 0}, Vec3{0, 1e8f}, Vec3{2, 0}, Vec3{3, 0}}, 0.67f, 32, 1.34f,
       "repeat", false},
      {"the default tile of a width of 1e-30", line, 1e-30f, 32, 2e-30f, "tile length", false},
      {"a tile length of 1e-30", line, 0.67f, 32, 1e-30f, "tile length", false},
      {"a width of 1e30", line, 1e30f, 32, -1, "width", false},
      {"a width of inf", line, kInf, 32, -1, "width", true},
      {"a NaN point", {Vec3{0, 0}, Vec3{std::nanf(""), 0}, Vec3{2, 0}, Vec3{3, 0}}, 0.67f, 32, 1.34f, "finite", true},
      {"an infinite point", {Vec3{0, 0}, Vec3{1, 0}, Vec3{2, 0}, Vec3{kInf, 0}}, 0.67f, 32, 1.34f, "finite", true},
      {"a length past the float range", {Vec3{-3e38f, 0}, Vec3{0, 0}, Vec3{0, 0}, Vec3{3e38f, 0}}, 0.67f, 32, 1.34f,
       "too long", true},
  };
  for (const Case& c : cases) {
    Mesh m;
    std::string fault;
    TubeMesh::BuildStrip(c.points, c.width, c.segments, c.tileLength, m, &fault);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    EXPECT_EQ(m.positions.empty(), c.empty) << c.what;
    EXPECT_LE(m.positions.size(), TubeMesh::kMaxVertices) << c.what;
    ASSERT_EQ(m.uvs.size(), m.positions.size()) << c.what;
    for (size_t i = 0; i < m.positions.size(); ++i) {
      ASSERT_TRUE(std::isfinite(m.positions[i].x) && std::isfinite(m.positions[i].y)) << c.what << " " << i;
      ASSERT_TRUE(m.uvs[i].x >= 0 && m.uvs[i].x <= 1 + 1e-3f) << c.what << " " << i << " u " << m.uvs[i].x;
    }
    for (uint32_t index : m.triangles) ASSERT_LT(index, m.positions.size()) << c.what;
  }
}

TEST(TubeMesh, ARebuildEveryFrameReportsALimitOnce) {
  World world;
  GameObject* pipe = world.CreateObject("Pipe");
  auto* path = pipe->AddComponent<BezierPath>();
  auto* tube = pipe->AddComponent<TubeMesh>();
  tube->segments = 300000000;
  path->SetPoint(1, {0, 1e8f, 0});
  LogCapture log;
  for (int frame = 0; frame < 5; ++frame) tube->Rebuild();
  const std::vector<std::string> errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("TubeMesh on 'Pipe': segments 300000000 is outside [1, 1024]; using 1024; ", 0), 0u)
      << errors[0];
  EXPECT_LE(tube->GetMeshRenderer()->mesh->positions.size(), TubeMesh::kMaxVertices);
}

TEST(TubeMesh, HolderLivesOutsideThePathAndFollowsShowHideOrderAndDestroy) {
  World world;
  GameObject* level = world.CreateObject("Level");
  GameObject* pipe = world.CreateObject("Pipe", level);
  pipe->SetLayer(3);
  auto* path = pipe->AddComponent<BezierPath>();
  auto* tube = pipe->AddComponent<TubeMesh>();
  tube->width = 0.8f;
  pipe->SetPosition({10, 0, 0});
  for (int i = 0; i < 4; ++i) path->SetPointWorld(i, kPipe[static_cast<size_t>(i)]);
  tube->Rebuild();

  GameObject* holder = tube->MeshHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Parent(), nullptr);
  EXPECT_FALSE(holder->IsChildOf(level));
  EXPECT_EQ(holder->Layer(), 3);
  MeshRenderer* mr = tube->GetMeshRenderer();
  ASSERT_NE(mr, nullptr);
  ASSERT_FALSE(mr->mesh->positions.empty());
  ExpectNear(mr->mesh->positions[0], {0, 0.4f, 0});  // built in world space, not around (10, 0)

  tube->SetSortingOrder(100);
  EXPECT_EQ(mr->sortingOrder, 100);
  tube->Hide();
  EXPECT_FALSE(holder->IsActiveSelf());
  tube->Rebuild();
  EXPECT_FALSE(holder->IsActiveSelf()) << "rebuilding does not show a hidden tube";
  tube->Show();
  EXPECT_TRUE(holder->IsActiveSelf());

  Ref<GameObject> held(holder);
  tube->DestroyMesh();
  EXPECT_TRUE(held) << "destruction completes at the end of the frame";
  world.Step(1 / 60.0f);
  EXPECT_FALSE(held);
  tube->Rebuild();  // a new holder on demand
  ASSERT_NE(tube->MeshHolder(), nullptr);
  Ref<GameObject> second(tube->MeshHolder());
  EXPECT_EQ(tube->GetMeshRenderer()->sortingOrder, 100);

  // Tearing the level down takes the tube along even if nobody destroys the holder explicitly.
  world.Destroy(level);
  world.Step(1 / 60.0f);
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace sluice

// Soft tube: joint spacing after the chain's span, speed limits after the frame's updates, wall
// paths along the walls, and the straight-piece chain drawer.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/world.h"
#include "pipes/render_part.h"
#include "pipes/render_test.h"

namespace sluice {
namespace {

// Builds small tubes in a physics world, steps it and compares what the tube left in its joints,
// bodies, wall paths and line with values worked out by hand. The fixture's Chain assembles a
// RenderPart from separate segments, and Pusher overwrites a segment's velocities each frame to
// put the speed limit to work. One further test loads an authored scene and lets it hang for five
// seconds. The last test uses only the fixture's world, to drive the RenderTest chain drawer.
constexpr float kFrame = 1.0f / 60.0f;

// Sets its body's velocities in every frame's update, after the tube's own update.
class Pusher : public Component {
  SLUICE_COMPONENT(Pusher)
 public:
  Vec2 velocity;
  float angular = 0;
  void Update() override {
    // The body is looked up without a null check, so a Pusher may only be added to an object that
    // already has a Rigidbody, as Chain's segments do.
    Rigidbody* body = Owner().GetComponent<Rigidbody>();
    body->SetVelocity(velocity);
    body->SetAngularVelocity(angular);
  }
};

class SoftTubeTest : public ::testing::Test {
 protected:
  SoftTubeTest() { PhysicsWorld::Ensure(world_); }

  // A chain of weightless segments at `points` (rotation `degrees` each); when `joined`, the joint
  // on segment i + 1 holds segment i.
  RenderPart* Chain(const std::vector<Vec2>& points, const std::vector<float>& degrees = {}, bool joined = true) {
    GameObject* root = world_.CreateObject("Tube");
    RenderPart* part = root->AddComponent<RenderPart>();
    Rigidbody* previous = nullptr;
    // The tube component already exists here but is filled only by this loop; that works because
    // nothing steps the world before Chain returns.
    for (size_t i = 0; i < points.size(); ++i) {
      GameObject* g = world_.CreateObject("Segment" + std::to_string(i), root);
      g->SetPosition(Vec3(points[i]));
      // An empty `degrees` means no rotation; otherwise it needs an entry for each point, since
      // the index is not checked.
      if (!degrees.empty()) g->SetRotationZ(degrees[i]);
      Rigidbody* body = g->AddComponent<Rigidbody>();
      // Without gravity, any motion a test sees comes from the tube, the joints or a Pusher.
      body->SetGravityScale(0);
      g->AddComponent<CircleCollider>()->SetRadius(0.1f);
      // The first segment has nothing to hold, so n points give n - 1 joints and hingeJoint2Ds[0]
      // sits on segment 1.
      if (previous && joined) {
        HingeJoint* joint = g->AddComponent<HingeJoint>();
        joint->SetConnectedBody(previous);
        part->hingeJoint2Ds.emplace_back(joint);
      }
      part->part1.emplace_back(g);
      previous = body;
    }
    return part;
  }

  World world_;
};

TEST_F(SoftTubeTest, JointsAreSpacedAfterTheChainsSpan) {
  // Seven segments 0.6 apart: the joints sit on segments 1..6, whose objects are 3 units apart.
  std::vector<Vec2> points;
  for (int i = 0; i < 7; ++i) points.push_back({0.6f * static_cast<float>(i), 2});
  RenderPart* part = Chain(points);
  ASSERT_EQ(part->hingeJoint2Ds.size(), 6u);
  world_.Step(kFrame);
  for (const Ref<HingeJoint>& j : part->hingeJoint2Ds) {
    // The jointed segments run from x = 0.6 to 3.6. That span of 3.0 over 6 joints gives 0.5, less
    // than the 0.6 at which the segments were placed.
    EXPECT_NEAR(j->ConnectedAnchor().x, 0.5f, 1e-4f);
    EXPECT_EQ(j->ConnectedAnchor().y, 0.0f);
    EXPECT_FALSE(j->AutoConfigureConnectedAnchor());
  }
}

TEST_F(SoftTubeTest, SpeedIsLimitedAfterTheFramesUpdates) {
  RenderPart* part = Chain({{0, 0}, {5, 0}}, {}, false);  // free segments: only the limit acts
  Rigidbody* fast = part->part1[0]->GetComponent<Rigidbody>();
  Rigidbody* slow = part->part1[1]->GetComponent<Rigidbody>();
  Pusher* pushFast = part->part1[0]->AddComponent<Pusher>();
  pushFast->velocity = {-4.8f, 6.4f};  // 8 u/s
  pushFast->angular = -30;
  Pusher* pushSlow = part->part1[1]->AddComponent<Pusher>();
  pushSlow->velocity = {3, 0};
  pushSlow->angular = 0.5f;
  // Pusher writes its velocities after the tube's own update, so a limit applied in that update
  // would be overwritten; this single step shows that the limit acts later in the frame.
  world_.Step(kFrame);

  // The speed of 8 comes down to 5 by scaling both components with 5/8: -4.8 becomes -3 and 6.4
  // becomes 4. Limiting each axis separately would change the direction.
  EXPECT_NEAR(fast->Velocity().x, -3.0f, 1e-4f);
  EXPECT_NEAR(fast->Velocity().y, 4.0f, 1e-4f);
  // The spin is cut from 30 to 1 in size and keeps its sign.
  EXPECT_FLOAT_EQ(fast->AngularVelocity(), -1.0f);
  EXPECT_NEAR(slow->Velocity().x, 3.0f, 1e-4f) << "below the limit: untouched";
  EXPECT_NEAR(slow->AngularVelocity(), 0.5f, 1e-4f);
}

TEST_F(SoftTubeTest, WallPathsFollowTheWalls) {
  // Head turned 90 degrees (its up axis points to -x), a bend in the middle, tail unturned.
  const std::vector<Vec2> points = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  RenderPart* part = Chain(points, {90, 0, 0, 0}, false);
  part->radius = 0.5f;
  GameObject* walls = world_.CreateObject("Walls");
  // The offset makes world and local coordinates differ, so a path stored in the wrong space fails
  // the check further down.
  walls->SetPosition({10, -2, 0});
  part->up = walls->AddComponent<PolygonCollider>();
  GameObject* downObject = world_.CreateObject("Down", walls);
  part->down = downObject->AddComponent<PolygonCollider>();
  part->line = world_.CreateObject("Line")->AddComponent<LineRenderer>();
  world_.Step(kFrame);

  const float r = 0.5f, k = RenderPart::kOuterWallFactor;
  const Vec2 headUp{-1, 0}, tailUp{0, 1};
  // The direction from (1, 0) to (2, 1) is (1, 1) / sqrt 2; a quarter turn to the left gives this
  // normal.
  const Vec2 n1 = Vec2{-1, 1} / std::sqrt(2.0f);  // segment 1 towards segment 2
  const Vec2 n2 = Vec2{0, 1};                     // segment 2 towards segment 3
  // The end segments use their own up axis, the inner ones the normal towards the next segment.
  // The turned head tells the two rules apart: towards segment 1 its normal would be (0, 1).
  const std::vector<Vec2> normals = {headUp, n1, n2, tailUp};
  auto expectPath = [&](const std::vector<Vec2>& path, float side, const char* wall) {
    // Inside a lambda this assertion returns only from the lambda, so a wrong size for one wall
    // still lets the other be checked.
    ASSERT_EQ(path.size(), 8u) << wall;
    for (size_t i = 0; i < 4; ++i) {
      const Vec2 inner = points[i] + normals[i] * (side * r);
      const Vec2 outer = points[i] + normals[i] * (side * k * r);
      EXPECT_NEAR(path[i].x, inner.x, 1e-4f) << wall << " inner " << i;
      EXPECT_NEAR(path[i].y, inner.y, 1e-4f) << wall << " inner " << i;
      // The outline runs along the inner side from head to tail and back along the outer side, so
      // segment i owns entries i and 7 - i. For the head these are entries 0 and 7.
      EXPECT_NEAR(path[7 - i].x, outer.x, 1e-4f) << wall << " outer " << i;
      EXPECT_NEAR(path[7 - i].y, outer.y, 1e-4f) << wall << " outer " << i;
    }
  };
  expectPath(part->listVertices1, 1, "up");
  expectPath(part->listVertices2, -1, "down");

  // The colliders hold the same paths in their objects' local space.
  const std::vector<Vec2>& local = part->up->Points();
  ASSERT_EQ(local.size(), part->listVertices1.size());
  for (size_t i = 0; i < local.size(); ++i) {
    EXPECT_NEAR(local[i].x, part->listVertices1[i].x - 10, 1e-4f);
    EXPECT_NEAR(local[i].y, part->listVertices1[i].y + 2, 1e-4f);
  }
  EXPECT_EQ(part->down->Points().size(), 8u);

  ASSERT_EQ(part->line->PositionCount(), 4);
  EXPECT_NEAR(part->line->GetPosition(2).x, 2.0f, 1e-4f);
  EXPECT_NEAR(part->line->GetPosition(2).y, 1.0f, 1e-4f);
}

TEST(SoftTubeScene, PinnedTubeSagsAndKeepsItsSpacing) {
  AssetLibrary library;
  World world;
  ASSERT_NE(library.LoadScene("scenes/SoftTube", &world), nullptr);
  RenderPart* part = world.FindObjectOfType<RenderPart>();
  ASSERT_NE(part, nullptr);
  ASSERT_GE(part->part1.size(), 3u);
  auto at = [&](size_t i) { return part->part1[i]->Position(); };
  // Read before the run, because `at` returns the live position and the chain moves afterwards.
  const float authored = Vec3::Distance(at(0), at(1));
  world.RunFor(5.0);

  const size_t n = part->part1.size();
  EXPECT_LT(at(n / 2).y, at(0).y - 0.3f) << "the middle hangs below the pinned ends";
  for (size_t i = 1; i + 1 < n; ++i) {
    const float gap = Vec3::Distance(at(i), at(i + 1));
    // Seven evenly spaced segments have 5 gaps between the jointed ones but 6 joints, so the
    // spacing is 5/6 of a gap. Applied again and again to a shrinking chain, that would pull it
    // together.
    EXPECT_GT(gap, 0.9f * authored) << "gap " << i << ": the spacing rule must not draw the chain together";
    EXPECT_LT(gap, 1.6f * authored) << "gap " << i;
  }
  // Each segment adds one inner and one outer point.
  EXPECT_EQ(part->listVertices1.size(), 2 * n);
  EXPECT_EQ(part->up->Points().size(), 2 * n);
}

TEST_F(SoftTubeTest, ChainDrawerJoinsConsecutivePointsAndSkipsMissingOnes) {
  RenderTest* drawer = world_.CreateObject("Drawer")->AddComponent<RenderTest>();
  std::vector<GameObject*> points;
  for (int i = 0; i < 3; ++i) {
    points.push_back(world_.CreateObject("P" + std::to_string(i)));
    // The heights are 0, 1 and 4, so each point can be recognised by its y alone.
    points.back()->SetPosition({static_cast<float>(i), static_cast<float>(i * i), 0});
    drawer->trans.emplace_back(points.back());
  }
  for (int i = 0; i < 3; ++i)  // one renderer too many: it has no second point
    drawer->renders.emplace_back(world_.CreateObject("L" + std::to_string(i))->AddComponent<LineRenderer>());
  world_.Step(kFrame);
  EXPECT_EQ(drawer->renders[1]->GetPosition(0).y, 1.0f);
  EXPECT_EQ(drawer->renders[1]->GetPosition(1).y, 4.0f);
  EXPECT_EQ(drawer->renders[2]->PositionCount(), 0);

  world_.DestroyImmediate(points[1]);
  // Moving the surviving end to y = 5 makes the check meaningful: had the renderer still been
  // updated, its second position would no longer be 4.
  points[2]->SetPosition({5, 5, 0});
  world_.Step(kFrame);
  EXPECT_EQ(drawer->renders[1]->GetPosition(1).y, 4.0f) << "a gap without its point is left as it was";
}

}  // namespace
}  // namespace sluice

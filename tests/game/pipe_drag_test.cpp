// Dragging an elastic pipe's free end: the length band and bend sector, the spring-back, pipes that
// do not move (no end or both ends plugged in, hint levels), turning toward a mouth, and the shake.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/map.h"
#include "pipe_rig.h"
#include "pipes/pipe_geometry.h"

namespace sluice {
namespace {

using testing::Pos;
using testing::Rot;

// The tail plugged into a fixed mouth at the origin and pointing along +x (its body leaves along -x);
// the head is the free end. The game controller holds the initial limits 1..3 and -135..135.
class PipeDragTest : public ::testing::Test {
 protected:
  PipeDragTest() {
    game_ = rig_.world.CreateObject("Game")->AddComponent<Game>();
    anchor_ = rig_.Fixed("Anchor", {0, 0, 0}, 180);
    pipe_ = rig_.Pipe("Pipe", {0, 0, 0}, 0, {-1.5f, 0, 0}, 180);
    tail_ = pipe_->duoiOng.Get();
    head_ = pipe_->dauOng.Get();
    // Only the tail is plugged in. That leaves the head free to be dragged, as a pipe with no end
    // or both ends connected does not move.
    tail_->Connect(anchor_);
  }
  testing::PipeRig rig_;
  Game* game_ = nullptr;
  ImMoveAbleMouth* anchor_ = nullptr;
  MoveablePipe* pipe_ = nullptr;
  MoveAbleMouth* tail_ = nullptr;
  MoveAbleMouth* head_ = nullptr;
};

// Compares each component on its own with a tolerance of 1e-4.
void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(PipeDragTest, TheFreeEndStaysInTheLengthBandAndBendSector) {
  ASSERT_EQ(pipe_->pipeStatus(), PIPE_STATUS::duoi_ong_connect);
  // A drag to (2, 0) is 180 degrees from the body. It is cut to 135 while its length 2 is kept, so
  // each component is 2 * sqrt(0.5), about 1.414. In the same way (2, 0.5) has length sqrt(4.25)
  // and ends with components of about 1.458.
  const float edge = 2 * std::sqrt(0.5f);
  const struct {
    const char* what;
    Vec3 drag, expected;
  } cases[] = {
      {"too far along the body", {-10, 0, 0}, {-3, 0, 0}},
      {"too close along the body", {-0.5f, 0, 0}, {-1, 0, 0}},
      {"straight out of the opening (180 degrees) lands on the +135 edge", {2, 0, 0}, {edge, -edge, 0}},
      {"past the -135 edge", {2, 0.5f, 0}, {std::sqrt(4.25f * 0.5f), std::sqrt(4.25f * 0.5f), 0}},
      {"inside both limits: where the finger is, at z 0", {-1, 2, 5}, {-1, 2, 0}},
      {"exactly on the anchor: no direction to limit along", {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The cases share one pipe: the result depends on the dragged point, not on where the previous
    // case left the head.
    pipe_->OnHitPipe(c.drag, true);
    ExpectNear(Pos(head_), c.expected, c.what);
  }
}

TEST_F(PipeDragTest, ChangedLimitsApplyToTheNextMove) {
  // Set after the pipe is connected, so the pipe must read the limit from the game at each move
  // and not keep an earlier copy.
  game_->maxDistance = 2;
  pipe_->OnHitPipe({-10, 0, 0}, false);
  ExpectNear(Pos(head_), {-2, 0, 0}, "the game's new maximum");
}

TEST_F(PipeDragTest, AMoveAimsTheFreeEndAwayFromTheAnchorOnlyWhenAsked) {
  // An angle that no aiming in this test would produce, so a kept rotation is easy to tell from a
  // computed one.
  head_->Owner().SetRotationZ(33);
  pipe_->OnHitPipe({-1, 2, 0}, false);
  EXPECT_FLOAT_EQ(Rot(head_), 33) << "turned toward a mouth: the rotation is kept";
  pipe_->OnHitPipe({-1, 2, 0}, true);
  // From the anchor's aim point (-1, 0) straight up.
  EXPECT_NEAR(Rot(head_), 90, 1e-3f);

  ImMoveAbleMouth* target = rig_.Fixed("Target", {0, 2, 0}, 180);
  pipe_->RotateMouthToConnectAbleMouth(target);
  EXPECT_NEAR(Rot(head_), 0, 1e-3f) << "points into the mouth, opposite to its right axis";
  ExpectNear(Pos(head_), {-1, 2, 0}, "turning does not move the end");
}

TEST_F(PipeDragTest, ALetGoEndSpringsBackATenthOfTheWayEachFrame) {
  const Vec3 idle = pipe_->GetIdlePositionDauOng();
  // This is also where the fixture placed the head, so the pipe starts at rest.
  ExpectNear(idle, {-1.5f, 0, 0}, "1.5 behind the tail's opening");
  pipe_->isMoving = true;
  pipe_->OnHitPipe({-1.5f, 2, 0}, true);
  rig_.Frames(3);
  ExpectNear(Pos(head_), {-1.5f, 2, 0}, "held: no spring-back");

  pipe_->isMoving = false;
  rig_.Frames(1);
  // The head was let go 2 units from its rest spot, and one frame removes a tenth of that: 2 * 0.9
  // = 1.8.
  EXPECT_NEAR(Vec3::Distance(Pos(head_), idle), 1.8f, 1e-4f);
  EXPECT_NEAR(Rot(head_), pipe_geometry::AimAngle(Pos(head_) - Vec3{-1, 0, 0}), 1e-3f)
      << "aimed away from the anchor's aim point";
  // The remaining distance shrinks by the factor 0.9 per frame, so after 120 more frames it is far
  // below the 1e-3 allowed. It approaches the spot without jumping to it.
  rig_.Frames(120);
  EXPECT_LT(Vec3::Distance(Pos(head_), idle), 1e-3f);

  // The rest spot follows the anchor's rotation.
  tail_->Owner().SetRotationZ(90);
  rig_.Frames(200);
  ExpectNear(Pos(head_), {0, -1.5f, 0}, "rest spot below a tail that points up");
}

TEST_F(PipeDragTest, PipesWithNoneOrBothEndsPluggedDoNotMove) {
  head_->Connect(rig_.Fixed("Other", {-2, 0, 0}, 0));
  ASSERT_EQ(pipe_->pipeState(), PIPE_STATE::locked);
  // Read after Connect, which moves the ends onto their seats.
  const Vec3 headSeat = Pos(head_), tailSeat = Pos(tail_);
  pipe_->OnHitPipe({5, 5, 0}, true);
  rig_.Frames(5);
  ExpectNear(Pos(head_), headSeat, "locked: head on its seat");
  ExpectNear(Pos(tail_), tailSeat, "locked: tail on its seat");

  tail_->Disconnect();
  head_->Disconnect();
  ASSERT_EQ(pipe_->pipeStatus(), PIPE_STATUS::none);
  // About 3.64 from the origin, beyond the maximum length of 3, so a limit applied by mistake
  // would pull the head in.
  head_->Owner().SetPosition({-3.5f, 1, 0});
  pipe_->OnHitPipe({5, 5, 0}, true);
  rig_.Frames(5);
  ExpectNear(Pos(head_), {-3.5f, 1, 0}, "no end plugged in: neither dragged, limited nor sprung back");
}

TEST_F(PipeDragTest, AHintLevelNeitherSpringsBackNorLimits) {
  GameObject* level = rig_.world.CreateObject("Level");
  Map* map = level->AddComponent<Map>();
  map->isHint = true;
  // The pipe becomes part of the hint level through its parent. The head is then put 10 units out,
  // where an ordinary pipe would be both limited and sprung back.
  pipe_->Owner().SetParent(level);
  head_->Owner().SetPosition({-10, 0, 0});
  rig_.Frames(3);
  ExpectNear(Pos(head_), {-10, 0, 0}, "hint pose kept");
  // Not moving the head must not stop the tube from being redrawn up to it.
  ExpectNear(pipe_->tubePath->WorldPoints()[3], {-10, 0, 0}, "the tube still reaches the head");
}

TEST(PipeShakeTest, TheHeadSwingsSidesEveryTenStepsUntilThePipeEffectStarts) {
  testing::PipeRig rig;
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180);
  // Set before the first step, because the first swing is made when the pipe starts.
  pipe->isShake = true;
  MoveAbleMouth* head = pipe->dauOng.Get();
  GameObject* water = rig.world.CreateObject("Water");
  WaterMouth* source = water->AddComponent<WaterMouth>();
  head->groupWaterMouth.emplace_back(source);

  // One physics step per frame; the first swing is made when the pipe starts.
  std::vector<int> sides;
  float y = Pos(head).y;
  for (int frame = 1; frame <= 29; ++frame) {
    rig.world.Step(0.02f);
    // A head that did not move would be recorded as -1 too, so the +1 frames are the ones that
    // prove movement.
    sides.push_back(Pos(head).y > y ? 1 : -1);
    y = Pos(head).y;
  }
  std::vector<int> expected(29, 1);
  // Frame 1 holds two swings, the one at the start and the first step's, so swing n falls in frame
  // n - 1. Swings 11 to 20 are frames 10 to 19, which are indices 9 to 18.
  for (int i = 9; i < 19; ++i) expected[static_cast<size_t>(i)] = -1;
  EXPECT_EQ(sides, expected) << "swings 1-10 toward +y (frames 1-9), 11-20 toward -y, then back";
  EXPECT_TRUE(pipe->corouShake);

  source->giotNuocCount = 1;  // the head reports liquid: the pipe effect starts
  rig.world.Step(0.02f);
  // The liquid is taken away again after one frame, so the head stays still below only if the stop
  // is permanent and does not depend on liquid being present.
  source->giotNuocCount = 0;
  rig.Frames(3, 0.02f);
  const Vec3 still = Pos(head);
  rig.Frames(30, 0.02f);
  EXPECT_EQ(Pos(head), still) << "the shake stopped for good";
}

}  // namespace
}  // namespace sluice

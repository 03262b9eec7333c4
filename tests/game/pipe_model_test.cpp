// The elastic pipe's record: its states, which ends may be grabbed, the lock on the second plug, the
// set-up on creation and the level-authoring step.

#include <gtest/gtest.h>

#include "core/map.h"
#include "engine/log.h"
#include "pipe_rig.h"

namespace sluice {
namespace {

using testing::Pos;
using testing::Rot;

// Follows a pipe's state as its two ends are plugged into fixed mouths, then checks its creation
// and its authoring step. Connecting or disconnecting an end changes the status, from which the
// lock state and the grabbable ends follow. The lock needs both ends plugged, and it is the second
// plug that moves them onto their seats. Creation and authoring read fields that the caller fills
// in, so those tests assign the fields before triggering the step.
TEST(PipeModelTest, StatusDecidesWhichEndsMayBeGrabbed) {
  testing::PipeRig rig;
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180);
  MoveAbleMouth* head = pipe->dauOng.Get();
  MoveAbleMouth* tail = pipe->duoiOng.Get();
  ImMoveAbleMouth* a = rig.Fixed("A", {-3, 0, 0}, 0);
  ImMoveAbleMouth* b = rig.Fixed("B", {3, 0, 0}, 180);
  // With one end plugged, the free end alone may be grabbed; with none or both plugged, either
  // may.
  const struct {
    bool headIn, tailIn;
    PIPE_STATUS status;
    bool headGrabbable, tailGrabbable;
  } cases[] = {
      {false, false, PIPE_STATUS::none, true, true},
      {true, false, PIPE_STATUS::dau_ong_connect, false, true},
      {false, true, PIPE_STATUS::duoi_ong_connect, true, false},
      {true, true, PIPE_STATUS::ca_hai_connect, true, true},
  };
  for (const auto& c : cases) {
    if (c.headIn) head->Connect(b);
    if (c.tailIn) tail->Connect(a);
    EXPECT_EQ(pipe->pipeStatus(), c.status);
    EXPECT_EQ(pipe->pipeState(), c.status == PIPE_STATUS::ca_hai_connect ? PIPE_STATE::locked : PIPE_STATE::free);
    EXPECT_EQ(pipe->checkCanMove(head), c.headGrabbable) << static_cast<int>(c.status);
    EXPECT_EQ(pipe->checkCanMove(tail), c.tailGrabbable) << static_cast<int>(c.status);
    // Undoing the row's plugs returns the pipe to the unconnected state that the next row starts
    // from.
    if (c.headIn) head->Disconnect();
    if (c.tailIn) tail->Disconnect();
  }
  EXPECT_EQ(pipe->GetFriendMouth(head), tail);
  EXPECT_EQ(pipe->GetFriendMouth(tail), head);
  EXPECT_EQ(pipe->GetFriendMouth(nullptr), head) << "any other argument yields the head";
}

TEST(PipeModelTest, TheSecondPlugSnapsBothEndsOntoTheirSeats) {
  testing::PipeRig rig;
  // Both ends start off their seats and at odd angles, so a snap that did not happen would show in
  // position and rotation.
  MoveablePipe* pipe = rig.Pipe("Pipe", {0.3f, 0.2f, 0}, 17, {2.2f, -0.4f, 0}, -60);
  MoveAbleMouth* head = pipe->dauOng.Get();
  MoveAbleMouth* tail = pipe->duoiOng.Get();
  ImMoveAbleMouth* a = rig.Fixed("A", {0, 0, 0}, 90);
  ImMoveAbleMouth* b = rig.Fixed("B", {3, 0, 0}, 180);

  LogCapture log;
  // The first plug already attempts the lock. The head has no fixed mouth yet, so the attempt logs
  // one message and leaves the tail where it was.
  tail->Connect(a);
  EXPECT_EQ(log.Count("Lock Pipe but connectingImMoveAbleMouth is null"), 1);
  EXPECT_EQ(Pos(tail), Vec3(0.3f, 0.2f, 0)) << "the first plug moves nothing";
  EXPECT_FLOAT_EQ(Rot(tail), 17);

  head->Connect(b);
  // The count is still 1: the second plug finds both fixed mouths and adds no message.
  EXPECT_EQ(log.Count("Lock Pipe but connectingImMoveAbleMouth is null"), 1);
  // Seats lie 0.35 along the mouth's right axis: A at the origin, turned 90 degrees, gives (0,
  // 0.35); B at x = 3, turned 180, gives (2.65, 0).
  const Vec3 tailSeat = a->connectPosition->Position(), headSeat = b->connectPosition->Position();
  EXPECT_NEAR(Pos(tail).x, tailSeat.x, 1e-5f);
  EXPECT_NEAR(Pos(tail).y, tailSeat.y, 1e-5f);
  EXPECT_NEAR(Rot(tail), -90, 1e-3f) << "opposite to A's right axis";
  EXPECT_NEAR(Pos(head).x, headSeat.x, 1e-5f);
  EXPECT_NEAR(Pos(head).y, headSeat.y, 1e-5f);
  EXPECT_NEAR(Rot(head), 0, 1e-3f) << "opposite to B's right axis";
}

TEST(PipeModelTest, CreationHidesTheSpinePointsAndSizesTheLines) {
  testing::PipeRig rig;
  GameObject* root = rig.world.CreateObject("Pipe");
  // The root stays inactive while its fields are filled, so the set-up runs at SetActive(true)
  // with the lines and points already assigned.
  root->SetActive(false);
  auto* pipe = root->AddComponent<MoveablePipe>();
  pipe->moveLine = rig.world.CreateObject("MoveLine", root)->AddComponent<LineRenderer>();
  pipe->lockedLine = rig.world.CreateObject("LockedLine", root)->AddComponent<LineRenderer>();
  std::vector<SpriteRenderer*> sprites;
  for (int i = 0; i < 3; ++i) {
    GameObject* point = rig.world.CreateObject("Point", root);
    sprites.push_back(point->AddComponent<SpriteRenderer>());
    pipe->trans.emplace_back(point);
  }
  root->SetActive(true);
  for (SpriteRenderer* s : sprites) EXPECT_FALSE(s->IsEnabled());
  // moveLine gets one position per spine point, here three, while lockedLine has a fixed number
  // that does not depend on them.
  EXPECT_EQ(pipe->moveLine->PositionCount(), 3);
  EXPECT_EQ(pipe->lockedLine->PositionCount(), MoveablePipe::kLockedLinePoints);
}

TEST(PipeModelTest, AuthoringStepRunsOnlyWhileTheLevelIsBuilding) {
  testing::PipeRig rig;
  GameObject* level = rig.world.CreateObject("Level");
  Map* map = level->AddComponent<Map>();
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180, level);
  pipe->renderDuoiOng = rig.world.CreateObject("TailSprite", &pipe->Owner())->AddComponent<SpriteRenderer>();
  pipe->tranformCheckInit = rig.world.CreateObject("Check", &pipe->Owner());
  pipe->type = MoveablePipe_Type::One_Mouth;

  // One_Mouth is already set, yet the tail stays movable, because isBuilding on the level's Map is
  // still false.
  pipe->OnEditorChangeValue();
  EXPECT_TRUE(pipe->duoiOng->canMove) << "not building: nothing changes";

  map->isBuilding = true;
  pipe->OnEditorChangeValue();
  EXPECT_FALSE(pipe->duoiOng->canMove);
  EXPECT_FLOAT_EQ(pipe->renderDuoiOng->color.r, MoveablePipe::kOneMouthTailGrey);
  // The marker follows isConnectInitial, which this test has not set yet; it appears below once
  // the flag is true.
  EXPECT_FALSE(pipe->tranformCheckInit->IsActiveSelf());
  // Going back to two mouths must undo the earlier step: the tail moves again and its sprite
  // returns to white.
  pipe->type = MoveablePipe_Type::Two_Mouth;
  pipe->isConnectInitial = true;
  pipe->OnEditorChangeValue();
  EXPECT_TRUE(pipe->duoiOng->canMove);
  EXPECT_EQ(pipe->renderDuoiOng->color, Color(1, 1, 1, 1));
  EXPECT_TRUE(pipe->tranformCheckInit->IsActiveSelf());
}

}  // namespace
}  // namespace sluice

// Drawing an elastic pipe: the tube's four path points, the mesh holder that the level shows, hides
// and destroys, and the pipe effect on the two lines.

#include <gtest/gtest.h>

#include <vector>

#include "core/map.h"
#include "engine/render/mesh_renderer.h"
#include "engine/random.h"
#include "pipe_rig.h"

namespace sluice {
namespace {

using testing::Pos;

// Checks the drawn shape of an elastic pipe at three levels: the tube path's points, the lifetime
// of its mesh object, and the width curves of its lines. PipeRig builds a fresh world and pipe in
// every test, so no state passes between them. Some checks call the pipe's draw or effect method
// directly, before a frame has run; others step frames and let the pipe react to its mouths'
// liquid counts. Positions are compared per component within 1e-4, because they pass through
// rotations and frame conversions.
void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

std::vector<WidthKey> Keys(const LineRenderer* line) { return line->widthCurve.Keys(); }

TEST(PipeDrawTest, TheTubeRunsFromTheTailToTheHeadLeavingEachAlongItsBody) {
  testing::PipeRig rig;
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180);
  GameObject& tube = pipe->tubePath->Owner();
  // Moving and turning the tube makes local and world points differ. At the origin and unrotated
  // they would be equal, and a missing conversion would go unnoticed.
  tube.SetPosition({5, 1, 0});  // the path's own frame: the points are converted into it
  tube.SetRotationZ(90);
  pipe->DrawPipeVer2();

  // Both handles sit one unit from their end, against that end's right axis. The tail at x = 0
  // points along +x, so its handle is at -1; the head at x = 2 is turned 180 degrees, so its
  // handle is at 3.
  const Vec3 world[4] = {{0, 0, 0}, {-1, 0, 0}, {3, 0, 0}, {2, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    ExpectNear(pipe->tubePath->WorldPoints()[static_cast<size_t>(i)], world[i], "world point");
    ExpectNear(pipe->tubePath->Point(i), tube.InverseTransformPoint(world[i]), "local point");
  }
  GameObject* holder = pipe->tubeMesh()->MeshHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(holder->IsChildOf(&pipe->Owner())) << "the mesh lives outside the pipe's subtree";
  ASSERT_TRUE(holder->GetComponent<MeshRenderer>()->mesh);
  EXPECT_FALSE(holder->GetComponent<MeshRenderer>()->mesh->positions.empty());
}

TEST(PipeDrawTest, TheLevelShowsHidesAndDestroysThePipeMeshes) {
  testing::PipeRig rig;
  GameObject* level = rig.world.CreateObject("Level");
  Map* map = level->AddComponent<Map>();
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180, level);
  rig.Frames(1);
  ASSERT_EQ(map->moveablePipes.size(), 1u);
  // Held as a Ref, not a raw pointer, because the test later asks whether the object still exists.
  Ref<GameObject> holder = pipe->tubeMesh()->MeshHolder();
  ASSERT_TRUE(holder);

  // The holder is not a child of the pipe, so deactivating the level does not reach it;
  // ShowAllPipe has to be called as well.
  level->SetActive(false);
  EXPECT_TRUE(holder->IsActiveSelf()) << "hiding the level does not hide the mesh";
  map->ShowAllPipe(false);
  EXPECT_FALSE(holder->IsActiveSelf());
  level->SetActive(true);
  map->ShowAllPipe(true);
  rig.Frames(1);
  EXPECT_TRUE(holder->IsActiveSelf());
  EXPECT_EQ(pipe->tubeMesh()->MeshHolder(), holder.Get()) << "the redraw keeps the same holder";

  map->DestroyAllPipe();
  rig.Frames(1);
  EXPECT_FALSE(holder);

  // Destroying the level takes the mesh it drew since.
  Ref<GameObject> next = pipe->tubeMesh()->MeshHolder();
  // The frame that destroyed the old holder also left the pipe with a new one, so destroying the
  // level has a live mesh to remove.
  ASSERT_TRUE(next);
  rig.world.Destroy(level);
  rig.Frames(1);
  EXPECT_FALSE(next);
}

TEST(PipeEffectTest, BulgesTravelAlongMoveLineFromTheCycleOffset) {
  testing::PipeRig rig;
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180);
  ASSERT_EQ(Time::DeltaTime(), 0) << "before the first frame the phase does not advance";
  // At phase 0.9 the inner keys lie a quarter cycle apart: 0.9, 0.65, 0.4 and 0.15, alternating
  // 0.85 and 0.67. The keys at 0 and 1 stay at the resting width 0.67.
  pipe->timerCount = 0.9f;
  pipe->PlayPiPeEffect();
  const std::vector<WidthKey> want = {{0, 0.67f}, {0.15f, 0.67f}, {0.4f, 0.85f}, {0.65f, 0.67f},
                                      {0.9f, 0.85f}, {1, 0.67f}};
  const std::vector<WidthKey> got = Keys(pipe->moveLine.Get());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].time, want[i].time, 1e-5f) << i;
    EXPECT_FLOAT_EQ(got[i].value, want[i].value) << i;
  }
  EXPECT_EQ(pipe->test.Keys(), got);

  // lockedLine breathes: both keys follow one sine of the phase in degrees.
  const std::vector<WidthKey> breath = Keys(pipe->lockedLine.Get());
  ASSERT_EQ(breath.size(), 2u);
  // The phase is in degrees, hence the conversion. Between 5 and 9 degrees the first key lies
  // between about 0.6735 and 0.6763.
  const float s = std::sin(pipe->timerCount2 * 3.1415927f / 180.0f);
  EXPECT_GE(pipe->timerCount2, 5);
  EXPECT_LE(pipe->timerCount2, 9);
  EXPECT_FLOAT_EQ(breath[0].value, 0.67f + 0.04f * s);
  EXPECT_FLOAT_EQ(breath[1].value, 0.67f + 0.03f * s);

  // The phase advances by the frame time times a speed of 0.5 to 1.0.
  Random::Seed(7);
  pipe->timerCount = 0;
  MoveAbleMouth* head = pipe->dauOng.Get();
  auto* source = rig.world.CreateObject("Water")->AddComponent<WaterMouth>();
  source->giotNuocCount = 1;
  head->groupWaterMouth.emplace_back(source);
  // Ten frames of 0.1 s make one second, so the phase reached equals the average speed.
  rig.Frames(10, 0.1f);
  EXPECT_GE(pipe->timerCount, 0.5f - 1e-5f);
  EXPECT_LE(pipe->timerCount, 1.0f + 1e-5f);
}

TEST(PipeEffectTest, ThePulseEndsFiftyMillisecondsAfterTheLiquidAndTheLinesRest) {
  testing::PipeRig rig;
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2, 0, 0}, 180);
  auto* source = rig.world.CreateObject("Water")->AddComponent<WaterMouth>();
  pipe->dauOng->groupWaterMouth.emplace_back(source);
  const std::vector<WidthKey> flat = {{0, 0.67f}, {1, 0.67f}};

  rig.Frames(2, 0.01f);
  EXPECT_FALSE(pipe->isPlayPipeEffect);
  EXPECT_EQ(Keys(pipe->moveLine.Get()), flat);
  EXPECT_EQ(Keys(pipe->lockedLine.Get()), flat);

  source->giotNuocCount = 3;
  rig.Frames(5, 0.01f);
  EXPECT_TRUE(pipe->isPlayPipeEffect);
  EXPECT_EQ(Keys(pipe->moveLine.Get()).size(), 6u);

  // The first frame without liquid starts the wait: 0.04 s later the pulse still runs, 0.06 s later
  // it has ended.
  source->giotNuocCount = 0;
  rig.Frames(5, 0.01f);
  EXPECT_TRUE(pipe->isPlayPipeEffect) << "0.04 s after";
  EXPECT_EQ(Keys(pipe->moveLine.Get()).size(), 6u) << "still pulsing";
  rig.Frames(2, 0.01f);
  EXPECT_FALSE(pipe->isPlayPipeEffect) << "0.06 s after";
  // The widths are read one frame after the flag has fallen, which leaves the pipe a frame to
  // flatten both lines.
  rig.Frames(1, 0.01f);
  EXPECT_EQ(Keys(pipe->moveLine.Get()), flat);
  EXPECT_EQ(Keys(pipe->lockedLine.Get()), flat);
}

}  // namespace
}  // namespace sluice

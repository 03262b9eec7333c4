// `sluice monkey`: a short run on a real level passes and repeats with its seed, bad options are
// refused, and the checker catches each broken invariant when one is broken by hand in a live level.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/cmd_monkey_checker.h"
#include "characters/character_tank.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_pool.h"
#include "pipes/moveable_pipe.h"
#include "pipes/pipe_geometry.h"
#include "support/catalogue.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;

// The whole output must be the one summary line, since regex_match allows nothing before or after
// it. The counts are left open because they depend on how the events play out.
TEST(MonkeyCommand, AShortRunOnLevelOnePassesAndRepeatsWithItsSeed) {
  const std::string args = "monkey --level 1 --events 200 --seed 11";
  CommandRun r = RunSluice(args);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("monkey: level 1 seed 11: 200 events, [0-9]+ frames, [0-9]+ plugs, "
                                                 "[0-9]+ unplugs, [0-9]+ loads, [0-9]+ wins, [0-9]+ losses, "
                                                 "outcome (none|win|lose)\n")))
      << r.out;
  // A second process with the same seed must print the same line, so frame count, tallies and
  // outcome all have to agree.
  EXPECT_EQ(RunSluice(args).out, r.out);
}

// Guards against a run that passes because its events never touch a pipe: with this seed at least
// one plug and one unplug must happen.
TEST(MonkeyCommand, PlugsAndUnplugsOnTheLevelWithAReachableMouth) {
  CommandRun r = RunSluice("monkey --level 2 --events 150 --seed 5");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("([0-9]+) plugs, ([0-9]+) unplugs"))) << r.out;
  EXPECT_GT(std::stoi(m[1]), 0) << r.out;
  EXPECT_GT(std::stoi(m[2]), 0) << r.out;
}

TEST(MonkeyCommand, RefusesBadOptionsNamingThemAndLevelsOutsideTheCatalogue) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"monkey --events 10", "--level"},
      {"monkey --level 0 --events 10", "--level"},
      {"monkey --level one --events 10", "--level"},
      {"monkey --level 1", "--events"},
      {"monkey --level 1 --events -5", "--events"},
      {"monkey --level 1 --events 10x", "--events"},
      {"monkey --level 1 --events 10 --skip droplets", "--skip"},
  };
  for (const Case& c : cases) {
    CommandRun r = RunSluice(c.args, true);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << c.args << "\n" << r.out;
  }
  // A level number the catalogue lacks is the level's failure to start, as for `sim --level`.
  testing_support::ThreeLevelAssets three;
  CommandRun missing = RunSluice("monkey --level 4 --events 10", true, three.Path().string());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out,
            "data/ReferenceData.json: /fields/stringOfMaps: level 4 is not in the catalogue (levels 1 to 3)\n"
            "monkey: level 4 did not start\n");
}

// A catalogued level live in the game scene, built (its start step run), with a checker that has
// seen its load.
class MonkeyChecks : public ::testing::Test {
 protected:
  // Store and library come first so that they are the current ones while the scene loads. The step
  // then runs the scene's start step, after which Load can use Game::Instance.
  MonkeyChecks() {
    store_->MakeCurrent();
    library_.MakeCurrent();
    library_.LoadScene("scenes/GamePlay", &world_);
    PhysicsWorld::Ensure(world_);
    world_.Step(kFrame);
  }
  // Steps once between LoadMap and BeginLevel so that the level is built when the checker takes
  // its notes. The joins and outcome counts of that moment are the base that later checks compare
  // with.
  Map& Load(int level) {
    Game::Instance->LoadMap(level);
    world_.Step(kFrame);
    Map* map = Game::Instance->currentPlayingMap.Get();
    checker_.BeginLevel(*map, *Game::Instance);
    return *map;
  }
  // An empty string means no fault; otherwise the text opens with the broken rule, such as "mouth
  // link" or "outcome".
  std::string Check(Map& map) { return checker_.Check(map, *Game::Instance, Camera::Main(), WaterPool::Instance()); }
  template <class T>
  T* Mouth(Map& map, const char* path) {
    // The path starts at the map's object and must exist, as the result of Find is used unchecked.
    return map.Owner().Find(path)->GetComponent<T>();
  }

  static constexpr float kFrame = 1.0f / 60.0f;
  // Declared before the world and so destroyed after it, since members go in reverse order.
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  AssetLibrary library_;
  World world_;
  MonkeyChecker checker_;
};

// A plug is recorded in four places: connectingMouth on the pipe end and on the fixed mouth, and
// connectWaterMouth on each. The test first breaks these one at a time and repairs each before the
// next, so that every message is seen for its own fault.
TEST_F(MonkeyChecks, APlugMustBeMutual) {
  Map& map = Load(2);  // the pipe starts plugged at both ends
  ASSERT_EQ(Check(map), "");
  MoveablePipe* pipe = map.moveablePipes[0].Get();
  MoveAbleMouth* head = pipe->dauOng.Get();
  WaterMouth* seat = head->connectingMouth.Get();
  ASSERT_NE(seat, nullptr);

  seat->connectingMouth = nullptr;
  EXPECT_EQ(Check(map), "mouth link: ElasticPipe1/Head is plugged into FixedPipeB/Up, whose connectingMouth is none");
  seat->connectingMouth = head;

  seat->OnDisconnectMouth(head);
  EXPECT_EQ(Check(map),
            "mouth link: FixedPipeB/Up has ElasticPipe1/Head plugged in but does not list it in connectWaterMouth");
  seat->OnConnectWithMouth(head);
  head->OnDisconnectMouth(seat);
  EXPECT_EQ(Check(map), "mouth link: ElasticPipe1/Head is plugged into FixedPipeB/Up but does not list it in connectWaterMouth");
  head->OnConnectWithMouth(seat);
  EXPECT_EQ(Check(map), "");

  // A half-done unplug: the end lets go but the mouth still lists it.
  head->connectingMouth = nullptr;
  // With both references and the head's own list cleared, the entry in the mouth's list is the
  // only trace left.
  seat->connectingMouth = nullptr;
  head->OnDisconnectMouth(seat);
  EXPECT_EQ(Check(map), "mouth link: FixedPipeB/Up lists the pipe end ElasticPipe1/Head in connectWaterMouth but it is not plugged in");
}

// Unlike a pipe's plug, a join between fixed mouths is compared with those present at BeginLevel:
// losing one and gaining one are both faults.
TEST_F(MonkeyChecks, BuildJoinsOfTouchingFixedMouthsAreOneWayButKept) {
  Map& map = Load(3);
  ASSERT_EQ(Check(map), "") << "the tank's outlet and the pipe below it are joined at build";
  auto* upper = Mouth<ImMoveAbleMouth>(map, "FixedPipe1/Up");
  ASSERT_NE(upper->connectingMouth.Get(), nullptr);

  Ref<WaterMouth> joined = upper->connectingMouth;
  upper->connectingMouth = nullptr;
  // Only the start is compared, as the name of the joined mouth follows.
  EXPECT_EQ(Check(map).rfind("mouth link: FixedPipe1/Up lost its build join to ", 0), 0u);
  upper->connectingMouth = joined;

  auto* lower = Mouth<ImMoveAbleMouth>(map, "FixedPipe2/Up");
  lower->MakeOriginConnectWithImMoveableMouth(Mouth<ImMoveAbleMouth>(map, "FixedPipe3/Down"));
  EXPECT_EQ(Check(map), "mouth link: FixedPipe2/Up is joined to the fixed mouth FixedPipe3/Down, a join the build did not make");
}

// Purple breaks a glass tank, and the tank's feed pipe goes with the glass: the join of its mouth to
// the pipe above goes too, and is not a lost join (level 35: the glass tank fed by the pipe "Target").
TEST_F(MonkeyChecks, AJoinGoesWithTheBrokenGlassTanksFeedPipe) {
  Map& map = Load(35);
  ASSERT_EQ(Check(map), "");
  CharacterTank* tank = map.Owner().Find("GlassTank")->GetComponentInChildren<CharacterTank>();
  ASSERT_NE(tank, nullptr);
  tank->OnPlayerBuff();
  EXPECT_EQ(Check(map), "") << "in the frame the glass breaks";
  world_.Step(kFrame);
  EXPECT_EQ(Check(map), "") << "once the feed pipe is gone";
}

// Places the head by angle and distance around the anchored tail, angle 0 being straight along the
// pipe's body. The good rows reach 1.1 and 2.9 units and 134 degrees to either side; the bad ones,
// at 0.8 and 3.2 units and from 140 degrees on, bracket the limits from outside.
TEST_F(MonkeyChecks, AHalfPluggedPipeKeepsToItsBandAndSector) {
  Map& map = Load(1);  // the tail hangs from a fixed mouth, the head is free
  MoveablePipe* pipe = map.moveablePipes[0].Get();
  GameObject& head = pipe->dauOng->Owner();
  const Vec3 anchor = pipe->duoiOng->Owner().Position();
  const Vec3 body = -pipe->duoiOng->Owner().Right();
  struct Case {
    float angle, distance;
    bool good;
  } cases[] = {
      {0, 1.5f, true},   {134, 2.9f, true},  {-134, 1.1f, true}, {0, 3.2f, false},
      {0, 0.8f, false},  {140, 2, false},    {-140, 2, false},   {180, 2, false},
  };
  for (const Case& c : cases) {
    // The limits are the same for a held pipe and one at rest; only the message differs.
    for (bool held : {false, true}) {
      pipe->isMoving = held;
      // No step runs between this move and the check, so the game cannot pull the head back first.
      head.SetPosition(anchor + pipe_geometry::Rotate(body, c.angle) * c.distance);
      const std::string fault = Check(map);
      EXPECT_EQ(fault.empty(), c.good) << c.angle << " degrees, " << c.distance << " units: " << fault;
      if (!c.good) {
        EXPECT_EQ(fault.rfind("pipe limits: ElasticPipe1/Head" + std::string(held ? " (held)" : ""), 0), 0u) << fault;
      }
    }
  }
}

TEST_F(MonkeyChecks, ActiveDropletsStayInTheLevelsBounds) {
  Map& map = Load(1);
  world_.Step(kFrame);  // the free head sprays
  ASSERT_EQ(Check(map), "");
  std::vector<GiotNuoc*> flying = WaterPool::Instance()->Owner().GetComponentsInChildren<GiotNuoc>();
  ASSERT_FALSE(flying.empty());
  const Camera* camera = Camera::Main();
  const float edge = camera->orthographicSize + MonkeyChecker::kBoundsMargin;
  // Half a unit below the lowest height allowed, which is orthographicSize plus the margin under
  // the camera.
  flying[0]->Owner().SetPosition(camera->Owner().Position() + Vec3{0, -edge - 0.5f, 0});
  EXPECT_EQ(Check(map).rfind("droplet bounds: droplet ", 0), 0u);
  // The droplet is still out of bounds; the check is merely switched off for this checker.
  checker_.Skip(MonkeyCheck::DropletBounds);
  EXPECT_EQ(Check(map), "");
  // A new checker has nothing skipped, so its empty result comes from the droplet being inactive.
  MonkeyChecker fresh;
  fresh.BeginLevel(map, *Game::Instance);
  flying[0]->Owner().SetActive(false);  // a pooled droplet away from the level is no fault
  EXPECT_EQ(fresh.Check(map, *Game::Instance, camera, WaterPool::Instance()), "");
}

// The checker judges how far the counts in Game have grown since BeginLevel: 1 loss + 1 win = 2 is
// a fault, and after the second BeginLevel the same totals count as 0.
TEST_F(MonkeyChecks, AtMostOneOutcomePerLoad) {
  Map& map = Load(1);
  Game::Instance->loseCount += 1;
  EXPECT_EQ(Check(map), "");
  Game::Instance->winCount += 1;
  EXPECT_EQ(Check(map), "outcome: 2 outcomes in one level load (wins 1, losses 1 since start-up)");
  checker_.BeginLevel(map, *Game::Instance);  // a new load starts the count again
  EXPECT_EQ(Check(map), "");
}

}  // namespace
}  // namespace sluice

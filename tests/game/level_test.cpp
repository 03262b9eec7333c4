// The level: the start step's collections, the flow run with a trigger tank's nested run, the end
// decision and its precedence, the hint copy, and the stored collections that lint checks.

#include <gtest/gtest.h>

#include "support/run_sluice.h"

#include <cstdio>
#include <sys/wait.h>

#include "characters/character.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "game_fixture.h"
#include "hints/hint_parameter.h"
#include "liquid/trigger_tank.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"
#include "pipes/gameplay_controller.h"
#include "pipes/im_moveable_pipe.h"
#include "pipes/moveable_pipe.h"

namespace sluice {
namespace {

using testing::GameScene;
using testing::RunSeconds;

// Members are destroyed in reverse order of declaration, so the scene and the world go first,
// while the store and the library that were made current still exist.
class LevelTest : public ::testing::Test {
 protected:
  LevelTest() : library_(testing::FixtureRoot()) {
    library_.MakeCurrent();
    store_->MakeCurrent();
  }
  // The game scene with the fixture levels Duel, Lonely and Flow as levels 1 to 3; `level` is loaded
  // and its start step has run.
  Map* Play(int level) {
    // Levels are numbered from 1 in this order, so Play(3) loads Flow.
    scene_ = GameScene::Build(world_, {"levels/Duel", "levels/Lonely", "levels/Flow"});
    world_.Step(1.0f / 60.0f);
    scene_.game->LoadMap(level);
    // The start step runs inside this step. Tests read the level's collections straight after
    // Play, so it must not return earlier.
    world_.Step(1.0f / 60.0f);
    return scene_.game->currentPlayingMap.Get();
  }
  AssetLibrary library_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  World world_;
  GameScene scene_;
};

TEST_F(LevelTest, EndIsDecidedOneSecondAfterTheDecidingDeath) {
  Map* map = Play(1);
  ASSERT_NE(map, nullptr);
  Enemy* foe1 = map->enemys[0].Get();
  Enemy* foe2 = map->enemys[1].Get();
  Player* hero = map->player.Get();
  EXPECT_EQ(foe1->Owner().Name(), "Foe1");

  foe1->Die();
  // One of two enemies is dead, and 1.5 s is longer than the one second delay, so a countdown
  // wrongly started by the first death would show here.
  RunSeconds(world_, 1.5);
  EXPECT_FALSE(map->isEndGame);
  foe2->Die();
  // The decision is taken within Die itself. Only the counted result waits for the second to pass.
  EXPECT_TRUE(map->isEndGame);
  // The two runs add up to 1.05 s, which brackets the one second mark with 0.05 s on either side.
  RunSeconds(world_, 0.95);
  EXPECT_EQ(scene_.game->winCount, 0);
  RunSeconds(world_, 0.1);
  EXPECT_EQ(scene_.game->winCount, 1);
  EXPECT_EQ(hero->animTrack0, "LOL");
  EXPECT_TRUE(hero->animTrack0Loop);

  hero->Die();  // a moment later: changes nothing
  // Three seconds outlast another full delay, so a second decision caused by the late death would
  // have been counted by now.
  RunSeconds(world_, 3.0);
  EXPECT_EQ(scene_.game->winCount, 1);
  EXPECT_EQ(scene_.game->loseCount, 0);
}

TEST_F(LevelTest, ThePlayersDeathTakesPrecedence) {
  Play(1);
  for (bool playerFirst : {true, false}) {
    SCOPED_TRACE(playerFirst ? "player dead before the last enemy's notification" : "player's own notification");
    // Each pass loads the level again for living characters, and every pointer is fetched anew
    // after the step.
    scene_.game->LoadMap(1);
    world_.Step(1.0f / 60.0f);
    Map* map = scene_.game->currentPlayingMap.Get();
    Player* hero = map->player.Get();
    Enemy* foe1 = map->enemys[0].Get();
    Enemy* foe2 = map->enemys[1].Get();
    // The counts belong to the game, not to the level, so each pass compares against its own
    // starting values.
    const int wins = scene_.game->winCount, losses = scene_.game->loseCount;
    if (playerFirst) {
      // Setting isDie directly skips Die and its notification, so foe2's death is the only event
      // the level hears. By then everyone is dead, and the loss must still win over the "all
      // enemies dead" rule.
      hero->isDie = true;  // dead, its notification not yet delivered
      foe1->isDie = true;
      foe2->Die();
    } else {
      // The reverse case: both enemies are already dead without the level having been told, and
      // the player's death is the one notification. Testing the enemies first would count a win
      // here.
      foe1->isDie = true;
      foe2->isDie = true;
      hero->Die();
    }
    RunSeconds(world_, 1.1);
    EXPECT_EQ(scene_.game->loseCount, losses + 1);
    EXPECT_EQ(scene_.game->winCount, wins);
    EXPECT_NE(foe1->animTrack0, "LOL (luc nhan vat chinh chet)") << "dead enemies do not celebrate";
  }
}

TEST_F(LevelTest, LivingEnemiesCelebrateALoss) {
  Map* map = Play(1);
  map->player->Die();
  RunSeconds(world_, 1.1);
  EXPECT_EQ(map->enemys[0]->animTrack0, "LOL (luc nhan vat chinh chet)");
  EXPECT_EQ(map->enemys[1]->animTrack0, "LOL");
  EXPECT_TRUE(map->enemys[1]->animTrack0Loop);
}

// With an empty enemy list, "every enemy is dead" is trivially true. The two second wait shows
// that this alone does not end the level as a win.
TEST_F(LevelTest, ALevelWithoutEnemiesCanOnlyBeLost) {
  Map* map = Play(2);
  ASSERT_TRUE(map->enemys.empty());
  RunSeconds(world_, 2.0);
  EXPECT_FALSE(map->isEndGame);
  map->player->Die();
  RunSeconds(world_, 1.1);
  EXPECT_EQ(scene_.game->loseCount, 1);
  EXPECT_EQ(scene_.game->winCount, 0);
}

// The first call fixes the result. The later calls arrive at 0.5 s, while that result is still
// pending, and neither replaces it nor adds another: the sum shows one result, winCount shows
// which.
TEST_F(LevelTest, CallEndGameRunsOnce) {
  Map* map = Play(1);
  map->CallEndGame(true);
  RunSeconds(world_, 0.5);
  map->CallEndGame(false);
  map->CallEndGame(true);
  RunSeconds(world_, 3.0);
  EXPECT_EQ(scene_.game->winCount + scene_.game->loseCount, 1);
  EXPECT_EQ(scene_.game->winCount, 1);
}

TEST_F(LevelTest, FlowReachesATriggerTankAndItsNestedRun) {
  Map* map = Play(3);
  ASSERT_NE(map, nullptr);
  GameObject& root = map->Owner();
  // The path is relative to the level's root and must name an existing object, because the result
  // of Find is dereferenced at once.
  auto mouth = [&](const char* path) { return root.Find(path)->GetComponent<WaterMouth>(); };
  // Collected in hierarchy order; the trigger tank marked its two mouths as (trigger) start mouths.
  std::vector<std::string> names;
  for (auto& m : map->waterMouths) names.push_back(m->Owner().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Outlet", "Up", "Down", "M1", "M2", "Exit"}));
  // Counted again after the second status change, which must not add the trigger mouths a second
  // time.
  ASSERT_EQ(map->startMouths.size(), 3u);
  EXPECT_EQ(root.Find("Trigger/Center1")->LocalRotationZ(), -90.0f);

  // The pipe's two mouths were joined to each other; the lavie reached both.
  EXPECT_EQ(mouth("Pipe/Down")->GetSprayStatus(), SprayStatus::lavie);
  // The trigger tank subscribed when it woke, so the level's first computation already opened it.
  WaterMouth* m1 = mouth("Trigger/Center1/M1");
  WaterMouth* m2 = mouth("Trigger/Center2/M2");
  // The impact on M1 is only recorded; it is what opens the tank. M2 then starts the nested run
  // with the tank's own liquid, so Exit holds acid although the outer run carried lavie.
  EXPECT_TRUE(m1->isImpacted);
  EXPECT_TRUE(m1->sprayStatusS.empty()) << "a trigger mouth takes nothing in";
  EXPECT_TRUE(m2->isTriggerOn);
  EXPECT_EQ(m2->sprayStatusS, (std::vector<SprayStatus>{SprayStatus::acid}));
  EXPECT_EQ(mouth("Exit")->GetSprayStatus(), SprayStatus::acid);
  EXPECT_EQ(root.Find("Trigger/Bubbles")->LocalRotationZ(), -90.0f);
  // The list is restarted for each run. If the outer run's mouths were kept, Down and M1 would be
  // in it as well and the size would exceed 2.
  EXPECT_EQ(map->checkedMouths.size(), 2u) << "the last run was the nested one from M2: M2, Exit";

  // A second status change starts from nothing again.
  GameplayController::Instance()->OnStatusChange.Raise();
  EXPECT_EQ(mouth("Exit")->GetSprayStatus(), SprayStatus::acid);
  EXPECT_EQ(map->startMouths.size(), 3u);
}

TEST_F(LevelTest, DisabledLevelStopsListeningToStatusChanges) {
  Map* map = Play(3);
  WaterMouth* exit = map->Owner().Find("Exit")->GetComponent<WaterMouth>();
  EXPECT_EQ(exit->GetSprayStatus(), SprayStatus::acid);
  scene_.game->ShowMap(false);
  EXPECT_FALSE(map->Owner().IsActiveSelf());
  // Cleared by hand because the acid of the first computation would otherwise still be there, and
  // the check below could not tell an old result from a new one.
  exit->ResetListSprayStatus();
  GameplayController::Instance()->OnStatusChange.Raise();
  EXPECT_EQ(exit->GetSprayStatus(), SprayStatus::none) << "no computation while hidden";
  scene_.game->ShowMap(true);
  GameplayController::Instance()->OnStatusChange.Raise();
  EXPECT_EQ(exit->GetSprayStatus(), SprayStatus::acid);
}

TEST_F(LevelTest, HintCopyPosesItsPipesAndTakesNoPartInPlay) {
  Map* live = Play(1);
  auto hints = std::make_shared<HintParameter>();
  // The first position and rotation belong to duoiOng, the second pair to dauOng, as the checks
  // below show: (1, 2) at 90 degrees and (3, 4) at -45.
  PipeParameter pose({1, 2, 0}, {0, 0, 90}, {3, 4, 0}, {0, 0, -45});
  // One pose is stored for level 4 while the Hose level has two elastic pipes, so the second pipe
  // has no record.
  hints->CreateAndAddHint(4, {pose});
  scene_.data->hintParameter = AssetRef<HintParameter>(hints);

  auto copy = [&](int mapOrder) {
    Map* hint = library_.Instantiate("levels/Hose")->GetComponent<Map>();
    // The order must be set before LoadHint, which picks the records by it: 4 finds the pose
    // above, 9 finds nothing.
    hint->mapOrder = mapOrder;
    hint->LoadHint();
    return hint;
  };
  Map* posed = copy(4);
  EXPECT_TRUE(posed->isHint);
  MoveablePipe* first = posed->moveablePipes[0].Get();
  EXPECT_EQ(first->dauOng->Owner().Position(), Vec3(3, 4, 0));
  EXPECT_FLOAT_EQ(first->dauOng->Owner().RotationZ(), -45.0f);
  EXPECT_EQ(first->duoiOng->Owner().Position(), Vec3(1, 2, 0));
  EXPECT_FLOAT_EQ(first->duoiOng->Owner().RotationZ(), 90.0f);
  MoveablePipe* second = posed->moveablePipes[1].Get();
  EXPECT_EQ(second->dauOng->Owner().Position(), Vec3(5, 0, 0)) << "no record: the authored pose stays";

  // Capturing begins after the first copy, so the count covers the copy for level 9 alone.
  LogCapture log;
  copy(9);
  EXPECT_EQ(log.Count("hint NULL"), 2) << "once per elastic pipe when the level has no records";

  world_.Step(1.0f / 60.0f);
  EXPECT_TRUE(posed->imMouths.empty()) << "the start step did not run";
  // The hint copy has its own player. That death must end neither the copy nor the live level
  // beside it.
  posed->player->Die();
  RunSeconds(world_, 1.5);
  EXPECT_FALSE(posed->isEndGame);
  EXPECT_FALSE(live->isEndGame);
  EXPECT_EQ(scene_.game->loseCount, 0);
}

TEST(StoredCollectionsTest, DisagreementsAreReported) {
  AssetLibrary library(testing::FixtureRoot());
  World world;
  auto check = [&](const char* name) {
    // No world step runs before the check, so the collections are compared as they were stored.
    GameObject* root = library.Instantiate(name);
    return root->GetComponent<Map>()->StoredCollectionFaults();
  };
  EXPECT_TRUE(check("levels/Duel").empty());
  // A collection of the wrong size gives one line with both counts. One of the right size gives a
  // line for each misplaced entry, so two swapped enemies make two lines.
  EXPECT_EQ(check("levels/BadStore"),
            (std::vector<std::string>{"waterMouths: stores 1 entries, the level holds 2",
                                      "imMoveablePipes: stores 0 entries, the level holds 1",
                                      "imMouths: stores 0 entries, the level holds 2",
                                      "enemys: entry 0 is 'Foe2', in hierarchy order it is 'Foe1'",
                                      "enemys: entry 1 is 'Foe1', in hierarchy order it is 'Foe2'"}));
}

using testing_support::CommandRun;
using testing_support::RunSluice;

TEST(LevelLintTest, CatalogueAndStoredCollections) {
  const std::string root = testing::FixtureRoot().string();
  CommandRun catalogue = RunSluice("lint --assets '" + root + "' '" + root + "/data/Catalogue.json'");
  EXPECT_EQ(catalogue.exitCode, 1);
  // The path counts from 0 and levels from 1, so index 2 is level 3. Comparing the whole output
  // also shows that the other entries raise nothing.
  EXPECT_EQ(catalogue.out,
            "data/Catalogue.json: /fields/stringOfMaps/2: level 3 names 'levels/Missing', which is not a good "
            "level template\n");

  CommandRun store = RunSluice("lint --assets '" + root + "' '" + root + "/levels/BadStore.json'");
  EXPECT_EQ(store.exitCode, 1);
  // Searched for rather than compared whole, since this level has further disagreements that print
  // lines of their own.
  EXPECT_NE(store.out.find("levels/BadStore.json: /components/0/Map/enemys: stored collection disagrees with the "
                           "level's subtree (entry 0 is 'Foe2', in hierarchy order it is 'Foe1')\n"),
            std::string::npos)
      << store.out;

  CommandRun good = RunSluice("lint --assets '" + root + "' '" + root + "/levels/Duel.json'");
  EXPECT_EQ(good.exitCode, 0) << good.out;
}

}  // namespace
}  // namespace sluice

// The level spine on the real game scene and the catalogued levels: every level builds its
// connections, liquid flows and sprays, a level is won through its figures' deaths, and `sluice sim`
// reports a level run.

#include <gtest/gtest.h>

#include "support/catalogue.h"
#include "support/run_sluice.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "characters/character.h"
#include "core/game.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/json_value.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"
#include "liquid/water_pool.h"
#include "pipes/gameplay_controller.h"
#include "pipes/moveable_pipe.h"
#include "progress/data_player.h"
#include "ui/end_game_ui.h"
#include "ui/game_ui.h"

namespace sluice {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets its own in-memory store, asset library and world with the game scene loaded but
// no level; a test then calls Load for a level and Run to let time pass. The members are declared
// in dependency order: they are destroyed in reverse, so the world goes first, while the library
// and the store it was built on still exist.
class LevelSpine : public ::testing::Test {
 protected:
  // The store and library are made current before the scene loads, and one step runs so that the
  // scene has started before a test uses Game::Instance. An ASSERT cannot be used in a
  // constructor, so the load's result is kept in scene_ for a test to check.
  LevelSpine() {
    store_->MakeCurrent();
    library_.MakeCurrent();
    scene_ = library_.LoadScene("scenes/GamePlay", &world_);
    PhysicsWorld::Ensure(world_);
    world_.Step(kFrame);
  }
  // The returned pointer is raw and lasts only as long as the level. A test that runs on past the
  // level's end needs a Ref to ask whether it still exists.
  Map* Load(int level) {
    Game::Instance->LoadMap(level);
    world_.Step(kFrame);  // the level's start step
    return Game::Instance->currentPlayingMap.Get();
  }
  // The path is looked up from the map's own object and must name an existing one: the result of
  // Find is dereferenced unchecked.
  WaterMouth* Mouth(Map* map, const char* path) { return map->Owner().Find(path)->GetComponent<WaterMouth>(); }
  void Run(double seconds) {
    // The end time is fixed once and whole frames are stepped until the world's clock reaches it,
    // so a run can overshoot by up to a frame. Run(0.5) takes about 30 steps.
    for (double until = world_.GetTime().time + seconds; world_.GetTime().time < until;) world_.Step(kFrame);
  }
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  AssetLibrary library_;
  World world_;
  Scene* scene_ = nullptr;
};

TEST_F(LevelSpine, GameSceneRegistersItsControllers) {
  ASSERT_NE(scene_, nullptr);
  ASSERT_TRUE(Game::Instance);
  EXPECT_EQ(Game::Instance->referenceData->LevelCount(), testing_support::CatalogueLevelCount())
      << "the scene's catalogue is data/ReferenceData.json";
  EXPECT_NE(Game::Instance->uiController->endGameUI(), nullptr);
  EXPECT_TRUE(DataPlayer::IsUnlockedLevel(1));
  // The orthographic size is half the view's height, so 14 means 28 world units from top to
  // bottom. With no main camera the 0 makes the check fail instead of crashing.
  EXPECT_FLOAT_EQ(Camera::Main() ? Camera::Main()->orthographicSize : 0, 14.0f);
}

TEST_F(LevelSpine, LevelOneHangsAPipeFromThePoisonTank) {
  Map* map = Load(1);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->StoredCollectionFaults().empty());
  MoveablePipe* pipe = map->moveablePipes[0].Get();
  EXPECT_EQ(pipe->pipeStatus(), PIPE_STATUS::duoi_ong_connect);
  EXPECT_EQ(pipe->duoiOng->connectingMouth.Get(), Mouth(map, "FixedPipe1/Down"));
  EXPECT_EQ(pipe->dauOng->GetSprayStatus(), SprayStatus::poison);
  EXPECT_EQ(Mouth(map, "FixedPipe2/Down")->GetSprayStatus(), SprayStatus::none);

  Run(0.5);
  int flying = 0;
  // Droplets without a liquid property are skipped. At one droplet a frame, half a second gives
  // about 30, so the bound of 20 leaves room for some to be gone already.
  for (GiotNuoc* d : WaterPool::Instance()->Owner().GetComponentsInChildren<GiotNuoc>())
    flying += d->currentProperty && d->currentProperty->liqid_Type == Liqid_Type::poison ? 1 : 0;
  EXPECT_GT(flying, 20) << "the free head sprays one poison droplet per frame";
}

TEST_F(LevelSpine, LevelTwoStartsWithThePipePluggedAtBothEnds) {
  Map* map = Load(2);
  MoveablePipe* pipe = map->moveablePipes[0].Get();
  EXPECT_EQ(pipe->pipeState(), PIPE_STATE::locked);
  WaterMouth* target = Mouth(map, "FixedPipeB/Up");
  EXPECT_EQ(pipe->dauOng->connectingMouth.Get(), target);
  Vec3 seat = target->connectPosition->Position();
  // Being connected is not enough: the head must also have been moved onto the mouth's seat.
  EXPECT_NEAR(Vec3::Distance(pipe->dauOng->Owner().Position(), seat), 0, 1e-4f);
  EXPECT_EQ(Mouth(map, "FixedPipeB/Down")->GetSprayStatus(), SprayStatus::poison);
  EXPECT_EQ(Mouth(map, "FixedPipeD/Down")->GetSprayStatus(), SprayStatus::none);
  EXPECT_EQ(Mouth(map, "FixedPipeC/Down")->GetSprayStatus(), SprayStatus::acid);
  EXPECT_EQ(Game::Instance->connectCount, 0) << "initial connections are not the player's";
}

TEST_F(LevelSpine, LevelThreeOpensItsTriggerTankOnceThePipeFeedsTheCurve) {
  Map* map = Load(3);
  WaterMouth* upper = Mouth(map, "TriggerTank/Center1/Mouth1");
  EXPECT_EQ(upper->connectingMouth.Get(), Mouth(map, "FixedPipe3/Right")) << "touching fixed mouths are joined";
  EXPECT_FALSE(upper->isImpacted) << "the curve is fed by nothing yet";
  EXPECT_EQ(Mouth(map, "FixedPipe2/Down")->GetSprayStatus(), SprayStatus::none);
  MoveablePipe* pipe = map->moveablePipes[0].Get();
  // The pipe is joined directly, without pointer input, and the status event is then raised by
  // hand. No world step follows, so the flow must reach the curve, the trigger tank and its outlet
  // within these two calls.
  pipe->dauOng->Connect(map->Owner().Find("FixedPipe3/Down")->GetComponent<ImMoveAbleMouth>());
  GameplayController::Instance()->OnStatusChange.Raise();
  EXPECT_TRUE(upper->isImpacted);
  EXPECT_TRUE(Mouth(map, "TriggerTank/Center2/Mouth2")->isTriggerOn);
  EXPECT_EQ(Mouth(map, "FixedPipe2/Down")->GetSprayStatus(), SprayStatus::acid);
}

TEST_F(LevelSpine, WinningLevelOneRecordsEverything) {
  Map* map = Load(1);
  // The Ref turns false when the map is destroyed, whereas the raw pointer would dangle after the
  // second Run below.
  Ref<Map> level = map;
  map->enemys[0]->Die();
  // The win is recorded one second after the deciding death; the extra 0.05 seconds is three
  // frames of slack.
  Run(1.05);
  EXPECT_EQ(Game::Instance->winCount, 1);
  EXPECT_EQ(DataPlayer::CurrentPlayingLevel(), 2);
  EXPECT_TRUE(DataPlayer::IsCompletedLevel(1));
  EXPECT_TRUE(DataPlayer::IsUnlockedLevel(2));
  EXPECT_EQ(DataPlayer::GetStarOfLevel(1), 3);
  // The level is torn down two seconds after the outcome, so about 3.1 seconds after the death the
  // map is gone and the end screen accepts clicks.
  Run(2.05);
  EXPECT_FALSE(level);
  EndGameUI* end = Game::Instance->uiController->endGameUI();
  EXPECT_TRUE(end->canClick);
  EXPECT_TRUE(end->victoryPanel->IsActiveSelf());
  EXPECT_FLOAT_EQ(end->oldIQ(), DataPlayer::GetIQFromIqPercent(16.1f));
  EXPECT_FALSE(GameplayController::Instance()->canControl);
}

TEST_F(LevelSpine, LevelOnesPoisonStreamKillsTheEnemyStandingInIt) {
  Map* map = Load(1);
  Enemy* foe = map->enemys[0].Get();
  GameObject* nozzle = map->moveablePipes[0]->dauOng->sprayDirection.Get();
  ASSERT_NE(nozzle, nullptr);
  // The enemy is moved 1.2 units out along the nozzle's right axis, which puts it in the stream
  // without any pipe being moved.
  foe->Owner().SetPosition(nozzle->Position() + nozzle->Right() * 1.2f);
  Run(0.5);
  EXPECT_GT(foe->posionCount, 10) << "droplets enter the figure's trigger volume";
  EXPECT_FALSE(foe->isDie);
  Run(2.5);
  EXPECT_TRUE(foe->isDie);
  // The fatal droplet is the one that takes the count past health, and later droplets no longer
  // add to it. The win also needs its one second, so the enemy must die by about 2 of the 3
  // seconds run.
  EXPECT_EQ(foe->posionCount, foe->health + 1);
  EXPECT_EQ(Game::Instance->winCount, 1);
}

using testing_support::CommandRun;
using testing_support::RunSluice;

TEST(SimLevel, ReportsALevelRun) {
  CommandRun r = RunSluice("sim --level 2 --seconds 2.5 --seed 3");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["level"].AsInt(), 2);
  EXPECT_EQ((*report)["template"].AsString(), "levels/Map_002");
  EXPECT_EQ((*report)["outcome"].AsString(), "none");
  // 2.5 seconds at 60 frames a second is 150 frames.
  EXPECT_EQ((*report)["frames"].AsInt(), 150);
  EXPECT_EQ((*report)["realTimePlay"].AsInt(), 3);
  EXPECT_EQ((*report)["connectCount"].AsInt(), 0);
  EXPECT_EQ((*report)["stars"].AsInt(), 0);
  EXPECT_EQ((*report)["collections"]["moveablePipes"].AsInt(), 1);
  EXPECT_EQ((*report)["collections"]["enemys"].AsInt(), 2);
  EXPECT_EQ((*report)["store"]["IsUnlockedLevel1"].AsInt(), 1);
  EXPECT_EQ((*report)["store"]["CurrentStylebackground"].AsInt(), 1);
  // The size is asserted first because the next line indexes the list. The event's name carries
  // the level number padded to three digits.
  ASSERT_EQ((*report)["analytics"].Size(), 1u);
  EXPECT_EQ((*report)["analytics"].Items()[0].AsString(), "level_load_002");
  EXPECT_EQ((*report)["errors"].Size(), 0u);
}

TEST(SimLevel, TemplateOutsideTheCatalogueAndRefusedRuns) {
  const std::string file = (std::filesystem::path(SLUICE_TEST_DIR) / "scenarios/levels/Sudden.json").string();
  CommandRun r = RunSluice("sim --template '" + file + "' --frames 90");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  ASSERT_TRUE(report);
  // No --level is given, so the number 7 comes with the template itself, and the report names the
  // template by the path it was passed.
  EXPECT_EQ((*report)["level"].AsInt(), 7);
  EXPECT_EQ((*report)["template"].AsString(), file);
  EXPECT_EQ((*report)["analytics"].Items()[0].AsString(), "level_load_007");
  EXPECT_EQ((*report)["collections"]["player"].AsInt(), 1);

  testing_support::ThreeLevelAssets three;
  // Level 4 is the first one past this three-level catalogue. A refused run exits with 1 but still
  // prints a complete JSON report, with the reason in errors and the outcome left at none.
  CommandRun missing = RunSluice("sim --assets '" + three.Path().string() + "' --level 4 --frames 10");
  EXPECT_EQ(missing.exitCode, 1);
  std::optional<JsonValue> refused = JsonValue::Parse(missing.out);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["errors"].Items()[0].AsString(), "data/ReferenceData.json: /fields/stringOfMaps: level 4 is not in the catalogue (levels 1 to 3)");
  EXPECT_EQ((*refused)["outcome"].AsString(), "none");
}

}  // namespace
}  // namespace sluice

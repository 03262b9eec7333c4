// The game controller over fixture levels: loading, the level string and event, the play-time
// counter, winning and losing, stars, the rating cadence, the background rotation and footage mode.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "characters/character.h"
#include "characters/character_tank.h"
#include "core/in_game_mission_controller.h"
#include "engine/log.h"
#include "game_fixture.h"
#include "pipes/gameplay_controller.h"
#include "progress/data_player.h"
#include "services/analytics_manager.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing::GameScene;
using testing::RunSeconds;

// Drives the game controller through whole levels and checks what it leaves on the game, the
// screens, the stored player progress and the log. A typical test builds a scene, calls LoadMap,
// reports connections, then calls Win or Lose and steps the world so that timed work such as the
// counter and the delayed end screen can run. Progress goes through whichever preference store is
// current, so a test that swaps the store must make the new one current before building a scene.
// The world is declared last and is therefore destroyed first, while the library and the store
// still exist.
class GameFlowTest : public ::testing::Test {
 protected:
  // The body runs after every member is constructed, so both calls come after the world exists. A
  // new world starts with no library or store, so making them current any earlier would have no
  // lasting effect.
  GameFlowTest() : library_(testing::FixtureRoot()) {
    library_.MakeCurrent();
    store_->MakeCurrent();
  }
  // A scene whose catalogue holds `count` copies of the Duel level; its start frame has run.
  GameScene Build(int count = 150) {
    // Each entry is the same path, so any level from 1 to `count` loads the same content and only
    // the number differs. With the default 150, level 151 is the first one outside the catalogue.
    GameScene s = GameScene::Build(world_, std::vector<std::string>(static_cast<size_t>(count), "levels/Duel"));
    world_.Step(1.0f / 60.0f);
    return s;
  }
  AssetLibrary library_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  World world_;
};

TEST_F(GameFlowTest, StartFrameUnlocksLevelOne) {
  Build();
  EXPECT_TRUE(DataPlayer::IsUnlockedLevel(1));
  EXPECT_EQ(world_.GetTime().targetFrameRate, 60);
}

TEST_F(GameFlowTest, LevelStringAndLoadEvent) {
  // The seed is zero unless the tests are shuffled, so the folder name can repeat between runs.
  // Removing the folder first keeps old preferences and events out of this run.
  fs::path dir = fs::temp_directory_path() / ("sluice_events_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  // The events are read back from a file below, which needs a store with a folder. It replaces the
  // in-memory store before Build creates the services.
  store_ = PrefStore::Open(dir);
  store_->MakeCurrent();
  GameScene s = Build();
  LogCapture log;
  // The level number is padded with zeros to three digits: 1 gives "001", 42 gives "042", and 150
  // is already full length.
  for (auto [level, text] : {std::pair{1, "001"}, {42, "042"}, {150, "150"}}) {
    s.game->LoadMap(level);
    EXPECT_EQ(s.game->GetStringOfLevel(), text);
    EXPECT_TRUE(log.Contains(std::string("level_load_") + text)) << level;
    world_.Step(1.0f / 60.0f);
  }
  EXPECT_EQ(QuilletBridge::instance->analytics->Events(),
            (std::vector<std::string>{"level_load_001", "level_load_042", "level_load_150"}));
  // Each line of the file is one JSON object. Cutting at the time field removes the part that
  // changes from run to run, which is why the expected strings have no closing brace.
  std::ifstream in(dir / AnalyticsManager::kLogFileName);
  std::string line;
  std::vector<std::string> events;
  while (std::getline(in, line)) events.push_back(line.substr(0, line.find(",\"time\"")));
  EXPECT_EQ(events, (std::vector<std::string>{"{\"event\":\"level_load_001\"", "{\"event\":\"level_load_042\"",
                                              "{\"event\":\"level_load_150\""}));
  // The store goes before its folder, so it cannot write there after the removal.
  store_.reset();
  fs::remove_all(dir);
}

TEST_F(GameFlowTest, LoadMapBuildsAFreshLevelAndReplacesTheOldOne) {
  GameScene s = Build();
  s.game->LoadMap(3);
  // A Ref turns false once its object is destroyed, so it can be tested after the old level has
  // gone, where a plain pointer would dangle.
  Ref<Map> first = s.game->currentPlayingMap;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Owner().Position(), Vec3(0, 0, 0));
  EXPECT_EQ(s.game->currentMission->AssetName(), "missions/Duel");
  EXPECT_TRUE(GameplayController::Instance()->canControl);
  EXPECT_TRUE(s.hud->canClick);
  EXPECT_EQ(s.turnLabel->Text(), "Turn: [FF4747]0/2");
  std::vector<int> countsSeen;
  // Records the count as a listener sees it. A single 1 proves that the event is raised once per
  // connection and after the increment, since a 0 would mean the listener ran too early.
  s.game->onConnectPipe.Subscribe([&] { countsSeen.push_back(s.game->connectCount); });
  s.game->OnConnectPipe();
  EXPECT_EQ(s.turnLabel->Text(), "Turn: [FF4747]1/2");
  EXPECT_EQ(countsSeen, std::vector<int>{1}) << "raised once the connection is counted";
  world_.Step(1.0f / 60.0f);
  ASSERT_TRUE(first->player) << "the start step collected the figures";
  EXPECT_EQ(first->enemys.size(), 2u);

  // Loading the level already being played still builds a new one and resets the connection count.
  // The old map lives until the frame ends, so `first` can still be read on the next lines.
  s.game->LoadMap(3);
  EXPECT_EQ(s.game->connectCount, 0);
  EXPECT_EQ(first->Owner().Position().x, 100000.0f) << "moved away until the end of the frame";
  world_.Step(1.0f / 60.0f);
  EXPECT_FALSE(first);
  EXPECT_TRUE(s.game->currentPlayingMap);
  EXPECT_NE(s.game->currentPlayingMap.Get(), first.Get());

  LogCapture log;
  // The number is one past the last entry. The load is refused with a log line and the map in play
  // stays.
  s.game->LoadMap(151);
  EXPECT_TRUE(log.Contains("LoadMap: level 151 is not in the catalogue"));
  EXPECT_TRUE(s.game->currentPlayingMap) << "a level outside the catalogue changes nothing";
}

TEST(InGameTimeTest, MinutesAndSecondsWithAtLeastTwoDigitsEach) {
  // The seconds are split by 60 and each part is padded: 3599 is 59 minutes and 59 seconds.
  // Minutes are not folded into hours, so 6000 gives 100 and takes three digits.
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {9, "00:09"}, {59, "00:59"}, {60, "01:00"}, {3599, "59:59"}, {6000, "100:00"}};
  for (const auto& c : cases) EXPECT_EQ(InGameUI::TimeToString(c.seconds), c.text) << c.seconds;
}

TEST_F(GameFlowTest, CounterShowsOneAtOnceAndRestartsOnReplay) {
  GameScene s = Build();
  s.game->LoadMap(1);
  EXPECT_EQ(s.game->realTimePlay, 1);
  EXPECT_EQ(s.timeLabel->Text(), "00:01");
  // The counter is one ahead of the whole seconds elapsed: still 1 after 0.9 s, 2 after 1.1 s and
  // 3 after 2.1 s. Each wait stops about a tenth of a second from a tick, more than the one frame
  // RunSeconds can overrun.
  RunSeconds(world_, 0.9);
  EXPECT_EQ(s.game->realTimePlay, 1);
  RunSeconds(world_, 0.2);
  EXPECT_EQ(s.game->realTimePlay, 2);
  RunSeconds(world_, 1.0);
  EXPECT_EQ(s.timeLabel->Text(), "00:03");

  s.game->LoadMap(1);
  EXPECT_EQ(s.game->realTimePlay, 1);
  EXPECT_EQ(s.timeLabel->Text(), "00:01");
  // Just over a second holds one tick of the new counter. One left from the first load would tick
  // in the same span, and the value would be 3.
  RunSeconds(world_, 1.05);
  EXPECT_EQ(s.game->realTimePlay, 2) << "one counter runs, not two";

  s.game->isEndGame = true;
  RunSeconds(world_, 2.0);
  EXPECT_EQ(s.game->realTimePlay, 2) << "the authored end flag holds the counter";
}

TEST_F(GameFlowTest, WinRecordsProgressAndTheIqStandings) {
  struct Case {
    int frontier, played, frontierAfter;
    // Winning at the frontier, level 5, raises the solved levels from 4 to 5. At 150 the frontier
    // cannot advance, yet the solved count still goes from 149 to 150. Replaying level 3 with the
    // frontier at 7 leaves 6 on both sides.
    int oldLevels, currentLevels;  // solved levels behind the two IQ percentages
  } cases[] = {{5, 5, 6, 4, 5}, {150, 150, 150, 149, 150}, {7, 3, 7, 6, 6}};
  GameScene s = Build();
  for (const Case& c : cases) {
    DataPlayer::SetCurrentPlayingLevel(c.frontier);
    s.game->LoadMap(c.played);
    s.game->Win();
    EXPECT_EQ(DataPlayer::CurrentPlayingLevel(), c.frontierAfter) << c.played;
    EXPECT_TRUE(DataPlayer::IsCompletedLevel(c.played));
    EXPECT_TRUE(DataPlayer::IsUnlockedLevel(c.played + 1));
    EXPECT_EQ(s.end->oldIQPercent, DataPlayer::GetIQTopPercentOfLevel(c.oldLevels));
    EXPECT_EQ(s.end->currentIQPercent, DataPlayer::GetIQTopPercentOfLevel(c.currentLevels));
    EXPECT_FALSE(s.hud->canClick);
    EXPECT_FALSE(GameplayController::Instance()->canControl);
    // Lets the delayed end screen arrive before the next case loads its level, so it cannot fall
    // into that level.
    RunSeconds(world_, 2.1);
  }
}

TEST_F(GameFlowTest, WinAndLoseEndInTheEndScreenTwoSecondsLater) {
  GameScene s = Build();
  for (bool win : {true, false}) {
    s.game->LoadMap(1);
    world_.Step(1.0f / 60.0f);
    Ref<Map> level = s.game->currentPlayingMap;
    if (win) s.game->Win();
    else s.game->Lose();
    // Taken straight after the end of the level; any later tick would show as a difference.
    const int counted = s.game->realTimePlay;
    RunSeconds(world_, 1.9);
    EXPECT_TRUE(level);
    EXPECT_FALSE(s.end->canClick);
    EXPECT_EQ(s.game->realTimePlay, counted) << "the counter stopped";
    RunSeconds(world_, 0.2);
    EXPECT_FALSE(level) << "destroyed with the end screen";
    EXPECT_TRUE(s.end->canClick);
    EXPECT_EQ(s.end->shownAsWin, win);
    RunSeconds(world_, 0.6);
    EXPECT_FALSE(s.hud->panel->Owner().IsActiveSelf()) << "the HUD is hidden";
    // Cleared by hand, because the second round again expects the end screen not to be clickable
    // before its delay has passed.
    s.end->canClick = false;
  }
}

TEST_F(GameFlowTest, StarsKeepTheBestAndFollowThePositions) {
  GameScene s = Build();
  DataPlayer::SetStarOfLevel(1, 2);
  s.game->LoadMap(1);
  // Five connections exceed the two shown in the turn label, and the 31 seconds below take the
  // play time past 30, so this win earns fewer stars than the two already stored.
  for (int i = 0; i < 5; ++i) s.game->OnConnectPipe();
  RunSeconds(world_, 31.0);
  ASSERT_GT(s.game->realTimePlay, 30);
  s.game->Win();
  const auto& missions = s.game->currentMission->inGameMissions;
  EXPECT_EQ(missions[0].Progress, 2);
  EXPECT_EQ(missions[1].Progress, s.game->realTimePlay);
  EXPECT_EQ(missions[2].Progress, 5);
  EXPECT_EQ(DataPlayer::GetStarOfLevel(1), 2) << "one mission done keeps the two stars";
  RunSeconds(world_, 2.1);

  // The second attempt uses exactly two connections and wins at once with the counter at 1, which
  // earns all three stars and replaces the stored two.
  s.game->LoadMap(1);
  s.game->OnConnectPipe();
  s.game->OnConnectPipe();
  s.game->Win();
  EXPECT_EQ(DataPlayer::GetStarOfLevel(1), 3);
}

TEST_F(GameFlowTest, RatingCadenceOverSixLoads) {
  GameScene s = Build();
  for (int load = 1; load <= 5; ++load) {
    s.game->LoadMap(1);
    EXPECT_EQ(s.game->playCount(), load);
  }
  EXPECT_FALSE(s.game->canShowRating);
  // The sixth load sets the flag and puts the count back to 0, so the next cycle again needs six
  // loads.
  s.game->LoadMap(1);
  EXPECT_TRUE(s.game->canShowRating);
  EXPECT_EQ(s.game->playCount(), 0);
  s.game->Win();
  EXPECT_TRUE(s.rating->canClick) << "offered at the win, before the end screen";
  EXPECT_FALSE(s.game->canShowRating);
  RunSeconds(world_, 2.1);

  DataPlayer::SetIsRateGame(true);
  s.rating->canClick = false;
  // The count is 0 here, so six loads set the flag again. As the prompt is withheld from a player
  // who has rated, the win does not use the flag up.
  for (int load = 0; load < 6; ++load) s.game->LoadMap(1);
  EXPECT_TRUE(s.game->canShowRating);
  s.game->Win();
  EXPECT_FALSE(s.rating->canClick) << "a player who has rated never sees it";
  EXPECT_TRUE(s.game->canShowRating);
}

TEST_F(GameFlowTest, BackgroundRotatesAndContinuesAfterARestart) {
  fs::path dir = fs::temp_directory_path() / ("sluice_bg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  store_ = PrefStore::Open(dir);
  std::vector<int> shown;
  {
    World first;  // a world of its own, gone before the restart; it starts with no store or library
    library_.MakeCurrent();
    store_->MakeCurrent();
    GameScene s = GameScene::Build(first, {"levels/Duel"});
    first.Step(1.0f / 60.0f);
    for (int load = 0; load < 4; ++load) {
      s.game->LoadMap(1);
      shown.push_back(s.ActiveBackdrop());
      // The fixture gives style i the id i, so the id also names the backdrop that should be on.
      EXPECT_EQ(s.game->currentStyle.id, shown.back());
    }
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
  // Only what was saved in the folder carries over. The last load showed backdrop 0, so the first
  // load after the restart must show 1.
  store_ = PrefStore::Open(dir);  // the game restarts
  {
    World restarted;
    library_.MakeCurrent();
    store_->MakeCurrent();
    GameScene s = GameScene::Build(restarted, {"levels/Duel"});
    restarted.Step(1.0f / 60.0f);
    s.game->LoadMap(1);
    EXPECT_EQ(s.ActiveBackdrop(), 1);
    // The rotation reaches index 2 next, and no backdrop answers to id 7. ActiveBackdrop reports
    // -1 when none is on.
    s.data->backgroundStyles[2].id = 7;
    s.game->LoadMap(1);
    EXPECT_EQ(s.ActiveBackdrop(), -1) << "a style without a backdrop leaves every backdrop off";
    s.data->backgroundStyles.resize(1);
    s.game->LoadMap(1);
    EXPECT_EQ(s.ActiveBackdrop(), 0) << "a stored index past a shorter list starts the cycle again";
  }
  store_.reset();
  fs::remove_all(dir);
}

TEST_F(GameFlowTest, FootageMode) {
  // The object is suspended so that the fields can be set before the component starts; the footage
  // setup runs at Resume and reads them.
  GameObject* go = world_.CreateSuspended("FootageGame");
  Game* game = go->AddComponent<Game>();
  game->isBuildForVideo = true;
  GameObject* toggle = world_.CreateObject("btn_ChangeState");
  toggle->SetActive(false);
  GameObject* hidden = world_.CreateObject("Logo");
  game->btn_ChangeState = toggle;
  game->hidenGameobjects = {hidden};
  world_.Resume(go);
  EXPECT_TRUE(DataPlayer::IsUnlockedLevel(1));
  EXPECT_TRUE(DataPlayer::IsUnlockedLevel(150));
  EXPECT_TRUE(DataPlayer::IsPlayTutorial());
  EXPECT_FLOAT_EQ(game->healthMultiplier, 0.7f);
  EXPECT_TRUE(toggle->IsActiveSelf());
  EXPECT_FALSE(hidden->IsActiveSelf());
  game->ClickChangeState();
  EXPECT_TRUE(hidden->IsActiveSelf());
  game->ClickChangeState();
  EXPECT_FALSE(hidden->IsActiveSelf());

  // Health: x0.7 outside a character tank, then x the multiplier; halves round to even.
  Player* outside = world_.CreateObject("Hero")->AddComponent<Player>();
  // Starting from 100, the factor outside a tank gives 70 and the multiplier then gives 49. Inside
  // a tank only the multiplier applies, giving 70.
  EXPECT_EQ(outside->health, 49);
  // The tank component is added before the enemy, whose health is already read straight after
  // AddComponent, with no frame in between.
  GameObject* tank = world_.CreateObject("Tank");
  tank->AddComponent<CharacterTank>();
  Enemy* inside = world_.CreateObject("Foe", tank)->AddComponent<Enemy>();
  EXPECT_EQ(inside->health, 70);
}

}  // namespace
}  // namespace sluice

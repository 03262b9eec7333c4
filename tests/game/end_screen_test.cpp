// The end-of-level screen on the real game scene and its document, over level 1 (its missions pinned
// to pay 10, 20 and 30 coins, with a 30-second time mission): the timed reveal, rewards paid once ever, the x5 video, the IQ count-up and
// congratulations, the lose layout, the navigation and the interstitial at every level end.

#include <gtest/gtest.h>

#include <string>

#include "core/game.h"
#include "core/in_game_mission_controller.h"
#include "core/map.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui/panel.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_label.h"
#include "game_scene_rig.h"
#include "progress/data_player.h"
#include "ui/end_game_ui.h"
#include "ui/game_ui.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/select_level_ui.h"

namespace sluice {
namespace {

using testing::GameSceneRig;
constexpr float kFrame = GameSceneRig::kFrame;

class EndScreenTest : public ::testing::Test, protected GameSceneRig {
 protected:
  EndScreenTest() {
    store->MakeCurrent();
    DataPlayer::SetIsPlayTutorial(true);
    Start();
    end_ = game->uiController->endGameUI();
  }
  // Loads level 1 with its missions pinned to the figures these tests are written for, whatever the
  // level's authored rewards are.
  void LoadLevelOne() {
    game->LoadMap(1);
    std::vector<InGameMission>& missions = game->currentMission->inGameMissions;
    missions[0].Reward = 10;
    missions[1].Reward = 20;
    missions[1].Amount = 30;
    missions[2].Reward = 30;
  }
  // Plays level 1 to a win (after `connections` connections) and runs to the frame in which the
  // end screen shows; returns the game time of that frame.
  double WinLevelOne(int connections) {
    LoadLevelOne();
    world->Step(kFrame);
    game->connectCount = connections;
    game->Win();
    RunUntilTrue([&] { return end_->canClick; }, 3);
    return world->GetTime().time;
  }
  // Runs until `t` game seconds after `shownAt`.
  void RunTo(double shownAt, double t) {
    while (world->GetTime().time < shownAt + t - 1e-6) world->Step(kFrame);
  }
  std::string Text(const Ref<UiLabel>& label) const { return label->Text(); }
  bool Active(const Ref<GameObject>& o) const { return o->IsActiveSelf(); }
  // Watches the offered video to the end and closes it.
  void WatchVideo() {
    end_->ClickWatchVideo();
    ASSERT_TRUE(provider->Panel());
    RunFor(kAdCountdown + 0.1);
    provider->Panel()->CloseButton()->onClick.Raise();
    Settle();
    Settle();
  }

  EndGameUI* end_ = nullptr;
};

TEST_F(EndScreenTest, TheWinRevealTicksPaysAndBanksOnTime) {
  ASSERT_TRUE(end_);
  const double shown = WinLevelOne(3);  // the connections mission (at most 2) fails
  EXPECT_TRUE(Active(end_->victoryPanel));
  EXPECT_FALSE(Active(end_->losePanel));
  EXPECT_EQ(Text(end_->label_missionVictory3), "Complete with less than 2 connections");
  EXPECT_EQ(Text(end_->label_totalCoin), "+0");
  EXPECT_FALSE(Active(end_->tickVictory1));
  EXPECT_FALSE(Active(end_->anim_Player));
  RunTo(shown, 0.3);
  EXPECT_TRUE(Active(end_->anim_Player)) << "the figures come on 0.25 s after the screen";

  RunTo(shown, 0.45);
  EXPECT_EQ(end_->totalCoin, 0);
  RunTo(shown, 0.5);
  EXPECT_EQ(end_->totalCoin, 10);
  EXPECT_TRUE(Active(end_->tickVictory1));
  EXPECT_TRUE(end_->tickVictory1->GetComponent<AudioSource>()->IsPlaying()) << "the star sound";
  EXPECT_TRUE(end_->label_totalCoin->Owner().GetComponent<AudioSource>()->IsPlaying()) << "the coin sound";
  RunTo(shown, 0.75);
  const int counting = std::stoi(Text(end_->label_totalCoin).substr(1));
  EXPECT_GT(counting, 2);
  EXPECT_LT(counting, 8) << "half way through the count";
  RunTo(shown, 1.2);
  EXPECT_EQ(Text(end_->label_totalCoin), "+10") << "counted up over 0.5 s";
  EXPECT_EQ(Text(end_->label_rewardVictory1), "+10");
  EXPECT_EQ(end_->totalCoin, 10);
  RunTo(shown, 1.25);
  EXPECT_EQ(end_->totalCoin, 30);
  RunTo(shown, 1.95);
  EXPECT_EQ(DataPlayer::Coin(), 0);
  EXPECT_EQ(Text(end_->label_totalCoin), "+30");
  RunTo(shown, 2.001 + kFrame);
  EXPECT_EQ(DataPlayer::Coin(), 30) << "banked at 2.001";
  EXPECT_EQ(Text(end_->label_rewardVictory3), "+0");
  EXPECT_FALSE(Active(end_->tickVictory3));
  EXPECT_TRUE(Active(end_->tickVictory2));
  EXPECT_FALSE(Active(end_->btn_watchVIdeo) && end_->btn_watchVIdeo->GetComponent<TweenAlpha>()->Value() > 0);
  RunTo(shown, 2.501 + kFrame);
  EXPECT_TRUE(Active(end_->btn_watchVIdeo));
  EXPECT_LT(end_->panel_btn->GetComponent<TweenAlpha>()->Value(), 0.01f);
  RunTo(shown, 4.0);
  EXPECT_EQ(end_->panel_btn->GetComponent<TweenAlpha>()->Value(), 1.0f) << "the buttons have faded in";

  // The x5 video counts the total from 30 to 150 over a second and adds the 120 beyond it.
  WatchVideo();
  EXPECT_FALSE(Active(end_->btn_watchVIdeo));
  EXPECT_EQ(DataPlayer::Coin(), 150);
  EXPECT_EQ(end_->totalCoin, 30);
  RunFor(0.5);
  const int half = std::stoi(Text(end_->label_totalCoin).substr(1));
  EXPECT_GT(half, 30);
  EXPECT_LT(half, 150);
  RunFor(0.6);
  EXPECT_EQ(Text(end_->label_totalCoin), "+150");

  // A second win of the level pays nothing more, and a video then multiplies nothing.
  end_->ClickReplay();
  const double again = WinLevelOne(3);
  RunTo(again, 4.0);
  EXPECT_TRUE(Active(end_->tickVictory1)) << "a done mission still shows its tick";
  EXPECT_EQ(Text(end_->label_rewardVictory1), "+0");
  EXPECT_EQ(Text(end_->label_totalCoin), "+0");
  EXPECT_EQ(DataPlayer::Coin(), 150);
}

TEST_F(EndScreenTest, MissionsPaidBeforeShowTheirTicksAndPayNothing) {
  LoadLevelOne();
  const InGameMissionController* missions = game->currentMission.Get();
  ASSERT_TRUE(missions);
  for (const InGameMission& m : missions->inGameMissions) m.RewardMap(missions->mapOrder);
  const double shown = WinLevelOne(1);
  RunTo(shown, 4.0);
  for (const Ref<GameObject>* tick : {&end_->tickVictory1, &end_->tickVictory2, &end_->tickVictory3})
    EXPECT_TRUE(Active(*tick));
  for (const Ref<GameObject>* star : {&end_->bigStar1, &end_->bigStar2, &end_->bigStar3})
    EXPECT_EQ((*star)->LocalScale(), Vec3(1, 1, 1)) << "every star has grown";
  for (const Ref<UiLabel>* row : {&end_->label_rewardVictory1, &end_->label_rewardVictory2, &end_->label_rewardVictory3})
    EXPECT_EQ(Text(*row), "+0");
  EXPECT_EQ(Text(end_->label_totalCoin), "+0");
  EXPECT_EQ(end_->totalCoin, 0);
  EXPECT_EQ(DataPlayer::Coin(), 0);
  WatchVideo();
  RunFor(1.1);
  EXPECT_EQ(Text(end_->label_totalCoin), "+0");
  EXPECT_EQ(DataPlayer::Coin(), 0);
}

TEST_F(EndScreenTest, MovingOnBeforeTheRevealEndsStillPaysTheLevelWon) {
  const double shown = WinLevelOne(1);
  RunTo(shown, 0.3);
  end_->ClickNext();
  ASSERT_EQ(game->currentPlayingMapOrder, 2);
  RunTo(shown, 2.1);
  EXPECT_EQ(end_->totalCoin, 60) << "all three missions of level 1";
  EXPECT_EQ(DataPlayer::Coin(), 60) << "banked though the player has moved on";
  for (const InGameMission& m : game->currentMission->inGameMissions)
    EXPECT_FALSE(m.IsReward(2)) << "level 2's missions are untouched";
}

TEST_F(EndScreenTest, TheIqCountsUpToTheNewStandingAndACongratulationFollows) {
  // A frontier win of level 1: from the standing of 0 solved levels to that of 1.
  Random::Seed(7);
  const double shown = WinLevelOne(1);
  RunTo(shown, 0.5 + kFrame);
  EXPECT_EQ(Text(end_->label_yourIQ), "[000000]Your IQ: [ff0000]85.0441");
  RunTo(shown, 1.0 + 50 * kFrame + kFrame);
  EXPECT_EQ(Text(end_->label_yourIQ), "[000000]Your IQ: [ff0000]85.8211");
  EXPECT_EQ(Text(end_->label_congratulation), "") << "half a second before the congratulation";
  RunFor(0.6);
  const std::string said = Text(end_->label_congratulation);
  bool known = false;
  for (int n = 1; n <= EndGameUI::kCongratulationCount; ++n)
    known |= said == EndGameUI::CongratulationText(n, end_->currentIQPercent, end_->currentIQ());
  EXPECT_TRUE(known) << said;
}

TEST(EndScreenTexts, TheFiveCongratulations) {
  // 1 solved level: 17.86105 % of people (17.8610496 in single precision) are below the player, whose
  // IQ is 85.8211.
  const float percent = DataPlayer::GetIQTopPercentOfLevel(1);
  const float iq = DataPlayer::GetIQFromIqPercent(percent);
  const char* expected[] = {
      "[000000]Good job! You are in top [AB76A0]82.1389% [000000]highest IQ in the world",
      "[000000]Congratulation! There are [AB76A0]17.8610% [000000]people in the world who must admire your IQ",
      "[000000]Not bad! Your IQ is greater than [AB76A0]17.8610% [000000]of the world's population. Keep moving forward!",
      "[000000]Surprise! You are smarter than [AB76A0]17.8610% [000000]of the people in the world",
      "[000000]Your current IQ is [AB76A0]85.8211[000000]. I have to envy you, how can you achieve that?",
  };
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(EndGameUI::CongratulationText(n, percent, iq), expected[n - 1]) << n;
}

TEST(EndScreenTexts, CoinCountSteps) {
  const struct {
    float duration, step;
    int steps;
  } cases[] = {{0.5f, 0.02f, 25}, {1.0f, 0.02f, 50}, {0.05f, 0.02f, 2}, {0.03f, 0.02f, 2},
               {0.01f, 0.02f, 1}, {0.5f, 2.0f, 1}, {0.5f, 0.0f, 1}};
  for (const auto& c : cases) EXPECT_EQ(EndGameUI::CountSteps(c.duration, c.step), c.steps) << c.duration << " " << c.step;
}

TEST_F(EndScreenTest, ALossShowsTheMissionsWithoutCountingAnything) {
  LoadLevelOne();
  world->Step(kFrame);
  game->Lose();
  RunUntilTrue([&] { return end_->canClick; }, 3);
  EXPECT_TRUE(Active(end_->losePanel));
  EXPECT_FALSE(Active(end_->victoryPanel));
  EXPECT_EQ(Text(end_->label_missionLose1), "Victory");
  EXPECT_EQ(Text(end_->label_missionLose2), "Complete level in 30 seconds");
  EXPECT_EQ(Text(end_->label_missionLose3), "Complete with less than 2 connections");
  RunFor(4.0);
  EXPECT_EQ(Text(end_->label_yourIQ), "") << "no IQ count";
  EXPECT_EQ(Text(end_->label_totalCoin), "+0");
  EXPECT_EQ(end_->totalCoin, 0);
  EXPECT_EQ(DataPlayer::Coin(), 0);
  EXPECT_FALSE(DataPlayer::IsCompletedLevel(1));
}

TEST_F(EndScreenTest, TheNavigationButtons) {
  InGameUI* hud = game->inGameUI.Get();
  // The level selection, whether or not the scene carries one yet.
  if (!game->uiController->selectLevelUI())
    world->CreateObject("SelectLevel", &game->uiController->Owner())->AddComponent<SelectLevelUI>();
  ASSERT_TRUE(game->uiController->selectLevelUI());
  // Next after level 1 loads level 2.
  WinLevelOne(1);
  end_->ClickNext();
  EXPECT_EQ(game->currentPlayingMapOrder, 2);
  EXPECT_TRUE(game->currentPlayingMap);
  EXPECT_TRUE(hud->canClick);
  EXPECT_FALSE(end_->canClick);
  RunFor(0.6);
  EXPECT_FALSE(end_->panel->Owner().IsActiveSelf());
  EXPECT_FALSE(Active(end_->anim_Player)) << "the figures go with the screen";

  // Next after the last level opens the level selection instead of a level 151.
  game->DestroyMap();
  game->currentPlayingMapOrder = DataPlayer::kLastLevel;
  end_->Show(true);
  LogCapture log;
  end_->ClickNext();
  EXPECT_FALSE(log.Contains("level_load_"));
  EXPECT_TRUE(game->uiController->selectLevelUI()->canClick);
  EXPECT_FALSE(hud->canClick);
  game->uiController->selectLevelUI()->Hide();

  // Replay plays the same level again; Home shows the menu; Select level the selection.
  game->currentPlayingMapOrder = 3;
  end_->Show(false);
  end_->ClickReplay();
  EXPECT_EQ(game->currentPlayingMapOrder, 3);
  EXPECT_TRUE(log.Contains("level_load_003"));
  game->DestroyMap();
  end_->Show(false);
  EXPECT_TRUE(end_->OnBack()) << "the back key goes home";
  EXPECT_TRUE(game->uiController->mainMenuUI()->canClick);
  EXPECT_FALSE(end_->OnBack()) << "nothing more once hidden";
  end_->Show(true);
  end_->ClickSelectLevel();
  EXPECT_TRUE(game->uiController->selectLevelUI()->canClick);
  EXPECT_FALSE(end_->canClick);
}

TEST_F(EndScreenTest, InterstitialsAtLevelEndsArePaced) {
  ASSERT_EQ(QuilletBridge::instance->TimeShowAds(), 45);
  auto endLevelAt = [&](double gameTime) {
    RunFor(gameTime - 2 - world->GetTime().time, 0.25f);  // idle between levels in long frames
    LoadLevelOne();
    world->Step(kFrame);
    game->Lose();
    RunUntilTrue([&] { return end_->canClick; }, 3);
  };
  endLevelAt(46);
  ASSERT_TRUE(provider->Panel()) << "the first level end after 45 s shows one";
  const float shownAt = QuilletBridge::instance->lastTimeShowAd;
  EXPECT_NEAR(shownAt, 46, 0.1);
  provider->Panel()->CloseButton()->onClick.Raise();
  Settle();
  Settle();
  end_->Hide();
  endLevelAt(76);
  EXPECT_FALSE(provider->Panel()) << "30 s later: too soon";
  EXPECT_EQ(QuilletBridge::instance->lastTimeShowAd, shownAt);
}

}  // namespace
}  // namespace sluice

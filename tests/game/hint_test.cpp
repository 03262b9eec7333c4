// The hint view: the posed copy of the live level, the swap of the two levels a quarter of a second
// (real time) into the curtain at both ends, input, the sound setting while the copy is made, the
// play time running on, the hint camera's framing, registration, and the end of a level decided
// while the view is open.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "hint_rig.h"
#include "liquid/move_able_mouth.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

// Records the sound setting when the level copy carrying it is created and enabled.
class SoundProbe : public Component {
  SLUICE_COMPONENT(SoundProbe)
 public:
  bool soundAtAwake = true, soundAtEnable = true;
  void Awake() override { soundAtAwake = DataPlayer::Sound(); }
  void OnEnable() override { soundAtEnable = DataPlayer::Sound(); }
  static void Fields(FieldTable<SoundProbe>&) {}
};
SLUICE_REGISTER_COMPONENT(SoundProbe);

namespace {

using testing::HintRig;

class HintTest : public HintRig {
 protected:
  // Level `level` loaded and started.
  Map* Play(int level = 1) {
    DataPlayer::SetHint(5);
    Build();
    scene_.game->LoadMap(level);
    Settle();
    return Live();
  }
  // The view opened from the HUD and the copy made.
  Map* Open() {
    hud_->ClickHint_UseHint();
    Run(HintController::kSwapDelay + 0.05);
    return hints_->hintMap.Get();
  }
};

TEST_F(HintTest, TheCopyPosesPipeIByRecordIAndLeavesPipesWithoutARecordAsAuthored) {
  Map* live = Play();
  const PipeParameter pose({1, 2, 0}, {0, 0, 90}, {3, 4, 0}, {0, 0, -45});
  records_->CreateAndAddHint(7, {});
  records_->CreateAndAddHint(1, {pose});
  LogCapture log;
  Map* copy = Open();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, live);
  EXPECT_TRUE(copy->isHint);
  EXPECT_TRUE(copy->Owner().IsActiveSelf());
  EXPECT_EQ(copy->Owner().Position(), Vec3(0, 0, 0));
  MoveablePipe* first = copy->moveablePipes[0].Get();
  EXPECT_EQ(first->dauOng->Owner().Position(), Vec3(3, 4, 0));
  EXPECT_FLOAT_EQ(first->dauOng->Owner().RotationZ(), -45.0f);
  EXPECT_EQ(first->duoiOng->Owner().Position(), Vec3(1, 2, 0));
  EXPECT_FLOAT_EQ(first->duoiOng->Owner().RotationZ(), 90.0f);
  MoveablePipe* second = copy->moveablePipes[1].Get();
  EXPECT_EQ(second->dauOng->Owner().Position(), Vec3(5, 0, 0)) << "no record 1: the authored pose";
  EXPECT_EQ(second->duoiOng->Owner().Position(), Vec3(3, 0, 0));
  EXPECT_EQ(log.Count("hint NULL"), 0);

  EXPECT_FALSE(live->Owner().IsActiveSelf()) << "the live level is deactivated while the copy shows";
  EXPECT_EQ(live->moveablePipes[0]->dauOng->Owner().Position(), Vec3(1, 0, 0)) << "the live level keeps its pose";
  EXPECT_FALSE(Control());
  Run(2);
  EXPECT_TRUE(copy->imMouths.empty()) << "the copy never ran its start step";
  copy->player->Die();
  Run(1.5);
  EXPECT_EQ(scene_.game->loseCount, 0) << "a death in the copy decides nothing";
}

TEST_F(HintTest, ALevelWithoutRecordsShowsItsAuthoredPosesAndSaysSoOncePerPipe) {
  Play();
  LogCapture log;
  Map* copy = Open();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(log.Count("hint NULL"), 2);
  EXPECT_EQ(copy->moveablePipes[0]->dauOng->Owner().Position(), Vec3(1, 0, 0));
}

struct SoundCase {
  const char* name;
  int level;  // 2: the probe level; 3: a catalogued name without a template
  bool sound;
};

class HintSoundTest : public HintTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(HintSoundTest, TheSettingIsOffWhileTheCopyIsMadeAndRestoredAfter) {
  const SoundCase& c = GetParam();
  Play(c.level);
  DataPlayer::SetSound(c.sound);
  scene_.game->LoadHint();
  Run(HintController::kSwapDelay + 0.05);
  EXPECT_EQ(DataPlayer::Sound(), c.sound);
  EXPECT_EQ(store_->GetInt("Sound", -1), c.sound ? 1 : 0) << "stored as it was";
  if (c.level == 2) {
    ASSERT_TRUE(hints_->hintMap);
    SoundProbe* probe = hints_->hintMap->Owner().GetComponent<SoundProbe>();
    EXPECT_FALSE(probe->soundAtAwake);
    EXPECT_FALSE(probe->soundAtEnable);
  } else {
    EXPECT_FALSE(hints_->hintMap);
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, HintSoundTest,
                         ::testing::Values(SoundCase{"On", 2, true}, SoundCase{"Off", 2, false},
                                           SoundCase{"OnWithoutTemplate", 3, true}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(HintTest, ClosingGivesControlBackAtOnceAndTheLevelAQuarterSecondLater) {
  Map* live = Play();
  Map* copy = Open();
  ASSERT_NE(copy, nullptr);
  Ref<Map> copyRef = copy;
  hud_->ClickCloseHint();
  EXPECT_TRUE(Control());
  EXPECT_FALSE(live->Owner().IsActiveSelf());
  EXPECT_TRUE(copyRef);
  Run(0.2);
  EXPECT_FALSE(live->Owner().IsActiveSelf());
  EXPECT_TRUE(copyRef);
  Run(0.1);
  EXPECT_TRUE(live->Owner().IsActiveSelf());
  EXPECT_FALSE(copyRef) << "destroyed";
  EXPECT_FALSE(hints_->hintMap);
  EXPECT_TRUE(Control());
}

// The HUD's replay and pause buttons stay on for a quarter of a second after a hint request, so a
// level can be restarted (or left from the settings) while the view opens or shows: the view goes
// with the level it was opened on, and no copy lingers over the next level or the menu.
TEST_F(HintTest, ALevelLeftWhileItsHintOpensTakesTheViewWithIt) {
  for (const bool copyMade : {false, true}) {
    Play();
    hud_->ClickHint_UseHint();
    if (copyMade) Run(HintController::kSwapDelay + 0.05);
    EXPECT_EQ(HintCopies(), copyMade ? 1 : 0);
    scene_.game->LoadMap(1);
    Run(1.0);
    EXPECT_EQ(HintCopies(), 0) << (copyMade ? "the copy shown" : "the copy about to be made");
    EXPECT_FALSE(hints_->IsOpen());
    ASSERT_NE(Live(), nullptr);
    EXPECT_TRUE(Live()->Owner().IsActiveSelf()) << "the new level is shown";
    scene_.game->DestroyMap();
    Run(0.1);
  }
}

TEST_F(HintTest, TheSwapsWaitInRealTime) {
  Map* live = Play();
  world_.GetTime().timeScale = 0;
  hud_->ClickHint_UseHint();
  Run(0.3);
  ASSERT_TRUE(hints_->hintMap) << "opened with game time stopped";
  EXPECT_TRUE(CloseButtonOn());
  hud_->ClickCloseHint();
  Run(0.3);
  EXPECT_FALSE(hints_->hintMap);
  EXPECT_TRUE(live->Owner().IsActiveSelf());
  EXPECT_TRUE(HudWidgetsOn());
}

TEST_F(HintTest, TheCurtainStartsOverAtBothEnds) {
  Play();
  TweenAlpha* curtain = hints_->taBlackPurdah.Get();
  EXPECT_FALSE(curtain->IsPlaying());
  hud_->ClickHint_UseHint();
  EXPECT_TRUE(curtain->IsPlaying());
  EXPECT_FLOAT_EQ(curtain->Value(), 1.0f) << "from its beginning";
  Run(1);
  EXPECT_FALSE(curtain->IsPlaying());
  EXPECT_FLOAT_EQ(curtain->Value(), 0.0f);
  hud_->ClickCloseHint();
  EXPECT_TRUE(curtain->IsPlaying());
  EXPECT_FLOAT_EQ(curtain->Value(), 1.0f);
}

TEST_F(HintTest, ThePlayTimeRunsOnWhileTheHintShows) {
  Play();
  Run(1.5);
  const int before = scene_.game->realTimePlay;
  Open();
  Run(3);
  EXPECT_EQ(scene_.game->realTimePlay, before + 3);
  EXPECT_EQ(scene_.timeLabel->Text(), InGameUI::TimeToString(before + 3));
}

TEST_F(HintTest, TheHintCameraIsFramedLikeTheMainCamera) {
  const struct {
    int w, h;
    float size;
  } cases[] = {{1080, 1920, 14}, {1080, 2340, 17.0625f}, {1080, 2400, 17.5f}, {1536, 2048, 14}};
  for (const auto& c : cases) {
    World world;
    Screen::SetSize(world, c.w, c.h);
    GameObject* view = world.CreateObject("HintController");
    HintController* hints = view->AddComponent<HintController>();
    hints->hintCamera = world.CreateObject("Hint Camera", view)->AddComponent<Camera>();
    world.Step(testing::kFrame);
    EXPECT_FLOAT_EQ(hints->hintCamera->orthographicSize, c.size) << c.w << "x" << c.h;
  }
}

TEST_F(HintTest, TheNewestControllerIsTheRegisteredOne) {
  GameObject* a = world_.CreateObject("A");
  Ref<HintController> first = a->AddComponent<HintController>();
  HintController* second = world_.CreateObject("B")->AddComponent<HintController>();
  EXPECT_EQ(HintController::Instance.Get(), second);
  world_.Step(testing::kFrame);
  EXPECT_FALSE(first);
}

// The level's one-second end delay must survive the hint view, which deactivates the live level: a
// sequence run on the level would end with the deactivation, and the level would hang undecided.
class EndDuringHintTest : public HintTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndDuringHintTest, AHintOpenedAfterTheDecidingDeathStillEndsTheLevelOnce) {
  const bool playerWins = GetParam();
  Map* live = Play();
  if (playerWins) live->enemys[0]->Die();
  else live->player->Die();
  const double death = world_.GetTime().time;
  auto runTo = [&](double since) { Run(death + since - world_.GetTime().time); };

  runTo(0.5);
  hud_->ClickHint_UseHint();
  ASSERT_TRUE(hud_->showedHint);
  ASSERT_FALSE(live->Owner().IsActiveSelf());
  runTo(0.95);
  EXPECT_EQ(scene_.game->winCount + scene_.game->loseCount, 0);
  runTo(1.05);
  EXPECT_EQ(scene_.game->winCount, playerWins ? 1 : 0);
  EXPECT_EQ(scene_.game->loseCount, playerWins ? 0 : 1);
  EXPECT_FALSE(hud_->showedHint) << "the outcome closes the view";
  EXPECT_FALSE(hints_->IsOpen());
  EXPECT_FALSE(Control());
  runTo(1.4);
  EXPECT_EQ(HintCopies(), 0);
  EXPECT_TRUE(live->Owner().IsActiveSelf()) << "the decided level shows again";
  EXPECT_FALSE(CloseButtonOn());
  runTo(2.95);
  EXPECT_FALSE(scene_.end->panel->Owner().IsActiveSelf());
  runTo(3.05);
  EXPECT_TRUE(scene_.end->panel->Owner().IsActiveSelf());
  EXPECT_EQ(scene_.end->shownAsWin, playerWins);
  EXPECT_FALSE(scene_.game->currentPlayingMap);
  runTo(5);
  EXPECT_EQ(scene_.game->winCount + scene_.game->loseCount, 1) << "exactly once";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EndDuringHintTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Win" : "Loss"; });

// The level may end in the very frame the view was asked for: its copy must not be made afterwards,
// and the HUD must end up switched back.
TEST_F(HintTest, AViewClosedInTheFrameItOpenedLeavesNothingBehind) {
  Map* live = Play();
  hud_->ClickHint_UseHint();
  scene_.game->Win();
  Run(0.5);
  EXPECT_EQ(HintCopies(), 0);
  EXPECT_TRUE(live->Owner().IsActiveSelf());
  EXPECT_TRUE(HudWidgetsOn());
  EXPECT_FALSE(CloseButtonOn());
}

TEST_F(HintTest, ALevelReplacedDuringItsEndDelayIsNotDecided) {
  Map* live = Play();
  live->enemys[0]->Die();
  Run(0.5);
  scene_.game->LoadMap(1);
  Run(2);
  EXPECT_EQ(scene_.game->winCount, 0);
  EXPECT_TRUE(scene_.game->currentPlayingMap);
}

}  // namespace
}  // namespace sluice

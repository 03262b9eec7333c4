// The in-level HUD: the hint buttons and what each costs (a stored hint, a rewarded video, nothing
// once paid), the switch of the HUD around the hint view, the time and turn labels, pause, replay,
// the click gate, the back key, and the HUD document as the game scene uses it.

#include <gtest/gtest.h>

#include "core/in_game_mission_controller.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "hint_rig.h"

namespace sluice {
namespace {

using testing::HintRig;
using testing::kAdCountdown;

class HudTest : public HintRig {
 protected:
  // Level 1 loaded with `hints` stored hints.
  void Play(int hints, AdFill fill = AdFill::Fill) {
    store_->MakeCurrent();
    DataPlayer::SetHint(hints);
    Build(fill);
    scene_.game->LoadMap(1);
    Settle();
  }
  // Plays the rewarded video on screen: to the end of its countdown or closed at once, then closed;
  // the frames after the close deliver the outcome.
  void PlayVideo(bool toTheEnd) {
    LocalAdPanel* panel = provider_->Panel();
    ASSERT_NE(panel, nullptr) << "no video on screen";
    if (toTheEnd) Run(kAdCountdown + 0.1);
    panel->CloseButton()->onClick.Raise();
    for (int i = 0; i < 3; ++i) Settle();
  }
};

TEST_F(HudTest, OneStoredHintOnALockedLevelIsSpentOnceAndTheHintIsFreeFromThenOn) {
  Play(1);
  EXPECT_EQ(Offered(), "use");
  EXPECT_EQ(hud_->lable_hintCount->Text(), "1 HINT");
  EXPECT_EQ(hud_->label_currentlevel->Text(), "LEVEL 1");
  EXPECT_TRUE(HudWidgetsOn());
  EXPECT_FALSE(CloseButtonOn());

  hud_->ClickHint_UseHint();
  EXPECT_EQ(DataPlayer::Hint(), 0);
  EXPECT_TRUE(DataPlayer::IsShowHint(1));
  EXPECT_TRUE(hud_->showedHint);
  EXPECT_TRUE(hints_->IsOpen()) << "the view opens at once";
  EXPECT_EQ(hud_->lable_hintCount->Text(), "0 HINT");
  EXPECT_EQ(Offered(), "free");
  EXPECT_TRUE(HudWidgetsOn()) << "the HUD switches a quarter of a second later";
  Run(0.2);
  EXPECT_FALSE(CloseButtonOn());
  Run(0.1);
  EXPECT_TRUE(HudWidgetsOff());
  EXPECT_TRUE(CloseButtonOn());
  EXPECT_EQ(HintCopies(), 1);

  hud_->ClickHint_UseHint();  // ignored while the view is shown
  Run(0.5);
  EXPECT_EQ(HintCopies(), 1);

  hud_->ClickCloseHint();
  EXPECT_FALSE(hud_->showedHint);
  EXPECT_FALSE(hints_->IsOpen());
  EXPECT_TRUE(CloseButtonOn());
  Run(0.3);
  EXPECT_TRUE(HudWidgetsOn());
  EXPECT_FALSE(CloseButtonOn());
  EXPECT_EQ(Offered(), "free");
  EXPECT_EQ(HintCopies(), 0);

  hud_->ClickHint_UseHint();  // the free button: no hint left, and none needed
  EXPECT_TRUE(hud_->showedHint);
  EXPECT_EQ(DataPlayer::Hint(), 0);
  Run(0.3);
  EXPECT_EQ(HintCopies(), 1);
}

TEST_F(HudTest, WithoutHintsOnlyTheVideoIsOfferedAndAWatchedVideoUnlocksTheLevelsHint) {
  Play(0);
  EXPECT_EQ(Offered(), "video");
  EXPECT_EQ(hud_->lable_hintCount->Text(), "0 HINT");
  hud_->ClickHint_UseHint();  // not offered in this state: nothing happens
  EXPECT_FALSE(hud_->showedHint);
  EXPECT_FALSE(hints_->IsOpen());

  hud_->ClickHint_WatchAds();
  EXPECT_FALSE(hud_->showedHint) << "nothing before the video is over";
  PlayVideo(true);
  EXPECT_TRUE(hud_->showedHint);
  EXPECT_TRUE(hints_->IsOpen());
  EXPECT_TRUE(DataPlayer::IsShowHint(1));
  Run(0.3);
  EXPECT_EQ(HintCopies(), 1);
  hud_->ClickCloseHint();
  Run(0.3);

  hud_->ClickReplay();
  Settle();
  EXPECT_EQ(Offered(), "free") << "the level's hint stays free after a restart";
  hud_->ClickHint_WatchAds();
  EXPECT_EQ(provider_->Panel(), nullptr) << "no second video";
  EXPECT_TRUE(hud_->showedHint);
  EXPECT_EQ(DataPlayer::Hint(), 0);
}

struct VideoCase {
  const char* name;
  AdFill fill;
};

class VideoNotWatchedTest : public HudTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoNotWatchedTest, GrantsNothing) {
  Play(0, GetParam().fill);
  hud_->ClickHint_WatchAds();
  if (provider_->Panel()) PlayVideo(false);
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_FALSE(hud_->showedHint);
  EXPECT_FALSE(hints_->IsOpen());
  EXPECT_FALSE(DataPlayer::IsShowHint(1));
  EXPECT_EQ(Offered(), "video");
  EXPECT_EQ(HintCopies(), 0);
  EXPECT_TRUE(Live()->Owner().IsActiveSelf());
  EXPECT_TRUE(Control());
}

INSTANTIATE_TEST_SUITE_P(Videos, VideoNotWatchedTest,
                         ::testing::Values(VideoCase{"ClosedEarly", AdFill::Fill}, VideoCase{"NoneReady", AdFill::NoFill},
                                           VideoCase{"Failed", AdFill::Fail}),
                         [](const ::testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// The level plays on under the video. If it is decided meanwhile, the watched video still unlocks
// the hint, but the view stays closed: it would put a copy of the level over the end screen.
TEST_F(HudTest, AVideoWatchedAfterTheLevelWasDecidedUnlocksTheHintWithoutOpeningIt) {
  Play(0);
  hud_->ClickHint_WatchAds();
  Live()->enemys[0]->Die();
  Run(1.1);
  ASSERT_EQ(scene_.game->winCount, 1);
  PlayVideo(true);
  EXPECT_TRUE(DataPlayer::IsShowHint(1));
  EXPECT_FALSE(hud_->showedHint);
  EXPECT_FALSE(hints_->IsOpen());
  Run(2);
  EXPECT_EQ(HintCopies(), 0);
  EXPECT_TRUE(scene_.end->panel->Owner().IsActiveSelf());
}

TEST_F(HudTest, TimeAndTurnLabels) {
  Play(0);
  EXPECT_EQ(scene_.turnLabel->Text(), "Turn: [FF4747]0/5");
  scene_.game->OnConnectPipe();
  EXPECT_EQ(scene_.turnLabel->Text(), "Turn: [FF4747]1/5");

  // The counter showed 1 at the load; 58 seconds later it has begun its 59th second.
  Run(58.0);
  EXPECT_EQ(scene_.timeLabel->Text(), "00:59");
  Run(1.0);
  EXPECT_EQ(scene_.timeLabel->Text(), "01:00");
}

TEST_F(HudTest, PauseOpensTheSettingsOverTheRunningLevelAndReplayRestartsIt) {
  Play(0);
  Ref<Map> first = scene_.game->currentPlayingMap;
  Run(2);
  const int seconds = scene_.game->realTimePlay;
  hud_->ClickPause();
  EXPECT_TRUE(settings_->canClick);
  EXPECT_TRUE(settings_->panel->Owner().IsActiveSelf());
  EXPECT_TRUE(settings_->btnHome->IsActiveSelf()) << "the in-level layout";
  Run(2);
  EXPECT_EQ(scene_.game->realTimePlay, seconds + 2) << "nothing is paused";
  EXPECT_EQ(world_.GetTime().timeScale, 1.0f);
  EXPECT_TRUE(Control());

  hud_->ClickReplay();
  Settle();
  EXPECT_FALSE(first);
  ASSERT_NE(Live(), nullptr);
  EXPECT_EQ(scene_.game->currentPlayingMapOrder, 1);
  EXPECT_EQ(scene_.game->realTimePlay, 1);
}

TEST_F(HudTest, EveryButtonWaitsForTheClickGate) {
  Play(3);
  Ref<Map> live = scene_.game->currentPlayingMap;
  scene_.game->Lose();
  EXPECT_FALSE(hud_->canClick);
  hud_->ClickReplay();
  hud_->ClickPause();
  hud_->ClickHint_UseHint();
  hud_->ClickHint_WatchAds();
  Settle();
  EXPECT_TRUE(live) << "not replayed";
  EXPECT_FALSE(settings_->canClick);
  EXPECT_FALSE(hud_->showedHint);
  EXPECT_EQ(DataPlayer::Hint(), 3);
  EXPECT_EQ(provider_->Panel(), nullptr);
}

TEST_F(HudTest, TheBackKeyClosesTheHintViewElseOpensThePause) {
  Play(1);
  hud_->ClickHint_UseHint();
  Run(0.3);
  EXPECT_TRUE(hud_->OnBack());
  EXPECT_FALSE(hud_->showedHint);
  EXPECT_FALSE(hints_->IsOpen());
  EXPECT_FALSE(settings_->canClick);
  Run(0.3);
  EXPECT_TRUE(hud_->OnBack());
  EXPECT_TRUE(settings_->canClick);
}

// The HUD document in the game scene: its buttons reach the HUD's handlers, and a tap on the
// use-hint button on screen opens the hint view.
TEST(HudDocumentTest, TheSceneHudTakesItsButtonsAndOpensTheHintViewFromTheScreen) {
  World world;
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library;
  library.MakeCurrent();
  ASSERT_NE(library.LoadScene("scenes/GamePlay", &world), nullptr);
  world.Step(testing::kFrame);
  DataPlayer::SetHint(1);
  Game::Instance->LoadMap(1);
  world.Step(testing::kFrame);

  InGameUI* hud = Game::Instance->inGameUI.Get();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->hintController.Get(), HintController::Instance.Get());
  ASSERT_TRUE(HintController::Instance->taBlackPurdah);
  ASSERT_TRUE(HintController::Instance->hintCamera);
  for (const Ref<GameObject>* widget : {&hud->btn_CloseHint, &hud->btn_UseHint, &hud->btn_WatchAdsHint, &hud->btn_freeHint})
    EXPECT_TRUE(*widget);
  EXPECT_TRUE(hud->label_currentlevel && hud->label_time && hud->label_turn && hud->lable_hintCount);
  EXPECT_EQ(hud->hidenObjectWhenHint.size(), 3u);
  int buttons = 0;
  for (Button* button : hud->Owner().GetComponentsInChildren<Button>(true)) {
    ++buttons;
    ASSERT_EQ(button->onClickBindings.size(), 1u) << button->Owner().Name();
    const UiBinding& b = button->onClickBindings[0];
    EXPECT_EQ(b.target.Get(), hud) << button->Owner().Name();
    EXPECT_TRUE(UiActions::Exists(*hud, b.method)) << button->Owner().Name() << ": " << b.method;
  }
  EXPECT_EQ(buttons, 6) << "pause, replay, three hint buttons and the close button";

  EXPECT_EQ(hud->lable_hintCount->Text(), "1 HINT");
  ASSERT_TRUE(hud->btn_UseHint->IsActiveInHierarchy());
  hud->FinishFade();
  const Vec2 screen = UiSystem::Of(world).ScreenSize();
  const Vec2 at = LayoutOf(*hud->btn_UseHint, screen).Rect().Center();
  const UiRoot* root = nullptr;
  LayoutOf(*hud->btn_UseHint, screen, &root);
  ASSERT_NE(root, nullptr);
  const Vec2 px = root->CanvasToScreen(at, screen);
  Input& input = Input::Ensure(world);
  input.Press(px);
  world.Step(testing::kFrame);
  input.Release();
  world.Step(testing::kFrame);
  EXPECT_TRUE(hud->showedHint);
  EXPECT_EQ(DataPlayer::Hint(), 0);
  world.RunFor(0.3, testing::kFrame);
  ASSERT_TRUE(HintController::Instance->hintMap);
  EXPECT_TRUE(HintController::Instance->hintMap->isHint);
  EXPECT_FALSE(Game::Instance->currentPlayingMap->Owner().IsActiveSelf());
  EXPECT_TRUE(hud->btn_CloseHint->IsActiveSelf());
}

// The HUD's widgets stay whole on screen and clear of each other on portrait phones of 9:16 to 9:21
// and on a 3:4 tablet.
TEST(HudDocumentTest, TheLayoutFitsEveryPortraitShape) {
  World world;
  AssetLibrary library;
  library.MakeCurrent();
  GameObject* root = world.CreateObject("UI");
  root->AddComponent<UiRoot>();
  GameObject* hudObject = library.Instantiate("prefabs/ui/InGame", root);
  ASSERT_NE(hudObject, nullptr);
  GameObject* panel = hudObject->Find("Panel");
  panel->SetActive(true);
  const char* widgets[] = {"Plaque", "btn_Pause", "btn_Replay", "Hint/HintCount", "Hint/btn_UseHint", "btn_CloseHint"};
  for (Vec2 screen : {Vec2{1080, 1920}, Vec2{1080, 2400}, Vec2{1080, 2520}, Vec2{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
    std::vector<UiRectF> rects;
    for (const char* path : widgets) {
      GameObject* o = panel->Find(path);
      ASSERT_NE(o, nullptr) << path;
      const UiRoot* canvas = nullptr;
      UiRectF r = LayoutOf(*o, screen, &canvas).Rect();
      ASSERT_NE(canvas, nullptr);
      const Vec2 half = canvas->CanvasSizeFor(screen) * 0.5f;
      EXPECT_GE(r.x, -half.x) << path;
      EXPECT_LE(r.x + r.w, half.x) << path;
      EXPECT_GE(r.y, -half.y) << path;
      EXPECT_LE(r.y + r.h, half.y) << path;
      for (size_t i = 0; i < rects.size(); ++i) {
        UiRectF overlap = rects[i].Intersect(r);
        EXPECT_TRUE(overlap.w <= 0 || overlap.h <= 0) << path << " overlaps " << widgets[i];
      }
      rects.push_back(r);
    }
  }
}

}  // namespace
}  // namespace sluice

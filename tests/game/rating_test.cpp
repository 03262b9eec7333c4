// The rating prompt on the real game scene and its document: when a win offers it, what Rate and
// Later leave behind, and the star row lit by a tap or a finger dragged along it.

#include <gtest/gtest.h>

#include "core/game.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/panel.h"
#include "game_scene_rig.h"
#include "progress/data_player.h"
#include "ui/rating_ui.h"

namespace sluice {
namespace {

using testing::GameSceneRig;
constexpr float kFrame = GameSceneRig::kFrame;

class RatingTest : public ::testing::Test, protected GameSceneRig {
 protected:
  RatingTest() {
    store->MakeCurrent();
    DataPlayer::SetIsPlayTutorial(true);
    Start();
    rating_ = game->ratingUI.Get();
  }
  // Six level loads, then a win of the last one.
  void SixLoadsAndAWin() {
    for (int i = 0; i < Game::kLoadsPerRating; ++i) {
      game->LoadMap(1);
      world->Step(kFrame);
    }
    game->Win();
  }
  bool Shown() const { return rating_->panel->Owner().IsActiveSelf(); }
  int LitStars() const {
    int lit = 0;
    for (const Ref<GameObject>& star : rating_->stars) lit += star->IsActiveSelf() ? 1 : 0;
    return lit;
  }
  // Screen point of star k (1 to 5) of the prompt's document on 1080x1920: the dialog stands at
  // (0, 40), its stars 160 apart from x = -320 at y = -60.
  static Vec2 Star(int k) { return CanvasToScreen({-320.0f + 160.0f * static_cast<float>(k - 1), -20}); }

  RatingUI* rating_ = nullptr;
};

TEST_F(RatingTest, OfferedAfterSixLoadsUntilThePlayerRates) {
  ASSERT_TRUE(rating_);
  ASSERT_EQ(rating_->stars.size(), 5u);
  SixLoadsAndAWin();
  EXPECT_TRUE(Shown()) << "at the win, before the end screen";
  EXPECT_TRUE(rating_->canClick);
  EXPECT_FALSE(game->canShowRating);

  rating_->ClickLater();
  RunFor(0.6);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(DataPlayer::IsRateGame());
  SixLoadsAndAWin();
  EXPECT_TRUE(Shown()) << "later comes back at the next offer";

  LogCapture log;
  rating_->ClickRate();
  EXPECT_TRUE(log.Contains("ClickRate"));
  EXPECT_TRUE(DataPlayer::IsRateGame());
  RunFor(0.6);
  EXPECT_FALSE(Shown());
  SixLoadsAndAWin();
  EXPECT_FALSE(Shown()) << "a player who rated never sees it again";
  EXPECT_TRUE(game->canShowRating) << "Show did nothing, not even clear the offer";
}

TEST_F(RatingTest, TheStarsLightUpToTheOneUnderTheFinger) {
  rating_->Show();
  RunFor(0.6);
  Pointer().Tap(Star(2));
  PlayPointer();
  EXPECT_EQ(LitStars(), 2);
  EXPECT_TRUE(rating_->stars[1]->IsActiveSelf());
  EXPECT_FALSE(rating_->stars[2]->IsActiveSelf());

  Pointer().Press(Star(1)).Wait(2).Drag(Star(4), 12).Wait(2);
  PlayPointer();
  EXPECT_EQ(LitStars(), 4) << "dragged over";
  Pointer().Release();
  PlayPointer();
  EXPECT_EQ(LitStars(), 4);

  rating_->DragOn5Star();
  EXPECT_EQ(LitStars(), 5);
  rating_->DragOn1Star();
  EXPECT_EQ(LitStars(), 1);

  EXPECT_TRUE(rating_->OnBack()) << "the back key means later";
  EXPECT_FALSE(rating_->canClick);
  EXPECT_FALSE(DataPlayer::IsRateGame());
}

}  // namespace
}  // namespace sluice

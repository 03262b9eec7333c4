// Player data store: keys, defaults, caps, the style wrap, and the IQ scale.

#include <gtest/gtest.h>

#include <memory>

#include "core/k_game_data.h"
#include "engine/store.h"
#include "engine/world.h"
#include "progress/data_player.h"

namespace sluice {
namespace {

// Checks the static DataPlayer functions against an in-memory store. SetUp makes that store
// current before each fixture test, because DataPlayer takes no store argument. Tests write
// through DataPlayer and read the raw keys, or the other way round, so key names and limits are
// checked separately from the getters. The IQ tests need neither store nor world, since those
// functions work from their argument alone.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { store_->MakeCurrent(); }
  World world_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
};

TEST_F(ProgressTest, FreshStoreDefaults) {
  EXPECT_TRUE(DataPlayer::Sound());
  EXPECT_TRUE(DataPlayer::Music());
  EXPECT_TRUE(DataPlayer::Vibration());
  EXPECT_FALSE(DataPlayer::IsRateGame());
  EXPECT_FALSE(DataPlayer::IsPlayTutorial());
  EXPECT_EQ(DataPlayer::Hint(), 0);
  EXPECT_EQ(DataPlayer::Coin(), 0.0f);
  EXPECT_EQ(DataPlayer::CurrentPlayingLevel(), 1);
  EXPECT_EQ(DataPlayer::CurrentStylebackground(), 0);
  // Level 1 is the frontier of a fresh store, yet no unlock is recorded for it.
  EXPECT_FALSE(DataPlayer::IsUnlockedLevel(1));
  EXPECT_EQ(DataPlayer::GetStarOfLevel(7), 0);
  EXPECT_TRUE(store_->Entries().empty()) << "reading writes nothing";
}

TEST_F(ProgressTest, KeysAndBooleans) {
  DataPlayer::SetSound(false);
  DataPlayer::CompletedLevel(12);
  DataPlayer::UnlockedLevel(3);
  DataPlayer::ShowedHint(9);
  DataPlayer::SetStarOfLevel(5, 2);
  DataPlayer::SetCoin(12.5f);
  // The fallback of -1 differs from a stored 0, so a missing key cannot pass for false.
  EXPECT_EQ(store_->GetInt("Sound", -1), 0);
  EXPECT_EQ(store_->GetInt("IsCompletedLevel12", -1), 1);
  EXPECT_EQ(store_->GetInt("IsUnlockedLevel3", -1), 1);
  EXPECT_EQ(store_->GetInt("IsShowHint9", -1), 1);
  EXPECT_EQ(store_->GetInt("GetStarOfLevel5", -1), 2);
  EXPECT_EQ(store_->GetFloat("Coin", -1), 12.5f);
  // Only a stored 1 reads as true.
  store_->SetInt("Music", 2);
  store_->SetInt("IsRateGame", 2);
  EXPECT_FALSE(DataPlayer::Music());
  EXPECT_FALSE(DataPlayer::IsRateGame());
}

TEST_F(ProgressTest, FrontierIsCappedOnReadAndWrite) {
  DataPlayer::SetCurrentPlayingLevel(151);
  EXPECT_EQ(store_->GetInt("CurrentPlayingLevel", 0), 150);
  // Writing the raw key goes around the setter's cap, so this reaches the cap applied on reading.
  store_->SetInt("CurrentPlayingLevel", 200);
  EXPECT_EQ(DataPlayer::CurrentPlayingLevel(), 150);
  EXPECT_TRUE(DataPlayer::IsCurrentLevel(150));
}

TEST_F(ProgressTest, StyleIndexWrapsAtTheNumberOfStyles) {
  KGameData* data = world_.CreateObject("data")->AddComponent<KGameData>();
  // Four styles allow indices 0 to 3, so setting 4 reads back as 0.
  data->backgroundStyles.resize(4);
  DataPlayer::SetCurrentStylebackground(3);
  EXPECT_EQ(DataPlayer::CurrentStylebackground(), 3);
  DataPlayer::SetCurrentStylebackground(4);
  EXPECT_EQ(DataPlayer::CurrentStylebackground(), 0);
}

TEST_F(ProgressTest, AllStarsCountUpToTheFrontier) {
  DataPlayer::SetCurrentPlayingLevel(3);
  int stars[] = {3, 2, 1, 3};
  for (int l = 1; l <= 4; ++l) DataPlayer::SetStarOfLevel(l, stars[l - 1]);
  // The frontier is 3 and counts itself: 3 + 2 + 1 = 6. The 3 stars of level 4 lie beyond it and
  // are left out.
  EXPECT_EQ(DataPlayer::GetAllStar(), 6);
}

TEST(IqScaleTest, PercentileAndIqFigures) {
  // The figures do not rise throughout: 132 levels give 132.54 and 133 give 131.93. Code that uses
  // the scale must not assume that one more level means a higher figure.
  struct Case {
    int levels;
    float iq;
  } cases[] = {{0, 85.04f}, {1, 85.82f}, {10, 92.15f}, {50, 109.74f}, {73, 115.00f}, {74, 115.51f},
               {100, 125.59f}, {132, 132.54f}, {133, 131.93f}, {149, 144.35f}, {150, 145.0f}};
  for (const Case& c : cases) {
    // The figure takes two steps, from levels to a percentile and from that to an IQ, so an error
    // in either shows here.
    float percent = DataPlayer::GetIQTopPercentOfLevel(c.levels);
    EXPECT_NEAR(DataPlayer::GetIQFromIqPercent(percent), c.iq, 0.005f) << c.levels << " levels";
  }
  EXPECT_EQ(DataPlayer::GetIQTopPercentOfLevel(0), 16.1f);
  // A negative count is treated like 0 and gives the lowest percentile.
  EXPECT_EQ(DataPlayer::GetIQTopPercentOfLevel(-3), 16.1f);
  EXPECT_GT(static_cast<double>(DataPlayer::GetIQTopPercentOfLevel(150)), 99.9) << "just above 99.9";
}

TEST(IqScaleTest, BoundsOfThePieces) {
  // Below the scale's lower end the result drops to 0 instead of continuing the first piece; 16.1
  // already gives 85.04.
  EXPECT_EQ(DataPlayer::GetIQFromIqPercent(16.0f), 0.0f);
  EXPECT_NEAR(DataPlayer::GetIQFromIqPercent(16.1f), 85.04f, 0.005f);
  // The float 99.9 is 99.90000153: above the double bound 99.9, so the last piece gives 145.
  EXPECT_EQ(DataPlayer::GetIQFromIqPercent(99.9f), 145.0f);
  EXPECT_EQ(DataPlayer::GetIQFromIqPercent(100.0f), 145.0f);
  // The float 84.1 (84.09999847) is still below the double 84.1: first piece, about 115.04.
  EXPECT_NEAR(DataPlayer::GetIQFromIqPercent(84.1f), 115.04f, 0.005f);
  // 84.2 is past the bound and belongs to the second piece.
  EXPECT_NEAR(DataPlayer::GetIQFromIqPercent(84.2f), 115.25f, 0.005f);
  // The float 98.1 (98.09999847) is below the double 98.1: second piece, 132.62.
  EXPECT_NEAR(DataPlayer::GetIQFromIqPercent(98.1f), 132.625f, 0.001f);
}

}  // namespace
}  // namespace sluice

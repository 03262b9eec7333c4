// Missions: the done tests, the texts, and rewards paid once ever per level and kind.

#include <gtest/gtest.h>

#include <memory>

#include "core/in_game_mission_controller.h"
#include "engine/store.h"

namespace sluice {
namespace {

// For time and turn the amount is an upper bound that still counts: 30 of 30 seconds is done, 31
// is not, and zero connections is done. For victory and acid_leakage it is a lower bound: progress
// 2 meets amount 1 but not 3.
TEST(MissionTest, IsDoneBounds) {
  struct Case {
    Mission_Type type;
    int amount, progress;
    bool done;
  } cases[] = {
      {Mission_Type::time, 30, 30, true},   {Mission_Type::time, 30, 31, false},
      {Mission_Type::turn, 3, 3, true},     {Mission_Type::turn, 3, 4, false},   {Mission_Type::turn, 3, 0, true},
      {Mission_Type::victory, 2, 2, true},  {Mission_Type::victory, 3, 2, false},
      {Mission_Type::acid_leakage, 1, 2, true}, {Mission_Type::acid_leakage, 3, 2, false},
  };
  for (const Case& c : cases) {
    InGameMission m(c.type, c.amount, 0);
    m.Progress = c.progress;
    EXPECT_EQ(m.IsDone(), c.done) << static_cast<int>(c.type) << " " << c.amount << " " << c.progress;
  }
}

TEST(MissionTest, Descriptions) {
  EXPECT_EQ(InGameMission(Mission_Type::victory, 1, 0).Description(), "Victory");
  EXPECT_EQ(InGameMission(Mission_Type::time, 45, 0).Description(), "Complete level in 45 seconds");
  EXPECT_EQ(InGameMission(Mission_Type::turn, 3, 0).Description(), "Complete with less than 3 connections");
  EXPECT_EQ(InGameMission(Mission_Type::acid_leakage, 1, 0).Description(), "Complete level without acid leakage");
  // A value outside the known kinds yields an empty text.
  EXPECT_EQ(InGameMission(static_cast<Mission_Type>(9), 1, 0).Description(), "");
}

TEST(MissionTest, RewardsArePaidOnceEverPerLevelAndKind) {
  auto store = PrefStore::InMemory();
  store->MakeCurrent();
  InGameMissionController set;
  set.mapOrder = 12;
  // The rewards 10, 20 and 40 have distinct sums, so the amount paid tells which missions paid.
  set.inGameMissions = {{Mission_Type::victory, 1, 10}, {Mission_Type::time, 30, 20}, {Mission_Type::turn, 2, 40}};
  // Progress is overwritten on every win, so a mission can be done in one win and not in another.
  // The victory mission always gets 2 against an amount of 1.
  auto win = [&](int seconds, int connections) {
    set.inGameMissions[0].Progress = 2;
    set.inGameMissions[1].Progress = seconds;
    set.inGameMissions[2].Progress = connections;
    return set.PayRewards();
  };
  EXPECT_EQ(win(31, 5), 10) << "first win: only the victory mission is done";
  // The key is "IsReward", then the level 12, then a digit for the mission: 0 for victory, 1 for
  // time, 2 for turn.
  EXPECT_EQ(store->GetInt("IsReward120", 0), 1);
  EXPECT_EQ(win(31, 5), 0) << "the same missions pay nothing again";
  EXPECT_EQ(win(20, 5), 20) << "the time mission done for the first time pays on that win";
  EXPECT_EQ(store->GetInt("IsReward121", 0), 1);
  EXPECT_EQ(win(10, 2), 40);
  EXPECT_EQ(store->GetInt("IsReward122", 0), 1);
  EXPECT_EQ(win(10, 2), 0);
  // Being done is independent of being paid: all three count although the last win paid nothing.
  EXPECT_EQ(set.CountDone(), 3);
  EXPECT_TRUE(set.inGameMissions[1].IsReward(12));
  EXPECT_FALSE(set.inGameMissions[1].IsReward(13)) << "the key is per level";
}

}  // namespace
}  // namespace sluice

#pragma once
// Missions: every level carries three (win; win within a time; win within a number of
// connections). A mission done pays its coin reward once ever per level and kind; the reward keys
// are "IsReward" + level + kind number.

#include <cstdint>
#include <string>

#include "engine/reflect.h"

namespace sluice {

enum class Mission_Type : int32_t { victory = 0, time = 1, turn = 2, acid_leakage = 3 };
SLUICE_ENUM(Mission_Type, {"victory", Mission_Type::victory}, {"time", Mission_Type::time},
            {"turn", Mission_Type::turn}, {"acid_leakage", Mission_Type::acid_leakage});

struct InGameMission {
  Mission_Type type = Mission_Type::victory;
  // The target: seconds for `time`, connections for `turn`; authored.
  int Amount = 0;
  // The measured value, written at each win; in memory only (not authored, not stored).
  int Progress = 0;
  // Coins paid when the mission is done for the first time; authored.
  int Reward = 0;

  InGameMission() = default;
  InGameMission(Mission_Type t, int amount, int reward) : type(t), Amount(amount), Reward(reward) {}

  // `time` and `turn` are upper bounds (Amount >= Progress, met when equal); every other kind is a
  // lower bound (Progress >= Amount).
  bool IsDone() const;
  // The text shown for the mission; empty for a kind without one.
  std::string Description() const;
  // Whether the reward of this kind has been paid for level `mapID` (the set's mapOrder).
  bool IsReward(int mapID) const;
  // Records the reward of this kind as paid for level `mapID`.
  void RewardMap(int mapID) const;
  // The store key of the reward flag: "IsReward" + mapID + the kind's number.
  std::string RewardKey(int mapID) const;

  static void Fields(FieldTable<InGameMission>& t) {
    t.Field("type", &InGameMission::type).Field("Amount", &InGameMission::Amount)
        .Field("Reward", &InGameMission::Reward);
  }
};

}  // namespace sluice

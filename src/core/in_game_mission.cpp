/*
 * Judges a mission by comparing its target with the measured value, and keeps its paid flag in the
 * player's stored data.
 */
#include "core/in_game_mission.h"

#include "progress/data_player.h"

namespace sluice {

// With Amount 30, a time of 30 passes and 31 fails.
bool InGameMission::IsDone() const {
  if (type == Mission_Type::time || type == Mission_Type::turn) return Amount >= Progress;
  return Progress >= Amount;
}

std::string InGameMission::Description() const {
  switch (type) {
    case Mission_Type::victory: return "Victory";
    case Mission_Type::time: return "Complete level in " + std::to_string(Amount) + " seconds";
    case Mission_Type::turn: return "Complete with less than " + std::to_string(Amount) + " connections";
    case Mission_Type::acid_leakage: return "Complete level without acid leakage";
  }
  return "";
}

// Level 12 with kind 1 gives "IsReward121". Kind numbers are single digits, so the last character
// is the kind and keys cannot collide.
std::string InGameMission::RewardKey(int mapID) const {
  return "IsReward" + std::to_string(mapID) + std::to_string(static_cast<int>(type));
}

bool InGameMission::IsReward(int mapID) const { return DataPlayer::GetBool(RewardKey(mapID), false); }
void InGameMission::RewardMap(int mapID) const { DataPlayer::SetBool(RewardKey(mapID), true); }

}  // namespace sluice

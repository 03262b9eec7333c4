/*
 * Counts and pays the missions of a set, ignoring entries past the third.
 */
#include "core/in_game_mission_controller.h"

namespace sluice {

int InGameMissionController::CountDone() const {
  int done = 0;
  for (size_t i = 0; i < inGameMissions.size() && i < kMissionCount; ++i) done += inGameMissions[i].IsDone() ? 1 : 0;
  return done;
}

int InGameMissionController::PayRewards() const {
  int total = 0;
  for (size_t i = 0; i < inGameMissions.size() && i < kMissionCount; ++i) {
    const InGameMission& m = inGameMissions[i];
    // Flags are stored per level and kind, so a second mission of the same kind in one set pays
    // nothing.
    if (!m.IsDone() || m.IsReward(mapOrder)) continue;
    m.RewardMap(mapOrder);
    total += m.Reward;
  }
  return total;
}

SLUICE_REGISTER_ASSET(InGameMissionController);

}  // namespace sluice

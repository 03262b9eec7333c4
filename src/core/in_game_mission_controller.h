#pragma once
// InGameMissionController: the authored mission set of one level, shared by every attempt. The
// three missions are positional: 0 receives the victory value 2, 1 the seconds begun, 2 the player's
// connections (Game::SetMissionProgress); the HUD shows the budget of position 2.

#include <vector>

#include "core/in_game_mission.h"
#include "engine/reflect.h"

namespace sluice {

class InGameMissionController : public DataAsset {
  SLUICE_ASSET(InGameMissionController)
 public:
  // Number of missions a set holds, by position.
  static constexpr size_t kMissionCount = 3;

  // The level number the set belongs to; the level part of the reward keys.
  int mapOrder = 0;
  std::vector<InGameMission> inGameMissions;

  // How many of the first three missions are done (0 to 3): the star count of a win.
  int CountDone() const;
  // Pays the first-time rewards of the done missions in position order, recording each as paid, and
  // returns their sum (0 for missions not done or already paid). Does not touch the coin balance.
  int PayRewards() const;

  static void Fields(FieldTable<InGameMissionController>& t) {
    t.Field("mapOrder", &InGameMissionController::mapOrder)
        .Field("inGameMissions", &InGameMissionController::inGameMissions);
  }
};

}  // namespace sluice

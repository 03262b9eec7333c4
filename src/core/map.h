#pragma once
// Map: the root component of a level. It collects the level's pieces when play starts and wires the
// initial connections, recomputes the flow whenever a connection changes, makes every mouth spray
// once per frame, watches the figures for deaths and decides win or lose one second after the
// deciding death, and hides or destroys the pipes' tube meshes together with the level.
//
// The seven collections waterMouths .. enemys are rebuilt from the subtree at the start step, but a
// level template also stores them, in hierarchy order (depth first, a node before its children, only
// active objects), with the content the start step collects: a hint copy skips the start step and
// relies on the stored moveablePipes. `sluice lint` checks that they agree (StoredCollectionFaults).

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/notification.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class Enemy;
class ImMoveAbleMouth;
class ImMoveablePipe;
class InGameMissionController;
class MoveablePipe;
class Player;
class TriggerTank;
class WaterMouth;

class Map : public Component {
  SLUICE_COMPONENT(Map)
 public:
  // Radius (world units) around an initially connected pipe's check point searched for fixed mouths.
  static constexpr float kInitConnectRadius = 0.3f;
  // Delay (game seconds) between the deciding death and Game::Win / Game::Lose.
  static constexpr float kEndGameDelay = 1.0f;

  AssetRef<InGameMissionController> inGameMission;
  bool isBuilding = false;  // authoring switch; no effect in play
  int mapOrder = 0;         // the level number, 1 to 150
  std::vector<Ref<WaterMouth>> waterMouths;
  std::vector<Ref<ImMoveablePipe>> imMoveablePipes;
  std::vector<Ref<MoveablePipe>> moveablePipes;
  std::vector<Ref<ImMoveAbleMouth>> imMouths;
  std::vector<Ref<TriggerTank>> triggerTanks;
  Ref<Player> player;
  std::vector<Ref<Enemy>> enemys;
  std::vector<Ref<WaterMouth>> startMouths;
  // The visited list of the most recent propagation run.
  std::vector<Ref<WaterMouth>> checkedMouths;
  // This copy shows a hint and takes no part in play.
  bool isHint = false;
  // The outcome has been decided.
  bool isEndGame = false;
  // Raised at the end of every flow computation (re-entrant: a subscriber may run another).
  Notification<> onCheckConpleted;

  // ---- engine handlers ----
  // The start step: GeneratingMap, GeneraInitConnect, SetStatusForAllMouth; nothing in a hint copy.
  void Start() override;
  // Subscribe to / unsubscribe from the input controller's OnStatusChange (skipped when the
  // controller cannot be had, as while the application quits).
  void OnEnable() override;
  void OnDisable() override;
  // SprayAllMouth.
  void LateUpdate() override;
  // DestroyAllPipe.
  void OnDestroy() override;

  // ---- the start step ----
  void GeneratingMap();
  void GeneraInitConnect();
  void SetStatusForAllMouth();
  // One flow computation over startMouths, then onCheckConpleted.
  void CheckListVer2();

  void OnStatusChange();
  // Spray() on every mouth that still exists.
  void SprayAllMouth();
  // A figure died; `position` is not used.
  void OnCharacterDie(Vec3 position);
  // The player's death loses (and takes precedence); all enemies dead wins.
  void CheckEndGame();
  // Decides the outcome once; EndGame follows kEndGameDelay later. The delay runs on Game
  // (Game::StartEndGameDelay), which stays active while the hint view deactivates this level; on the
  // level itself only when there is no active Game.
  void CallEndGame(bool isPlayerWin);
  Sequence IeDelayCallEndGame(bool isPlayerWin);
  // The outcome: Game::Win and the player's celebration, or Game::Lose and the living enemies'.
  void EndGame(bool isPlayerWin);

  void ShowAllPipe(bool isShow);
  void DestroyAllPipe();
  // Turns this copy into a hint copy and poses its stored pipes from the level's hint records.
  void LoadHint();

  // ---- authoring checks ----
  // The faults of this level's stored collections against its subtree (what GeneratingMap would
  // collect), as "field: reason" lines; empty when they agree. The level must have been created
  // (Awake run) but not started.
  std::vector<std::string> StoredCollectionFaults() const;

  static void Fields(FieldTable<Map>& t);

 private:
  Ref<Component> statusSource_;  // the controller whose OnStatusChange we are subscribed to
};

}  // namespace sluice

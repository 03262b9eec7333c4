#pragma once
// GameplayController: turns the player's touches into pipe actions and raises OnStatusChange after
// every plug and unplug, on which the level recomputes the flow. Reached through
// Singleton<GameplayController>::Instance; its object survives scene loads.
//
// This file holds the control switches, the hold state and the notification that the game
// controller, the level and the tanks use; the touch handling itself comes with the input work.

#include "engine/math.h"
#include "engine/notification.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "infra/singleton.h"

namespace sluice {

class Camera;
class MoveAbleMouth;
class MoveablePipe;

class GameplayController : public Knamespace::Singleton<GameplayController> {
  SLUICE_COMPONENT(GameplayController)
 public:
  Ref<Camera> mainCamera;
  // Input is processed only while true.
  bool canControl = false;
  // Plugging in on release is allowed only while true.
  bool canConnect = true;
  Ref<MoveAbleMouth> hitMoveableMouth;
  bool Flag = false;
  Ref<MoveablePipe> hitPipe;
  // Raised after every plug and unplug made by the player.
  Notification<> OnStatusChange;
  Vec3 startPos, currentPos, diffPos;

  // canConnect = true; canControl = the argument; nothing held.
  void SetControl(bool canControl);
  void ResetBool() { canControl = true; }
  // Blocks input for `waitTime` seconds of game time (IeDelayCanControl).
  void DelayCanControl(float waitTime);
  Sequence IeDelayCanControl(float waitTime);

  static void Fields(FieldTable<GameplayController>& t);
};

}  // namespace sluice

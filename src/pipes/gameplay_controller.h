#pragma once
// GameplayController: turns the player's touches into pipe actions. A press picks the grabbable pipe
// end under the finger (a ray cast through mainCamera) and unplugs it if it was plugged in; while
// held, the end follows the finger within its pipe's limits, turns toward a fixed mouth that would
// accept it and is dropped when it touches glass; a release over such a mouth plugs it in. After
// every plug and unplug it raises OnStatusChange, on which the level recomputes the flow.
//
// Reached through Singleton<GameplayController>::Instance; its object survives scene loads. Main
// thread only.
//
// After an unplug the finger must carry the end at least kReconnectDistance world units from where
// the check started before a release may plug it in again (IeCheckCanConnect), so a tap on a plugged
// end unplugs it and lets it spring back.

#include <cstdint>

#include "engine/math.h"
#include "engine/notification.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "infra/singleton.h"

namespace sluice {

class Camera;
class ImMoveAbleMouth;
class MoveAbleMouth;
class MoveablePipe;

class GameplayController : public Knamespace::Singleton<GameplayController> {
  SLUICE_COMPONENT(GameplayController)
 public:
  // Length (world units) of the grab ray and the layers it sees (0, 1 and 3).
  static constexpr float kGrabRayLength = 100.0f;
  static constexpr uint32_t kGrabLayerMask = 11;
  // World distance the pointer must travel after an unplug before plugging in is allowed again.
  static constexpr float kReconnectDistance = 0.5f;
  // Where a release parks startPos: far from any pointer, so a running check ends soon after.
  static constexpr Vec3 kReleasedStartPos{100, 0, 0};
  // Vibration (milliseconds) on every plug and unplug while the Vibration setting is on.
  static constexpr long kVibrationMilliseconds = 25;
  // Drawing orders of the held pipe's lines (moveLine and lockedLine, dauOngLine).
  static constexpr int kHeldLineOrder = -5;
  static constexpr int kHeldHeadLineOrder = -4;

  // The camera through which touches are mapped to the world (authored).
  Ref<Camera> mainCamera;
  // Input is processed only while true.
  bool canControl = false;
  // Plugging in on release is allowed only while true.
  bool canConnect = true;
  // The end being held, and its pipe; none when nothing is held.
  Ref<MoveAbleMouth> hitMoveableMouth;
  bool Flag = false;
  Ref<MoveablePipe> hitPipe;
  // Raised after every plug and unplug made by the player.
  Notification<> OnStatusChange;
  // The can-connect check's pointer positions (world units): where it started, the latest, and
  // their difference.
  Vec3 startPos, currentPos, diffPos;

  // The pointer's screen position as a world point through mainCamera (the camera's depth); the
  // origin without a camera.
  Vec3 GetMousePos() const;

  // canConnect = true; canControl = the argument; nothing held (the held pipe's isMoving is kept).
  void SetControl(bool canControl);
  void ResetBool() { canControl = true; }
  // Blocks input for `waitTime` seconds of game time (IeDelayCanControl).
  void DelayCanControl(float waitTime);
  Sequence IeDelayCanControl(float waitTime);

  // The player's plug-in: connect sound, vibration (with the setting), the mouth's Connect (which
  // locks the pipe when both ends are in), Game::OnConnectPipe, then OnStatusChange.
  void Connect(MoveAbleMouth* moveableMouth, ImMoveAbleMouth* imMoveAbleMouth);
  // The player's unplug: disconnect sound, vibration (with the setting, logging "Vibrate"), the
  // mouth's Disconnect, OnStatusChange, then a new IeCheckCanConnect. Precondition: connected.
  void Disconnect(MoveAbleMouth* moveableMouth);
  // Clears canConnect until the pointer has moved kReconnectDistance from where the check started.
  Sequence IeCheckCanConnect();

  // The input step: grab, hold, release.
  void Update() override;
  // While a pipe is held outside the tutorial, its lines get the hold drawing orders.
  void LateUpdate() override;

  static void Fields(FieldTable<GameplayController>& t);

 private:
  // The pointer as this frame's input step sees it.
  struct PointerFrame {
    bool pressed = false;
    bool released = false;
    Vec2 screen;  // pixels, origin top-left
  };
  // The one place that reads the pointer.
  PointerFrame ReadPointer() const;
  Camera* ViewCamera() const;
  void Grab(Vec2 screen);
  // Returns false when the hold ended this frame's input step (the end touched glass).
  bool Hold(const PointerFrame& pointer);
  void Release();
};

}  // namespace sluice

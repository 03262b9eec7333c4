/*
 * Runs a small state machine that turns pointer input into holding, plugging and unplugging pipe
 * ends. Each Update reads the pointer once and passes it through Grab, Hold and Release in that
 * order, so a press takes effect in the same frame and a release can still plug in the held end.
 * Flag, hitMoveableMouth and hitPipe carry the hold from frame to frame. A coroutine started by
 * Disconnect runs alongside and shares canConnect and startPos with those steps.
 */
#include "pipes/gameplay_controller.h"

#include <vector>

#include "core/game.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "pipes/moveable_pipe.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"
#include "services/vibration_controller.h"

namespace sluice {

GameplayController::PointerFrame GameplayController::ReadPointer() const {
  // Presses the UI took (a HUD button over a pipe end) never reach the controller.
  const PointerState game = Input::GamePointer();
  return {game.down, game.up, game.position};
}

Camera* GameplayController::ViewCamera() const {
  // A controller made on first use (Singleton) has no authored camera: the scene's main one serves.
  if (Camera* camera = mainCamera.Get()) return camera;
  return Camera::Main();
}

Vec3 GameplayController::GetMousePos() const {
  const Camera* camera = ViewCamera();
  if (!camera) return {};
  return camera->ScreenToWorldPoint({ReadPointer().screen, 0});
}

void GameplayController::SetControl(bool control) {
  canConnect = true;
  canControl = control;
  hitMoveableMouth = nullptr;
  hitPipe = nullptr;
  Flag = false;
}

void GameplayController::DelayCanControl(float waitTime) { StartSequence(IeDelayCanControl(waitTime)); }

Sequence GameplayController::IeDelayCanControl(float waitTime) {
  canControl = false;
  co_await Wait::Seconds(waitTime);
  canControl = true;
}

void GameplayController::Connect(MoveAbleMouth* moveableMouth, ImMoveAbleMouth* imMoveAbleMouth) {
  if (!moveableMouth || !imMoveAbleMouth) return;
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayConnectPipe();
  if (DataPlayer::Vibration()) VibrationController::Vibrate(kVibrationMilliseconds);
  // The links are made before OnStatusChange is raised, so its listeners see the pipe already
  // plugged in. The mouth's own Connect raises nothing.
  moveableMouth->Connect(imMoveAbleMouth);
  if (Game* game = Game::Instance.Get()) game->OnConnectPipe();
  OnStatusChange.Raise();
}

void GameplayController::Disconnect(MoveAbleMouth* moveableMouth) {
  if (!moveableMouth) return;
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayDisconnectPipe();
  if (DataPlayer::Vibration()) {
    VibrationController::Vibrate(kVibrationMilliseconds);
    Log::Info("Vibrate");
  }
  moveableMouth->Disconnect();
  OnStatusChange.Raise();
  StartSequence(IeCheckCanConnect());
}

Sequence GameplayController::IeCheckCanConnect() {
  // Both points start equal, so diffPos is zero and the loop waits at least once before canConnect
  // can return to true.
  startPos = currentPos = GetMousePos();
  diffPos = currentPos - startPos;
  canConnect = false;
  // The test uses straight-line distance from the start, not the path travelled. From (2, 1), a
  // pointer at (2, 1.4) is 0.4 away and keeps waiting; at (2, 1.6) it is 0.6 away and the check
  // ends.
  while (diffPos.Length() < kReconnectDistance) {
    currentPos = GetMousePos();
    diffPos = currentPos - startPos;
    co_await Wait::EndOfFrame();
  }
  canConnect = true;
}

void GameplayController::Update() {
  if (!canControl) return;
  const PointerFrame pointer = ReadPointer();
  if (pointer.pressed) Grab(pointer.screen);
  // Hold returns false only after it has called Release itself, so the rest of the step is
  // skipped.
  if (Flag && !Hold(pointer)) return;
  if (pointer.released) Release();
}

void GameplayController::Grab(Vec2 screen) {
  const Camera* camera = ViewCamera();
  if (!camera) return;
  const Vec3 origin = camera->ScreenToWorldPoint({screen, 0});
  // The loop does not stop at the first match: each grabbable end under the pointer is unplugged
  // if needed, and the last one accepted stays held.
  for (const RaycastHit& hit : Physics::RaycastAll(origin, {0, 0, 1}, kGrabRayLength, kGrabLayerMask)) {
    auto* mouth = hit.Object().GetComponent<MoveAbleMouth>();
    MoveablePipe* pipe = mouth ? mouth->moveablePipe.Get() : nullptr;
    // The hint view's copy lingers a quarter of a second after control comes back; its pipes are
    // never taken (one of its ends plugged into the live level's mouths joined two levels).
    if (!pipe || pipe->IsHintLevel() || !pipe->checkCanMove(mouth) || !mouth->canMove) continue;
    hitMoveableMouth = mouth;
    // The isConnect test meets Disconnect's precondition; a loose end is taken without sound,
    // notification or a new distance check.
    if (mouth->isConnect()) Disconnect(mouth);
    // Only the last end taken stays held: a pipe let go here must spring back like any other.
    if (MoveablePipe* previous = hitPipe.Get(); previous && previous != pipe) previous->isMoving = false;
    hitPipe = pipe;
    pipe->isMoving = true;
    Flag = true;
  }
}

bool GameplayController::Hold(const PointerFrame& pointer) {
  MoveAbleMouth* mouth = hitMoveableMouth.Get();
  MoveablePipe* pipe = hitPipe.Get();
  // The held end went away with its level: nothing is held any more.
  if (!mouth || !pipe) return true;
  if (mouth->CheckCheat()) {
    Release();
    if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayTounchGlass();
    return false;
  }
  // The candidate is chosen before OnHitPipe moves the end, so turning, moving and plugging in all
  // use the same choice this frame.
  ImMoveAbleMouth* candidate = mouth->GetMouthConnectAble();
  if (candidate) pipe->RotateMouthToConnectAbleMouth(candidate);
  if (const Camera* camera = ViewCamera())
    pipe->OnHitPipe(camera->ScreenToWorldPoint({pointer.screen, 0}), candidate == nullptr);
  // Plugging in must happen here, because Update calls Release next and that forgets the held end.
  if (pointer.released && canConnect && candidate) Connect(mouth, candidate);
  return true;
}

void GameplayController::Release() {
  Flag = false;
  // With the pointer at (2, 1), the distance to the parked point is about 98, well over 0.5, so a
  // waiting check finishes on its next pass.
  startPos = kReleasedStartPos;
  // isMoving is cleared while hitPipe still refers to the pipe.
  if (MoveablePipe* pipe = hitPipe.Get()) pipe->isMoving = false;
  hitMoveableMouth = nullptr;
  hitPipe = nullptr;
}

void GameplayController::LateUpdate() {
  MoveablePipe* pipe = hitPipe.Get();
  if (!Flag || !pipe) return;
  // With no Game instance the drawing orders are applied as they are outside the tutorial.
  if (const Game* game = Game::Instance.Get(); game && game->isTut) return;
  if (LineRenderer* line = pipe->moveLine.Get()) line->sortingOrder = kHeldLineOrder;
  if (LineRenderer* line = pipe->lockedLine.Get()) line->sortingOrder = kHeldLineOrder;
  if (LineRenderer* line = pipe->dauOngLine.Get()) line->sortingOrder = kHeldHeadLineOrder;
}

void GameplayController::Fields(FieldTable<GameplayController>& t) {
  Knamespace::Singleton<GameplayController>::Fields(t);
  t.Field("mainCamera", &GameplayController::mainCamera).Field("canControl", &GameplayController::canControl)
      .Field("canConnect", &GameplayController::canConnect);
}

SLUICE_REGISTER_COMPONENT(GameplayController);

}  // namespace sluice

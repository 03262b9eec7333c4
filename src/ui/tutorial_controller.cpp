#include "ui/tutorial_controller.h"

#include <vector>

#include "characters/character.h"
#include "core/background_controller.h"
#include "core/camera_controller.h"
#include "core/game.h"
#include "core/k_game_data.h"
#include "core/map.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"
#include "pipes/gameplay_controller.h"
#include "pipes/im_moveable_pipe.h"
#include "pipes/moveable_pipe.h"
#include "progress/data_player.h"
#include "ui/game_ui.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"

namespace sluice {

Ref<TutorialController> TutorialController::Instance;

namespace {

void SetControl(bool control) {
  if (GameplayController* input = GameplayController::Instance()) input->SetControl(control);
}

void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}

// The figure's drawn meshes: the skeletons under its animation's object (or under the figure).
void SetFigureSorting(Character* figure, int order) {
  if (!figure) return;
  const GameObject& root = figure->anim ? figure->anim->Owner() : figure->Owner();
  std::vector<Skeleton*> skeletons;
  root.GetComponentsInChildren<Skeleton>(skeletons, true);
  for (Skeleton* s : skeletons) s->sortingOrder = order;
}

void SetPipeSorting(MoveablePipe* pipe, int order) {
  if (!pipe) return;
  if (SpriteRenderer* head = pipe->renderDauOng.Get()) head->sortingOrder = order;
  if (SpriteRenderer* tail = pipe->renderDuoiOng.Get()) tail->sortingOrder = order;
  if (TubeMesh* tube = pipe->tubeMesh()) tube->SetSortingOrder(order);
}

void Zoom(Vec3 at, float factor) {
  if (CameraController* cameras = CameraController::Instance())
    cameras->ZoomToPosition(at, factor, TutorialController::kZoomSeconds);
}

}  // namespace

void TutorialController::Awake() {
  if (TutorialController* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
}

void TutorialController::StartTutorial() {
  if (running_) return;
  running_ = true;
  script_ = StartSequence(IeTutorial());
  if (!script_) running_ = false;  // an inactive controller cannot run it
}

void TutorialController::StopTutorial() {
  if (!running_) return;
  running_ = false;
  if (script_) StopSequence(script_);
  script_ = {};
  if (Game* game = Game::Instance.Get()) game->isTut = false;
  if (CameraController* cameras = CameraController::Instance()) {
    cameras->StopZoom();
    cameras->SetCamPos();
  }
  SetActive(tut1, false);
  SetActive(tut2, false);
  if (TweenAlpha* curtain = blackPurdah.Get()) curtain->Rewind();
  // Off with the controller goes the tutorial level, if the load has not taken it yet: none of its
  // pieces starts over the new level.
  Owner().SetActive(false);
}

void TutorialController::Update() {
  if (running_ && levelShown_ && !tutMap) StopTutorial();
}

bool TutorialController::FigureDied() const {
  return (enemy && enemy->isDie) || (player && player->isDie);
}

bool TutorialController::PipeOneLocked() const { return pipe1 && pipe1->pipeState() == PIPE_STATE::locked; }

void TutorialController::HighlightPipeOne() {
  SetPipeSorting(pipe1.Get(), kAboveCurtain);
  if (SpriteRenderer* r = renderPipe3.Get()) r->sortingOrder = kAboveCurtain;
  SetActive(tut1, true);
  SetActive(tut2, false);
}

void TutorialController::HighlightPipeTwo() {
  if (TweenAlpha* curtain = blackPurdah.Get()) curtain->PlayReverse();
  SetPipeSorting(pipe2.Get(), kAboveCurtain);
  SetFigureSorting(enemy.Get(), kAboveCurtain);
  SetActive(tut1, false);
  SetActive(tut2, true);
}

Sequence TutorialController::IeTutorial() {
  // The script begins with the next frame, so that a level load right after the game's first frame
  // (the command line's level) skips it whole: nothing of the tutorial level is built or drawn.
  co_await Wait::NextFrame();
  // 1. The level comes up as level 1, input off, the figures above the curtain. Its build and its
  // sprays query the physics world, which the game scene alone may not have made yet.
  PhysicsWorld::Ensure(GetWorld());
  Map* level = tutMap.Get();
  if (level) level->Owner().SetActive(true);
  levelShown_ = true;
  if (Game* game = Game::Instance.Get()) {
    game->isTut = true;
    game->currentPlayingMap = level;
    game->currentPlayingMapOrder = 1;
    game->currentMission = level ? level->inGameMission : AssetRef<InGameMissionController>();
    if (KGameData* data = KGameData::Instance.Get(); data && !data->backgroundStyles.empty()) {
      if (BackgroundController* backgrounds = BackgroundController::Instance())
        backgrounds->SetBackground(data->backgroundStyles.front());
      game->currentStyle = data->backgroundStyles.front();
    }
  }
  if (UIController* ui = uIController.Get()) {
    if (MainMenuUI* menu = ui->mainMenuUI()) menu->Hide();
    if (InGameUI* hud = ui->inGameUI()) hud->Show();
  }
  SetControl(false);
  SetFigureSorting(player.Get(), kAboveCurtain);
  SetFigureSorting(enemy.Get(), kAboveCurtain);
  co_await Wait::RealSeconds(kFirstWait);

  // 2. The HUD widgets go.
  if (InGameUI* hud = inGameUI.Get()) hud->ShowButton(false);
  co_await Wait::RealSeconds(kStepWait);

  // 3. The curtain falls.
  if (TweenAlpha* curtain = blackPurdah.Get()) curtain->PlayForward();
  co_await Wait::RealSeconds(kStepWait);

  // 4, 5. Onto the player, then the enemy.
  if (player) Zoom(player->Owner().Position(), kZoomOnPlayer);
  co_await Wait::Seconds(kStepWait);
  if (enemy) Zoom(enemy->Owner().Position(), kZoomOnEnemy);
  co_await Wait::RealSeconds(kStepWait);

  // 6. Back out; the curtain lifts and the figures go back under it.
  Zoom({0, 0, 0}, kZoomOut);
  if (TweenAlpha* curtain = blackPurdah.Get()) curtain->PlayReverse();
  SetFigureSorting(player.Get(), kUnderCurtain);
  SetFigureSorting(enemy.Get(), kUnderCurtain);
  co_await Wait::RealSeconds(kStepWait);

  // 7. The curtain falls again and the player takes over.
  if (TweenAlpha* curtain = blackPurdah.Get()) curtain->PlayForward();
  SetControl(true);
  co_await Wait::RealSeconds(kPollWait);

  while (true) {
    // 8. The first pipe.
    HighlightPipeOne();
    if (PipeOneLocked()) {
      co_await Wait::RealSeconds(kPollWait);
      // 9. The second pipe, for as long as the first stays locked and both figures live.
      while (true) {
        HighlightPipeTwo();
        if (FigureDied() || !PipeOneLocked()) break;
        co_await Wait::RealSeconds(kPollWait);
      }
    }
    // 10. The end check.
    if (FigureDied()) {
      if (Game* game = Game::Instance.Get()) game->isTut = false;
      SetActive(tut1, false);
      SetActive(tut2, false);
      DataPlayer::SetIsPlayTutorial(true);
      co_await Wait::Seconds(kEndSeconds);
      running_ = false;
      script_ = {};
      Owner().SetActive(false);
      co_return;
    }
    co_await Wait::RealSeconds(kPollWait);
  }
}

void TutorialController::Fields(FieldTable<TutorialController>& t) {
  using T = TutorialController;
  t.Field("blackPurdah", &T::blackPurdah).Field("inGameUI", &T::inGameUI).Field("uIController", &T::uIController)
      .Field("tut1", &T::tut1).Field("tut2", &T::tut2).Field("tutMap", &T::tutMap).Field("pipe1", &T::pipe1)
      .Field("pipe2", &T::pipe2).Field("pipe3", &T::pipe3).Field("renderPipe3", &T::renderPipe3)
      .Field("player", &T::player).Field("enemy", &T::enemy);
}

SLUICE_REGISTER_COMPONENT(TutorialController);

}  // namespace sluice

/*
 * Runs the hint view as two delayed swaps behind a curtain. ShowHint and HideHint each restart the
 * curtain and start a sequence that waits kSwapDelay before it makes or destroys the copy. hintMap
 * carries the copy from one swap to the other, while open_ flips at the call, ahead of the swap.
 * Discard cuts across both by stopping whichever sequence is pending.
 */
#include "hints/hint_controller.h"

#include "core/camera_controller.h"
#include "core/game.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"
#include "pipes/gameplay_controller.h"
#include "progress/data_player.h"

namespace sluice {

Ref<HintController> HintController::Instance;

namespace {
// Turns the sound setting off (and stores it off) while it lives, then sets back what it found.
class SoundMute {
 public:
  // Members are initialised before the constructor body runs, so was_ holds the setting from
  // before the mute; the destructor restores it on LoadHint's early returns too.
  SoundMute() : was_(DataPlayer::Sound()) { DataPlayer::SetSound(false); }
  ~SoundMute() { DataPlayer::SetSound(was_); }
  SoundMute(const SoundMute&) = delete;
  SoundMute& operator=(const SoundMute&) = delete;

 private:
  bool was_;
};
}  // namespace

void HintController::Awake() {
  if (HintController* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
}

void HintController::Start() { SetCamPos(); }

void HintController::SetCamPos() {
  Camera* camera = hintCamera.Get();
  if (!camera) return;
  camera->orthographicSize =
      CameraController::kReferenceSize * CameraController::FrameFactor(Screen::Width(), Screen::Height());
}

void HintController::PlayCurtain() {
  if (TweenAlpha* curtain = taBlackPurdah.Get()) {
    // The curtain has already run forward once when the view closes, so it must be rewound to play
    // again. Without a curtain the swap still takes place.
    curtain->Rewind();
    curtain->PlayForward();
  }
}

void HintController::ShowHint() {
  open_ = true;
  PlayCurtain();
  StartSequence(IeLoadHint());
}

Sequence HintController::IeLoadHint() {
  co_await Wait::RealSeconds(kSwapDelay);
  LoadHint();
}

void HintController::LoadHint() {
  SoundMute mute;
  Game* game = Game::Instance.Get();
  const std::string* name =
      game && game->referenceData ? game->referenceData->TemplateNameOf(game->currentPlayingMapOrder) : nullptr;
  if (!name) {
    Log::Error("HintController: level " + std::to_string(game ? game->currentPlayingMapOrder : 0) +
               " is not in the catalogue");
    return;
  }
  Map* copy = game->LoadMapFromString(*name);
  // Stored before the null check, so a failed load leaves hintMap empty.
  hintMap = copy;
  if (!copy) return;
  copy->Owner().SetPosition({0, 0, 0});
  copy->Owner().SetActive(true);
  copy->LoadHint();
}

void HintController::HideHint() {
  open_ = false;
  PlayCurtain();
  StartSequence(IeHideHint());
  if (GameplayController* input = GameplayController::Instance()) input->SetControl(true);
}

Sequence HintController::IeHideHint() {
  co_await Wait::RealSeconds(kSwapDelay);
  if (Map* copy = hintMap.Get()) {
    copy->DestroyAllPipe();
    GetWorld().Destroy(&copy->Owner());
  }
  hintMap = nullptr;
  if (Game* game = Game::Instance.Get()) game->ShowMap(true);
}

void HintController::Discard() {
  // Must come first: a pending IeLoadHint would otherwise make a copy after the view closed, and a
  // pending IeHideHint would show the live level again.
  StopAllSequences();
  open_ = false;
  if (Map* copy = hintMap.Get()) {
    copy->DestroyAllPipe();
    GetWorld().Destroy(&copy->Owner());
  }
  hintMap = nullptr;
}

void HintController::Fields(FieldTable<HintController>& t) {
  t.Field("taBlackPurdah", &HintController::taBlackPurdah).Field("hintCamera", &HintController::hintCamera);
}

SLUICE_REGISTER_COMPONENT(HintController);

}  // namespace sluice

/*
 * Brings the menu up with its music and level label, and holds the figure back through a sequence.
 * Show restarts that sequence and Hide stops it, both through corouDelayShowAnim, so a repeated
 * Show does not leave two delays running.
 */
#include "ui/main_menu_ui.h"

#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_label.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"

namespace sluice {

void MainMenuUI::Show() {
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayMusicMenu();
  GameUI::Show();
  if (UiLabel* l = label_CurrentLevel.Get())
    l->SetText("Level: " + std::to_string(DataPlayer::CurrentPlayingLevel()) + "/150");
  if (corouDelayShowAnim) StopSequence(corouDelayShowAnim);
  corouDelayShowAnim = StartSequence(IeDelayShowAnim());
}

void MainMenuUI::Hide() {
  if (GameObject* a = anim_player.Get()) a->SetActive(false);
  // Without this, a Hide within 0.25 s of Show would let the figure come on over the fading menu.
  if (corouDelayShowAnim) StopSequence(corouDelayShowAnim);
  GameUI::Hide();
}

Sequence MainMenuUI::IeDelayShowAnim() {
  co_await Wait::Seconds(0.25);
  if (GameObject* a = anim_player.Get()) a->SetActive(true);
}

void MainMenuUI::Fields(FieldTable<MainMenuUI>& t) {
  GameUI::Fields(t);
  t.Field("anim_player", &MainMenuUI::anim_player).Field("label_CurrentLevel", &MainMenuUI::label_CurrentLevel);
}

SLUICE_REGISTER_COMPONENT(MainMenuUI);

}  // namespace sluice

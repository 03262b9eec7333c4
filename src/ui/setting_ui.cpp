/*
 * Shows the stored sound, music and vibration settings as pairs of on and off buttons, and leads
 * from a running level to the menu, a replay or the level selection. The settings live in
 * DataPlayer, and the buttons are redrawn from there on Show and after each toggle. The opener
 * completes the screen after Show: it marks an opening from the menu and picks one of the two
 * button layouts.
 */
#include "ui/setting_ui.h"

#include "core/game.h"
#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_action.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/select_level_ui.h"

namespace sluice {

namespace {
void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

void SettingUI::Show() {
  // Cleared on each opening, so the menu has to set the flag after calling Show; set earlier, it
  // would be lost here.
  isShowFromMenu = false;
  GameUI::Show();
  CheckStatus();
}

void SettingUI::Hide() {
  if (isShowFromMenu)
    if (MainMenuUI* menu = mainMenuUI()) {
      // The old run is stopped first, so that two runs of the sequence never drive the menu
      // together. The new one is started on the menu, not on this screen, which is about to hide.
      if (menu->corouDelayShowAnim) menu->StopSequence(menu->corouDelayShowAnim);
      menu->corouDelayShowAnim = menu->StartSequence(menu->IeDelayShowAnim());
    }
  GameUI::Hide();
}

// Exactly one object of each pair is left active: with sound stored as true, btnSoundOn is on and
// btnSoundOff is off.
void SettingUI::CheckStatus() {
  const bool sound = DataPlayer::Sound(), music = DataPlayer::Music(), vibration = DataPlayer::Vibration();
  SetActive(btnSoundOn, sound);
  SetActive(btnSoundOff, !sound);
  SetActive(btnMusicOn, music);
  SetActive(btnMusicOff, !music);
  SetActive(btnVibrationOn, vibration);
  SetActive(btnVibrationOff, !vibration);
}

// Show and Hide leave these three buttons alone, so the last layout chosen stays until the opener
// picks another.
void SettingUI::ShowHomeSelectLevel() {
  SetActive(btnHome, true);
  SetActive(btnReplay, true);
  SetActive(btnSelectLevel, true);
}

void SettingUI::ShowMenuLayout() {
  SetActive(btnHome, false);
  SetActive(btnReplay, false);
  SetActive(btnSelectLevel, false);
}

void SettingUI::ClickClose() {
  if (!canClick) return;
  PlaySound_Click();
  Hide();
}

bool SettingUI::OnBack() {
  ClickClose();
  // True is returned even when canClick is false and the screen stays open.
  return true;
}

bool SettingUI::Toggle(bool (*get)(), void (*set)(bool)) {
  if (!canClick) return false;
  // Played before the setting changes, so switching sound off still gets its click under the old
  // value.
  PlaySound_Click();
  set(!get());
  CheckStatus();
  return true;
}

void SettingUI::ClickSound() { Toggle(&DataPlayer::Sound, &DataPlayer::SetSound); }

void SettingUI::ClickMusic() {
  // A click refused by canClick changes nothing, so the music is left alone too. Otherwise
  // CheckMusic runs after the new value is stored.
  if (!Toggle(&DataPlayer::Music, &DataPlayer::SetMusic)) return;
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->CheckMusic();
}

void SettingUI::ClickVibration() { Toggle(&DataPlayer::Vibration, &DataPlayer::SetVibration); }

void SettingUI::ClickHome() {
  if (!canClick) return;
  PlaySound_Click();
  // The level goes first, while this screen is still up; the main menu is shown last, once this
  // screen and the HUD are hidden.
  if (Game* game = Game::Instance.Get()) game->DestroyMap();
  Hide();
  if (InGameUI* hud = inGameUI()) hud->Hide();
  if (MainMenuUI* menu = mainMenuUI()) menu->Show();
}

void SettingUI::ClickReplay() {
  if (!canClick) return;
  PlaySound_Click();
  // The order is read from the game itself, so the replay loads whichever level is being played
  // now.
  if (Game* game = Game::Instance.Get()) game->LoadMap(game->currentPlayingMapOrder);
  Hide();
}

void SettingUI::ClickSelectLevel() {
  if (!canClick) return;
  PlaySound_Click();
  if (Game* game = Game::Instance.Get()) game->DestroyMap();
  Hide();
  if (InGameUI* hud = inGameUI()) hud->Hide();
  if (SelectLevelUI* selection = selectLevelUI()) selection->Show();
}

void SettingUI::Fields(FieldTable<SettingUI>& t) {
  GameUI::Fields(t);
  t.Field("btnSoundOn", &SettingUI::btnSoundOn).Field("btnSoundOff", &SettingUI::btnSoundOff)
      .Field("btnMusicOn", &SettingUI::btnMusicOn).Field("btnMusicOff", &SettingUI::btnMusicOff)
      .Field("btnVibrationOn", &SettingUI::btnVibrationOn)
      .Field("btnVibrationOff", &SettingUI::btnVibrationOff).Field("btnHome", &SettingUI::btnHome)
      .Field("btnReplay", &SettingUI::btnReplay).Field("btnSelectLevel", &SettingUI::btnSelectLevel);
}

SLUICE_REGISTER_COMPONENT(SettingUI);
SLUICE_UI_ACTION(SettingUI, ClickClose);
SLUICE_UI_ACTION(SettingUI, ClickSound);
SLUICE_UI_ACTION(SettingUI, ClickMusic);
SLUICE_UI_ACTION(SettingUI, ClickVibration);
SLUICE_UI_ACTION(SettingUI, ClickHome);
SLUICE_UI_ACTION(SettingUI, ClickReplay);
SLUICE_UI_ACTION(SettingUI, ClickSelectLevel);

}  // namespace sluice

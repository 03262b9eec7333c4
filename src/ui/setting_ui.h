#pragma once
// SettingUI: sound, music and vibration switches and, when opened from a level, home, replay and level
// selection.

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class SettingUI : public GameUI {
  SLUICE_COMPONENT(SettingUI)
 public:
  // Each pair shows one setting's state; each of them is a button that toggles it.
  Ref<GameObject> btnSoundOn, btnSoundOff, btnMusicOn, btnMusicOff, btnVibrationOn, btnVibrationOff;
  Ref<GameObject> btnHome, btnReplay, btnSelectLevel;
  // The screen was opened from the main menu (set by the menu right after Show).
  bool isShowFromMenu = false;

  // isShowFromMenu = false, then the base Show and the switches' state.
  void Show();
  // Opened from the menu: the menu's figure sequence starts again; then the base Hide.
  void Hide();
  // The in-level layout: home, replay and level selection on.
  void ShowHomeSelectLevel();
  // The menu layout: home, replay and level selection off.
  void ShowMenuLayout();

  // Each first tests canClick and plays the click sound (a toggle's click under the old setting).
  void ClickClose();
  void ClickSound();
  // Toggles Music and starts or stops the music at once.
  void ClickMusic();
  void ClickVibration();
  // The level removed, this screen and the HUD hidden, the main menu shown.
  void ClickHome();
  // The current level loaded again (the HUD shows again); this screen hidden.
  void ClickReplay();
  // The level removed, this screen and the HUD hidden, the level selection shown.
  void ClickSelectLevel();
  // The back key closes the screen.
  bool OnBack() override;

  static void Fields(FieldTable<SettingUI>& t);

 private:
  void CheckStatus();
  // canClick, click sound (under the old setting), the setting flipped and shown; false when the gate
  // is closed.
  bool Toggle(bool (*get)(), void (*set)(bool));
};

}  // namespace sluice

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
  Ref<GameObject> btnSoundOn, btnSoundOff, btnMusicOn, btnMusicOff, btnVibrationOn, btnVibrationOff;
  Ref<GameObject> btnHome, btnReplay, btnSelectLevel;
  // The screen was opened from the main menu (set by the menu right after Show).
  bool isShowFromMenu = false;

  // isShowFromMenu = false, then the base Show.
  void Show();
  void Hide() { GameUI::Hide(); }
  // The in-level layout: home, replay and level selection on.
  void ShowHomeSelectLevel();
  // The menu layout: home, replay and level selection off.
  void ShowMenuLayout();

  static void Fields(FieldTable<SettingUI>& t);
};

}  // namespace sluice

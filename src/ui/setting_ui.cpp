#include "ui/setting_ui.h"

#include "engine/game_object.h"
#include "engine/ui/panel.h"

namespace sluice {

namespace {
void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

void SettingUI::Show() {
  isShowFromMenu = false;
  GameUI::Show();
}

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

void SettingUI::Fields(FieldTable<SettingUI>& t) {
  GameUI::Fields(t);
  t.Field("btnSoundOn", &SettingUI::btnSoundOn).Field("btnSoundOff", &SettingUI::btnSoundOff)
      .Field("btnMusicOn", &SettingUI::btnMusicOn).Field("btnMusicOff", &SettingUI::btnMusicOff)
      .Field("btnVibrationOn", &SettingUI::btnVibrationOn)
      .Field("btnVibrationOff", &SettingUI::btnVibrationOff).Field("btnHome", &SettingUI::btnHome)
      .Field("btnReplay", &SettingUI::btnReplay).Field("btnSelectLevel", &SettingUI::btnSelectLevel);
}

SLUICE_REGISTER_COMPONENT(SettingUI);

}  // namespace sluice

/*
 * Shows the menu and leads from its buttons to play, level selection, shop or settings. Show and
 * Hide share one sequence handle for the delayed figure: Show restarts the sequence and Hide stops
 * it, so the figure does not come on after the menu has closed. Opening the settings is the one
 * click that leaves the menu up.
 */
#include "ui/main_menu_ui.h"

#include <string>

#include "core/game.h"
#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_label.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"
#include "ui/select_level_ui.h"
#include "ui/setting_ui.h"
#include "ui/shop_ui.h"

namespace sluice {

void MainMenuUI::Show() {
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayMusicMenu();
  GameUI::Show();
  if (UiLabel* l = label_CurrentLevel.Get())
    l->SetText("Level: " + std::to_string(DataPlayer::CurrentPlayingLevel()) + "/" +
               std::to_string(DataPlayer::kLastLevel));
  // Without the stop, a second Show within the delay would leave two sequences waiting, and the
  // older one would switch the figure on too early.
  if (corouDelayShowAnim) StopSequence(corouDelayShowAnim);
  corouDelayShowAnim = StartSequence(IeDelayShowAnim());
}

void MainMenuUI::Hide() {
  // Stopping the sequence only covers a figure still waiting to appear; one already on has to be
  // switched off here.
  if (GameObject* a = anim_player.Get()) a->SetActive(false);
  if (corouDelayShowAnim) StopSequence(corouDelayShowAnim);
  GameUI::Hide();
}

Sequence MainMenuUI::IeDelayShowAnim() {
  co_await Wait::Seconds(kFigureDelay);
  if (GameObject* a = anim_player.Get()) a->SetActive(true);
}

void MainMenuUI::ClickPlay() {
  if (!canClick) return;
  PlaySound_Click();
  Hide();
  if (Game* game = Game::Instance.Get()) game->LoadMap(DataPlayer::CurrentPlayingLevel());
}

void MainMenuUI::ClickSelectLevel() {
  if (!canClick) return;
  PlaySound_Click();
  Hide();
  if (SelectLevelUI* s = selectLevelUI()) s->Show();
}

void MainMenuUI::ClickShop() {
  if (!canClick) return;
  PlaySound_Click();
  Hide();
  if (ShopUI* s = shopUI()) s->Show();
}

void MainMenuUI::ClickSetting() {
  if (!canClick) return;
  PlaySound_Click();
  // Hide is not called on this path, so the figure has to be switched off by hand.
  if (GameObject* a = anim_player.Get()) a->SetActive(false);
  if (SettingUI* s = settingUI()) {
    s->Show();
    s->isShowFromMenu = true;
    s->ShowMenuLayout();
  }
}

void MainMenuUI::Fields(FieldTable<MainMenuUI>& t) {
  GameUI::Fields(t);
  t.Field("anim_player", &MainMenuUI::anim_player).Field("label_CurrentLevel", &MainMenuUI::label_CurrentLevel)
      .Field("botGroup", &MainMenuUI::botGroup);
}

SLUICE_REGISTER_COMPONENT(MainMenuUI);
SLUICE_UI_ACTION(MainMenuUI, ClickPlay);
SLUICE_UI_ACTION(MainMenuUI, ClickSelectLevel);
SLUICE_UI_ACTION(MainMenuUI, ClickShop);
SLUICE_UI_ACTION(MainMenuUI, ClickSetting);

}  // namespace sluice

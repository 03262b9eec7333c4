/*
 * Shows the end screen in its win or lose form. The caller picks the form through Show, which
 * turns the screen on with the base fade, fills the mission labels from the current game and then
 * leaves one of the two panels active. The IQ figures do not depend on Show: they are worked out
 * on request from the percentages last stored by SetIq, so new values must be stored before they
 * are read.
 */
#include "ui/end_game_ui.h"

#include "core/game.h"
#include "core/in_game_mission_controller.h"
#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_label.h"
#include "progress/data_player.h"

namespace sluice {

float EndGameUI::oldIQ() const { return DataPlayer::GetIQFromIqPercent(oldIQPercent); }
float EndGameUI::currentIQ() const { return DataPlayer::GetIQFromIqPercent(currentIQPercent); }

void EndGameUI::Show(bool isWin) {
  GameUI::Show();
  shownAsWin = isWin;
  SetTextOfMission();
  if (isWin) PlayVictoryEffect();
  else PlayLoseEffect();
  canClick = true;
}

void EndGameUI::SetTextOfMission() {
  Game* game = Game::Instance.Get();
  InGameMissionController* missions = game ? game->currentMission.Get() : nullptr;
  if (!missions) return;
  // Both layouts get the texts whatever the outcome, so the choice of panel afterwards needs no
  // further writing.
  const Ref<UiLabel>* victory[3] = {&label_missionVictory1, &label_missionVictory2, &label_missionVictory3};
  const Ref<UiLabel>* lose[3] = {&label_missionLose1, &label_missionLose2, &label_missionLose3};
  // With fewer than three missions the leftover labels keep their old text; with more, the extra
  // ones are not shown.
  for (size_t k = 0; k < 3 && k < missions->inGameMissions.size(); ++k) {
    std::string text = missions->inGameMissions[k].Description();
    if (UiLabel* l = victory[k]->Get()) l->SetText(text);
    if (UiLabel* l = lose[k]->Get()) l->SetText(text);
  }
}

void EndGameUI::PlayVictoryEffect() {
  if (GameObject* p = victoryPanel.Get()) p->SetActive(true);
  if (GameObject* p = losePanel.Get()) p->SetActive(false);
}

void EndGameUI::PlayLoseEffect() {
  if (GameObject* p = victoryPanel.Get()) p->SetActive(false);
  if (GameObject* p = losePanel.Get()) p->SetActive(true);
}

void EndGameUI::Fields(FieldTable<EndGameUI>& t) {
  GameUI::Fields(t);
  t.Field("type", &EndGameUI::type).Field("victoryPanel", &EndGameUI::victoryPanel)
      .Field("losePanel", &EndGameUI::losePanel).Field("label_missionVictory1", &EndGameUI::label_missionVictory1)
      .Field("label_missionVictory2", &EndGameUI::label_missionVictory2)
      .Field("label_missionVictory3", &EndGameUI::label_missionVictory3)
      .Field("label_missionLose1", &EndGameUI::label_missionLose1)
      .Field("label_missionLose2", &EndGameUI::label_missionLose2)
      .Field("label_missionLose3", &EndGameUI::label_missionLose3);
}

SLUICE_REGISTER_COMPONENT(EndGameUI);

}  // namespace sluice

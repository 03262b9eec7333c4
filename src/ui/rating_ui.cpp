/*
 * Shows the rating prompt unless a rating is already recorded. The chosen star count only lights
 * the row and is not stored; ClickRate sets the record that Show tests, while ClickLater leaves it
 * alone.
 */
#include "ui/rating_ui.h"

#include "core/game.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_action.h"
#include "progress/data_player.h"

namespace sluice {

void RatingUI::Show() {
  if (DataPlayer::IsRateGame()) return;
  if (Game* game = Game::Instance.Get()) game->canShowRating = false;
  GameUI::Show();
}

void RatingUI::SetStar(int value) {
  // With value 3, indices 0 to 2 go on and the rest off; unset entries are skipped.
  for (size_t i = 0; i < stars.size(); ++i)
    if (GameObject* star = stars[i].Get()) star->SetActive(static_cast<int>(i) < value);
}

void RatingUI::ClickRate() {
  Log::Info("ClickRate");
  DataPlayer::SetIsRateGame(true);
  GameUI::Hide();
}

void RatingUI::ClickLater() { GameUI::Hide(); }

bool RatingUI::OnBack() {
  // While canClick is false the key is reported as not handled and the prompt stays open.
  if (!canClick) return false;
  ClickLater();
  return true;
}

void RatingUI::Fields(FieldTable<RatingUI>& t) {
  GameUI::Fields(t);
  t.Field("stars", &RatingUI::stars);
}

SLUICE_REGISTER_COMPONENT(RatingUI);
SLUICE_UI_ACTION(RatingUI, DragOn1Star);
SLUICE_UI_ACTION(RatingUI, DragOn2Star);
SLUICE_UI_ACTION(RatingUI, DragOn3Star);
SLUICE_UI_ACTION(RatingUI, DragOn4Star);
SLUICE_UI_ACTION(RatingUI, DragOn5Star);
SLUICE_UI_ACTION(RatingUI, ClickRate);
SLUICE_UI_ACTION(RatingUI, ClickLater);

}  // namespace sluice

/*
 * Opens the rating prompt with the base fade, unless DataPlayer reports the game as rated, which
 * leaves everything untouched.
 */
#include "ui/rating_ui.h"

#include "engine/ui/panel.h"
#include "core/game.h"
#include "progress/data_player.h"

namespace sluice {

void RatingUI::Show() {
  if (DataPlayer::IsRateGame()) return;
  if (Game* game = Game::Instance.Get()) game->canShowRating = false;
  GameUI::Show();
}

void RatingUI::Fields(FieldTable<RatingUI>& t) { GameUI::Fields(t); }

SLUICE_REGISTER_COMPONENT(RatingUI);

}  // namespace sluice

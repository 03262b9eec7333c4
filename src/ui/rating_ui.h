#pragma once
// RatingUI: the rate-the-game prompt, offered at the first win after every sixth level load until
// the player rates. This file holds Show; the star row and the two buttons come with the dialogs' work.

#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class RatingUI : public GameUI {
  SLUICE_COMPONENT(RatingUI)
 public:
  // Nothing once the player has rated; else clears Game::canShowRating and shows the prompt.
  void Show();

  static void Fields(FieldTable<RatingUI>& t);
};

}  // namespace sluice

#pragma once
// RatingUI: the rate-the-game prompt, offered at the first win after every sixth level load until
// the player rates. Five stars light up to the one the finger is on (dragged over or tapped); Rate
// records that the player rated (the prompt never shows again) and Later closes it until the next
// offer. Neither button checks canClick or plays the click sound.

#include <vector>

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class RatingUI : public GameUI {
  SLUICE_COMPONENT(RatingUI)
 public:
  // The five star objects, in order; the first `value` are lit by SetStar.
  std::vector<Ref<GameObject>> stars;

  // Nothing once the player has rated; else clears Game::canShowRating and shows the prompt.
  void Show();
  void Hide() { GameUI::Hide(); }

  void DragOn1Star() { SetStar(1); }
  void DragOn2Star() { SetStar(2); }
  void DragOn3Star() { SetStar(3); }
  void DragOn4Star() { SetStar(4); }
  void DragOn5Star() { SetStar(5); }
  // Logs "ClickRate", stores IsRateGame and hides the prompt. No store page is opened.
  void ClickRate();
  // Hides the prompt; it may show again later.
  void ClickLater();
  // The back key: Later.
  bool OnBack() override;

  static void Fields(FieldTable<RatingUI>& t);

 private:
  // stars[i] active exactly when i < value.
  void SetStar(int value);
};

}  // namespace sluice

#pragma once
// EndGameUI: the result screen shown two seconds after a level is won or lost. This file holds what
// the game controller drives: the IQ standings written at a win, and Show with the outcome, which
// switches to the win or lose layout and writes the mission descriptions. The timed reveal of the win
// (ticks, coin counts, IQ count-up) and the buttons come with the end screen's own work.

#include <cstdint>

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class UiLabel;

enum class EndGameType : int32_t { A = 0, B = 1 };
SLUICE_ENUM(EndGameType, {"A", EndGameType::A}, {"B", EndGameType::B});

class EndGameUI : public GameUI {
  SLUICE_COMPONENT(EndGameUI)
 public:
  EndGameType type = EndGameType::A;
  Ref<GameObject> victoryPanel, losePanel;
  Ref<UiLabel> label_missionVictory1, label_missionVictory2, label_missionVictory3;
  Ref<UiLabel> label_missionLose1, label_missionLose2, label_missionLose3;
  int totalCoin = 0;
  // The player's standing before and after the level, as the percentage of people below the player.
  float oldIQPercent = 0, currentIQPercent = 0;
  // Whether the screen was last shown for a win.
  bool shownAsWin = false;

  float oldIQ() const;
  float currentIQ() const;
  void SetIq(float oldPercent, float currentPercent) {
    oldIQPercent = oldPercent;
    currentIQPercent = currentPercent;
  }

  void Show(bool isWin);
  void Hide() { GameUI::Hide(); }
  void SetTextOfMission();
  void PlayVictoryEffect();
  void PlayLoseEffect();

  static void Fields(FieldTable<EndGameUI>& t);
};

}  // namespace sluice

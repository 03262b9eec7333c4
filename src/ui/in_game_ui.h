#pragma once
// InGameUI: the screen shown while a level is played: level number, play time, connections against
// the level's budget, and the hint buttons. This file holds what the game controller drives (Show,
// SetTime, SetTurn and the hint widgets' state); the buttons' handlers come with the HUD's own work.

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class UiLabel;

class InGameUI : public GameUI {
  SLUICE_COMPONENT(InGameUI)
 public:
  Ref<UiLabel> label_currentlevel;
  Ref<UiLabel> label_time;
  Ref<UiLabel> label_turn;
  std::vector<Ref<GameObject>> hidenObjectWhenHint;
  Ref<GameObject> btn_CloseHint;
  Ref<UiLabel> lable_hintCount;
  Ref<GameObject> btn_WatchAdsHint, btn_UseHint, btn_freeHint;
  bool showedHint = false;

  // Shows the screen for the current level: "LEVEL n", hint widgets reset, close button off.
  void Show();
  void Hide() { GameUI::Hide(); }
  // label_time = TimeToString(time) (seconds), written without allocating.
  void SetTime(int time);
  // "mm:ss" with at least two digits per part (6000 s shows 100:00).
  static std::string TimeToString(int time);
  // Room for the longest "mm:ss" of any int and its terminating zero.
  static constexpr size_t kTimeTextCapacity = 24;
  // Writes TimeToString(time) into `out` (zero-terminated); returns its length.
  static size_t FormatTime(int time, char (&out)[kTimeTextCapacity]);
  static std::string ModifyTime(int number);
  // label_turn = "Turn: [FF4747]" + turn + "/" + the budget of the current mission set's third mission.
  void SetTurn(int turn);
  // Exactly one of the three hint buttons on, and the hint count label.
  void SetBtnHint();
  void ShowButton(bool isShow);

  static void Fields(FieldTable<InGameUI>& t);

 private:
  void ShowObjectWhenHint(bool isShow);
};

}  // namespace sluice

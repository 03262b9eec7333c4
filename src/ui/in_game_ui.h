#pragma once
// InGameUI: the screen shown while a level is played: level number, play time, connections against
// the level's budget, the replay and pause buttons, and the hint buttons. It runs the hint flow:
// which of the three hint buttons is offered (use a stored hint, watch a rewarded video, or reopen a
// hint already paid for), the charge, and the HUD's switch out of the way while the hint view
// (HintController) is shown: kHintSwitchDelay real seconds after the view opens, the widgets of
// hidenObjectWhenHint go off and the close button on, and the same delay after it closes they come
// back. Nothing is paused while the HUD's pause (settings) screen is up.

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class HintController;
class UiLabel;

class InGameUI : public GameUI {
  SLUICE_COMPONENT(InGameUI)
 public:
  // Real seconds between opening or closing the hint view and the HUD's switch.
  static constexpr float kHintSwitchDelay = 0.25f;

  Ref<UiLabel> label_currentlevel;
  Ref<UiLabel> label_time;
  Ref<UiLabel> label_turn;
  Ref<HintController> hintController;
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
  // hidenObjectWhenHint on or off, nothing else (the tutorial's).
  void ShowButton(bool isShow);

  // ---- button handlers: the Click ones do nothing while canClick is false ----
  // Restarts the level.
  void ClickReplay();
  // The settings screen with home, level selection and replay; the level keeps running.
  void ClickPause();
  // Spends a stored hint (none when the level's hint is already paid for) and opens the view.
  void ClickHint_UseHint();
  // Opens the view when the level's hint is paid for, else offers a rewarded video that opens it
  // once watched to the end (a video not ready, closed early or failed grants nothing).
  void ClickHint_WatchAds();
  void ClickCloseHint();
  // The view closed for the end of the level (Game::Win and Lose): no click gate, no sound;
  // showedHint = false, Game::HideHint and the delayed switch back.
  void CloseHintView();
  // For authored controls: close the hint view if it is shown, then the end screen as a win / loss.
  void Victory();
  void Lose();
  // The back key: closes the hint view while it is shown, else opens the pause screen.
  bool OnBack() override;

  Sequence IeSwitchWhenHint(bool isShow);

  static void Fields(FieldTable<InGameUI>& t);

 private:
  // The hint of the current level is paid for: showedHint, the level's hint free from now on, the
  // view opened and the delayed switch.
  void ShowHint();
  // A rewarded video for level `level` was watched to the end.
  void OnHintVideoWatched(int level);
  void ShowObjectWhenHint(bool isShow);
};

}  // namespace sluice

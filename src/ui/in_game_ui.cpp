/*
 * Drives the play screen's labels, its buttons and the hint flow. Show resets the click gate,
 * showedHint and the widgets; after that both hint buttons lead to ShowHint once the level's hint
 * is charged or already free, either directly or through the rewarded video's callback. Opening
 * and closing the view changes showedHint at once, while the widgets follow later from a delayed
 * sequence. The level number is read from Game on each use, except that the video callback carries
 * the level it was started for.
 */
#include "ui/in_game_ui.h"

#include <algorithm>
#include <cstdio>

#include "core/game.h"
#include "core/in_game_mission_controller.h"
#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_label.h"
#include "hints/hint_controller.h"
#include "progress/data_player.h"
#include "services/quillet_bridge.h"
#include "services/sound_and_music_controller.h"
#include "ui/end_game_ui.h"
#include "ui/setting_ui.h"

namespace sluice {

namespace {
void SetActiveIf(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}
int CurrentLevel() { return Game::Instance ? Game::Instance->currentPlayingMapOrder : 0; }
}  // namespace

void InGameUI::Show() {
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayMusicIngame();
  GameUI::Show();
  if (UiLabel* l = label_currentlevel.Get()) l->SetText("LEVEL " + std::to_string(CurrentLevel()));
  canClick = true;
  // Left true from the level before, this would make both hint buttons ignore their clicks.
  showedHint = false;
  ShowObjectWhenHint(true);
  SetBtnHint();
  SetActiveIf(btn_CloseHint, false);
}

void InGameUI::SetTime(int time) {
  UiLabel* l = label_time.Get();
  if (!l) return;
  char text[kTimeTextCapacity];
  // assign reuses the label's buffer; a temporary string per second would allocate once it is long.
  l->text.assign(text, FormatTime(time, text));
}

std::string InGameUI::TimeToString(int time) {
  char text[kTimeTextCapacity];
  return std::string(text, FormatTime(time, text));
}

// snprintf returns the length it wanted to write, which may exceed the buffer, or a negative value
// on error. The result is therefore clamped to the characters really stored, so callers can pass
// it on as a string length. For example, 125 gives 125 / 60 = 2 and 125 % 60 = 5, written as
// "02:05" with length 5.
size_t InGameUI::FormatTime(int time, char (&out)[kTimeTextCapacity]) {
  int n = std::snprintf(out, kTimeTextCapacity, "%02d:%02d", time / 60, time % 60);
  return n < 0 ? 0 : std::min(static_cast<size_t>(n), kTimeTextCapacity - 1);
}

std::string InGameUI::ModifyTime(int number) {
  return number <= 9 ? "0" + std::to_string(number) : std::to_string(number);
}

void InGameUI::SetTurn(int turn) {
  UiLabel* label = label_turn.Get();
  Game* game = Game::Instance.Get();
  InGameMissionController* missions = game ? game->currentMission.Get() : nullptr;
  // The size is tested before index 2 is read below; with no mission set, or one too short, the
  // label keeps its old text.
  if (!label || !missions || missions->inGameMissions.size() < InGameMissionController::kMissionCount) return;
  label->SetText("Turn: [FF4747]" + std::to_string(turn) + "/" + std::to_string(missions->inGameMissions[2].Amount));
}

// A hint already paid for wins over the stock. With 3 stored hints, a paid level offers only the
// free button and an unpaid one only the use button; an unpaid level with 0 hints offers the
// video.
void InGameUI::SetBtnHint() {
  int level = CurrentLevel();
  bool free = DataPlayer::IsShowHint(level);
  int hints = DataPlayer::Hint();
  SetActiveIf(btn_freeHint, free);
  SetActiveIf(btn_WatchAdsHint, hints <= 0 && !free);
  SetActiveIf(btn_UseHint, hints > 0 && !free);
  if (UiLabel* l = lable_hintCount.Get()) l->SetText(std::to_string(hints) + " HINT");
}

void InGameUI::ShowButton(bool isShow) {
  for (auto& o : hidenObjectWhenHint) SetActiveIf(o, isShow);
}

void InGameUI::ClickReplay() {
  if (!canClick) return;
  PlaySound_Click();
  if (Game* game = Game::Instance.Get()) game->LoadMap(CurrentLevel());
}

void InGameUI::ClickPause() {
  if (!canClick) return;
  PlaySound_Click();
  if (SettingUI* settings = settingUI()) {
    settings->Show();
    settings->ShowHomeSelectLevel();
  }
}

void InGameUI::ClickHint_UseHint() {
  // The widgets stay up for kHintSwitchDelay after the view opens, so the button can still be
  // clicked then; the showedHint test stops that click from spending another hint.
  if (!canClick || showedHint) return;
  PlaySound_Click();
  // Only an unpaid level is charged: 3 stored hints become 2, and ShowHint then marks the level as
  // paid. With none stored, the click ends here after its sound.
  if (!DataPlayer::IsShowHint(CurrentLevel())) {
    const int hints = DataPlayer::Hint();
    if (hints <= 0) return;
    DataPlayer::SetHint(hints - 1);
  }
  ShowHint();
}

void InGameUI::ClickHint_WatchAds() {
  if (!canClick || showedHint) return;
  PlaySound_Click();
  // Copied into the completion below, because the current level may be a different one when the
  // video ends.
  const int level = CurrentLevel();
  if (DataPlayer::IsShowHint(level)) {
    ShowHint();
    return;
  }
  QuilletBridge* services = QuilletBridge::instance.Get();
  if (!services) return;
  // The video may outlive this screen's scene: the completion holds a weak reference.
  services->ShowRewarded([self = Ref<InGameUI>(this), level] {
    if (InGameUI* hud = self.Get()) hud->OnHintVideoWatched(level);
  });
}

void InGameUI::OnHintVideoWatched(int level) {
  // The level plays on under the video. When it was decided meanwhile (clicks are off until the
  // next Show) or another level is up, the hint is granted for the level it was watched for and the
  // view stays closed: opening it then would put a level copy over the end screen.
  if (canClick && !showedHint && level == CurrentLevel()) {
    ShowHint();
    return;
  }
  DataPlayer::ShowedHint(level);
  // The buttons are redrawn for the level that is current now, which need not be the one just
  // granted.
  SetBtnHint();
}

void InGameUI::ShowHint() {
  showedHint = true;
  // Must come before SetBtnHint, which reads this mark to switch the offer to the free button.
  DataPlayer::ShowedHint(CurrentLevel());
  SetBtnHint();
  if (Game* game = Game::Instance.Get()) game->LoadHint();
  StartSequence(IeSwitchWhenHint(false));
}

void InGameUI::ClickCloseHint() {
  if (!canClick) return;
  showedHint = false;
  PlaySound_Click();
  if (Game* game = Game::Instance.Get()) game->HideHint();
  StartSequence(IeSwitchWhenHint(true));
}

void InGameUI::CloseHintView() {
  showedHint = false;
  if (Game* game = Game::Instance.Get()) game->HideHint();
  StartSequence(IeSwitchWhenHint(true));
}

// isShow is taken by value, so the coroutine keeps its own copy across the wait; a reference could
// dangle by the time the sequence resumes.
Sequence InGameUI::IeSwitchWhenHint(bool isShow) {
  co_await Wait::RealSeconds(kHintSwitchDelay);
  ShowObjectWhenHint(isShow);
}

void InGameUI::Victory() {
  if (showedHint)
    if (HintController* hints = hintController.Get()) hints->HideHint();
  if (EndGameUI* end = endGameUI()) end->Show(true);
}

void InGameUI::Lose() {
  if (showedHint)
    if (HintController* hints = hintController.Get()) hints->HideHint();
  if (EndGameUI* end = endGameUI()) end->Show(false);
}

bool InGameUI::OnBack() {
  // Either handler may return early on canClick, yet the key is still reported as handled.
  if (showedHint) ClickCloseHint();
  else ClickPause();
  return true;
}

void InGameUI::ShowObjectWhenHint(bool isShow) {
  for (auto& o : hidenObjectWhenHint) SetActiveIf(o, isShow);
  // Runs after the loop, which switches on everything in the list; in the other order, a hint
  // button in that list would come on whatever the hint count.
  if (isShow) SetBtnHint();
  SetActiveIf(btn_CloseHint, !isShow);
}

void InGameUI::Fields(FieldTable<InGameUI>& t) {
  GameUI::Fields(t);
  t.Field("label_currentlevel", &InGameUI::label_currentlevel).Field("label_time", &InGameUI::label_time)
      .Field("label_turn", &InGameUI::label_turn).Field("hintController", &InGameUI::hintController)
      .Field("hidenObjectWhenHint", &InGameUI::hidenObjectWhenHint)
      .Field("btn_CloseHint", &InGameUI::btn_CloseHint).Field("lable_hintCount", &InGameUI::lable_hintCount)
      .Field("btn_WatchAdsHint", &InGameUI::btn_WatchAdsHint).Field("btn_UseHint", &InGameUI::btn_UseHint)
      .Field("btn_freeHint", &InGameUI::btn_freeHint);
}

SLUICE_REGISTER_COMPONENT(InGameUI);
SLUICE_UI_ACTION(InGameUI, ClickReplay);
SLUICE_UI_ACTION(InGameUI, ClickPause);
SLUICE_UI_ACTION(InGameUI, ClickHint_UseHint);
SLUICE_UI_ACTION(InGameUI, ClickHint_WatchAds);
SLUICE_UI_ACTION(InGameUI, ClickCloseHint);
SLUICE_UI_ACTION(InGameUI, Victory);
SLUICE_UI_ACTION(InGameUI, Lose);

}  // namespace sluice

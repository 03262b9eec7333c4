/*
 * Keeps the level's display in step with the game. Level number, turn budget and hint stock are
 * read from Game and DataPlayer while a method runs, so a change there appears only after the
 * matching call. Unset widgets are skipped. SetBtnHint alone picks the hint button, and showing
 * the hidden objects again goes through it too.
 */
#include "ui/in_game_ui.h"

#include <algorithm>
#include <cstdio>

#include "core/game.h"
#include "core/in_game_mission_controller.h"
#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_label.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"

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

size_t InGameUI::FormatTime(int time, char (&out)[kTimeTextCapacity]) {
  // For 125 seconds, 125 / 60 = 2 and 125 % 60 = 5, written as 02:05.
  int n = std::snprintf(out, kTimeTextCapacity, "%02d:%02d", time / 60, time % 60);
  // snprintf returns the length the full text would have, which can exceed the buffer, or a
  // negative number on failure. The clamp matters because the callers copy that many characters
  // out of the buffer.
  return n < 0 ? 0 : std::min(static_cast<size_t>(n), kTimeTextCapacity - 1);
}

std::string InGameUI::ModifyTime(int number) {
  return number <= 9 ? "0" + std::to_string(number) : std::to_string(number);
}

void InGameUI::SetTurn(int turn) {
  UiLabel* label = label_turn.Get();
  Game* game = Game::Instance.Get();
  InGameMissionController* missions = game ? game->currentMission.Get() : nullptr;
  // The budget below is read from index 2, so a mission set shorter than kMissionCount leaves the
  // label as it was.
  if (!label || !missions || missions->inGameMissions.size() < InGameMissionController::kMissionCount) return;
  label->SetText("Turn: [FF4747]" + std::to_string(turn) + "/" + std::to_string(missions->inGameMissions[2].Amount));
}

void InGameUI::SetBtnHint() {
  int level = CurrentLevel();
  // A free hint outranks the stock: with 3 hints and free true only btn_freeHint is on; with free
  // false, 3 hints give btn_UseHint and 0 give btn_WatchAdsHint.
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

void InGameUI::ShowObjectWhenHint(bool isShow) {
  for (auto& o : hidenObjectWhenHint) SetActiveIf(o, isShow);
  // Comes after the loop, which switches its whole list on; a hint button in that list would
  // otherwise stay on whatever the stock.
  if (isShow) SetBtnHint();
  SetActiveIf(btn_CloseHint, !isShow);
}

void InGameUI::Fields(FieldTable<InGameUI>& t) {
  GameUI::Fields(t);
  t.Field("label_currentlevel", &InGameUI::label_currentlevel).Field("label_time", &InGameUI::label_time)
      .Field("label_turn", &InGameUI::label_turn).Field("hidenObjectWhenHint", &InGameUI::hidenObjectWhenHint)
      .Field("btn_CloseHint", &InGameUI::btn_CloseHint).Field("lable_hintCount", &InGameUI::lable_hintCount)
      .Field("btn_WatchAdsHint", &InGameUI::btn_WatchAdsHint).Field("btn_UseHint", &InGameUI::btn_UseHint)
      .Field("btn_freeHint", &InGameUI::btn_freeHint);
}

SLUICE_REGISTER_COMPONENT(InGameUI);

}  // namespace sluice

/*
 * Runs the result screen after a level: Show picks the win or lose layout, and on a win IeVictory
 * reveals the missions one after another. MissionStep adds each newly paid reward to totalCoin,
 * which IeVictory banks after the third mission and VideoReward later multiplies, so that order
 * must hold. Counting texts run as separate sequences beside the reveal and take their values when
 * they start. The button handlers share the canClick gate and call Hide, which closes it, before
 * the next level or screen comes up.
 */
#include "ui/end_game_ui.h"

#include <cmath>
#include <cstdio>

#include "core/game.h"
#include "core/in_game_mission_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/ui/panel.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_label.h"
#include "engine/world.h"
#include "progress/data_player.h"
#include "services/quillet_bridge.h"
#include "services/sound_and_music_controller.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/select_level_ui.h"

namespace sluice {

namespace {

// Nearest integer, halves to the even neighbour (the default rounding mode).
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The buffer fits any finite float: the largest prints 39 digits, and a sign, the point and four
// decimals bring it to 45 characters.
std::string FourDecimals(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
  return text;
}

std::string Plus(int v) { return "+" + std::to_string(v); }

// A label that is unset or already destroyed is skipped. The counting sequences rely on this,
// since they write to their labels over many frames.
void SetText(const Ref<UiLabel>& label, const std::string& text) {
  if (UiLabel* l = label.Get()) l->SetText(text);
}

void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}

// Gives null both for a missing object and for an object without the tween, so a layout may leave
// either out.
template <class T>
T* TweenOn(const GameObject* object) {
  return object ? object->GetComponent<T>() : nullptr;
}

// Used with PlayAlpha in pairs: IeVictory rewinds the fades at its start, and each one is played
// when its moment in the reveal comes.
void RewindAlpha(const GameObject* object) {
  if (TweenAlpha* t = TweenOn<TweenAlpha>(object)) t->Rewind();
}

void PlayAlpha(const GameObject* object) {
  if (TweenAlpha* t = TweenOn<TweenAlpha>(object)) t->PlayForward();
}

SoundAndMusicController* Sounds() { return SoundAndMusicController::Instance.Get(); }

}  // namespace

// Both IQ values are worked out from the stored percentages on each call, so SetIq has to run
// before Show for the count-up to use the new standing.
float EndGameUI::oldIQ() const { return DataPlayer::GetIQFromIqPercent(oldIQPercent); }
float EndGameUI::currentIQ() const { return DataPlayer::GetIQFromIqPercent(currentIQPercent); }

void EndGameUI::Show(bool isWin) {
  GameUI::Show();
  if (figuresHandle_) StopSequence(figuresHandle_);
  figuresHandle_ = StartSequence(IeDelayShowAnim(kFigureDelay, true));
  // The mission texts are filled in for both layouts before either is switched on, so the panel
  // chosen below already has its list.
  shownAsWin = isWin;
  SetTextOfMission();
  if (isWin) {
    PlayVictoryEffect();
    StartSequence(IeVictory());
  } else {
    PlayLoseEffect();
  }
  // The gate is open while the win reveal is still running. A player can therefore leave before
  // the last mission is judged, which is why IeVictory keeps its own hold on the mission set.
  canClick = true;
  if (QuilletBridge* services = QuilletBridge::instance.Get()) services->ShowInterstitial();
}

void EndGameUI::Hide() {
  if (figuresHandle_) StopSequence(figuresHandle_);
  // With a delay of 0 the figures go at the start of the half-second panel fade instead of
  // standing there until its end.
  figuresHandle_ = StartSequence(IeDelayShowAnim(0, false));
  GameUI::Hide();
}

// Puts the figures in the opposite state first and in the wanted one after the delay. Show passes
// 0.25 s and true: off at once, on a quarter of a second later.
Sequence EndGameUI::IeDelayShowAnim(float timeDelay, bool isShow) {
  SetActive(anim_Player, !isShow);
  SetActive(anim_Enemy, !isShow);
  co_await Wait::Seconds(timeDelay);
  SetActive(anim_Player, isShow);
  SetActive(anim_Enemy, isShow);
}

// Without a game or a mission set the labels keep their earlier texts; with fewer than three
// missions, so do the labels left over.
void EndGameUI::SetTextOfMission() {
  Game* game = Game::Instance.Get();
  InGameMissionController* missions = game ? game->currentMission.Get() : nullptr;
  if (!missions) return;
  const Ref<UiLabel>* victory[3] = {&label_missionVictory1, &label_missionVictory2, &label_missionVictory3};
  const Ref<UiLabel>* lose[3] = {&label_missionLose1, &label_missionLose2, &label_missionLose3};
  for (size_t k = 0; k < 3 && k < missions->inGameMissions.size(); ++k) {
    std::string text = missions->inGameMissions[k].Description();
    SetText(*victory[k], text);
    SetText(*lose[k], text);
  }
}

// Sets both layouts, not just its own, because the same screen serves wins and losses and may
// still carry the other one from last time.
void EndGameUI::PlayVictoryEffect() {
  if (SoundAndMusicController* sounds = Sounds()) sounds->PlayWin();
  SetActive(victoryPanel, true);
  SetActive(losePanel, false);
}

void EndGameUI::PlayLoseEffect() {
  if (SoundAndMusicController* sounds = Sounds()) sounds->PlayLose();
  SetActive(victoryPanel, false);
  SetActive(losePanel, true);
}

void EndGameUI::PlayTextIQ() { StartSequence(IeTextIQ()); }

Sequence EndGameUI::IeVictory() {
  Game* game = Game::Instance.Get();
  // The set of the level won, held for the whole reveal: the player may have moved on to another
  // level (and the game to its set) before the last mission is judged.
  AssetRef<InGameMissionController> missions = game ? game->currentMission : AssetRef<InGameMissionController>();
  // The results are read once, before the first wait. A mission revealed at 2.001 s is thus judged
  // as it stood when the reveal began, even if another level has started; places without a mission
  // stay false.
  bool done[3] = {false, false, false};
  if (const InGameMissionController* set = missions.Get())
    for (size_t k = 0; k < 3 && k < set->inGameMissions.size(); ++k) done[k] = set->inGameMissions[k].IsDone();
  // The component is reused from level to level, so the sum, the texts, the ticks and the tweens
  // are all put back before anything is revealed.
  totalCoin = 0;
  SetText(label_rewardVictory1, "+0");
  SetText(label_rewardVictory2, "+0");
  SetText(label_rewardVictory3, "+0");
  SetText(label_totalCoin, "+0");
  SetActive(tickVictory1, false);
  SetActive(tickVictory2, false);
  SetActive(tickVictory3, false);
  for (const Ref<GameObject>* star : {&bigStar1, &bigStar2, &bigStar3})
    if (TweenScale* t = TweenOn<TweenScale>(star->Get())) t->Rewind();
  RewindAlpha(btn_watchVIdeo.Get());
  RewindAlpha(label_yourIQ ? &label_yourIQ->Owner() : nullptr);
  RewindAlpha(label_congratulation ? &label_congratulation->Owner() : nullptr);
  RewindAlpha(panel_btn.Get());
  co_await Wait::Seconds(kFirstMissionAt);

  // The IQ count runs beside the missions and is not awaited, so its length, which depends on the
  // frame rate, does not shift the mission times.
  PlayTextIQ();
  MissionStep(missions.Get(), 1, done[0]);
  co_await Wait::Seconds(kSecondMissionAfter);
  MissionStep(missions.Get(), 2, done[1]);
  co_await Wait::Seconds(kThirdMissionAfter);
  MissionStep(missions.Get(), 3, done[2]);
  // One banking for all three missions, after the last has added its share: new rewards of 10 and
  // 20 plus one paid earlier add 30. It has to come before the video offer, because VideoReward
  // adds only the coins beyond this sum.
  DataPlayer::SetCoin(DataPlayer::Coin() + static_cast<float>(totalCoin));
  co_await Wait::Seconds(kVideoOfferAfter);

  // VideoReward switches this object off, so a later win has to switch it on again before the fade
  // can show it.
  SetActive(btn_watchVIdeo, true);
  PlayAlpha(btn_watchVIdeo.Get());
  co_await Wait::Seconds(kButtonsAfter);
  PlayAlpha(panel_btn.Get());
}

// Tick and star depend only on `done`; coins also need the mission to be unpaid. A replayed level
// therefore shows its stars again with "+0" beside them.
void EndGameUI::MissionStep(const InGameMissionController* set, int k, bool done) {
  const Ref<GameObject>& tick = k == 1 ? tickVictory1 : k == 2 ? tickVictory2 : tickVictory3;
  const Ref<GameObject>& star = k == 1 ? bigStar1 : k == 2 ? bigStar2 : bigStar3;
  const Ref<UiLabel>& reward = k == 1 ? label_rewardVictory1 : k == 2 ? label_rewardVictory2 : label_rewardVictory3;
  if (!done) {
    SetText(reward, "+0");
    SetActive(tick, false);
    return;
  }
  if (GameObject* t = tick.Get()) {
    t->SetActive(true);
    if (TweenScale* grow = t->GetComponent<TweenScale>()) {
      grow->Rewind();
      grow->PlayForward();
    }
    if (AudioSource* source = t->GetComponent<AudioSource>(); source && DataPlayer::Sound())
      if (SoundAndMusicController* sounds = Sounds()) source->PlayOneShot(AudioClip(sounds->clip_UI_CollectStar));
  }
  // The star only plays forward here, as IeVictory has already rewound it; the tick above rewinds
  // itself.
  if (TweenScale* grow = TweenOn<TweenScale>(star.Get())) grow->PlayForward();

  // k counts from 1 and the list from 0, so k may equal the size but not exceed it.
  if (!set || static_cast<size_t>(k) > set->inGameMissions.size()) return;
  const InGameMission& mission = set->inGameMissions[static_cast<size_t>(k - 1)];
  if (mission.IsReward(set->mapOrder)) {
    SetText(reward, "+0");
    return;
  }
  mission.RewardMap(set->mapOrder);
  // The count must start before totalCoin changes, as it takes the old sum as its start. With 10
  // so far and a reward of 20, the total runs from 10 to 30, the row from 0 to 20, and totalCoin
  // becomes 30.
  StartSequence(IeCoinCount(label_totalCoin, totalCoin, totalCoin + mission.Reward, kMissionCoinSeconds));
  totalCoin += mission.Reward;
  StartSequence(IeCoinCount(reward, 0, mission.Reward, kMissionCoinSeconds));
}

// The negated tests also send NaN to 1. The result is never below 1 because IeCoinCount divides by
// it: 0.625 s in steps of 0.25 s is 2.5, rounded to 2, while 0.25 s in steps of 1 s is raised to
// 1.
int EndGameUI::CountSteps(float duration, float step) {
  if (!(step > 0) || !(duration > 0)) return 1;
  const int count = RoundHalfEven(static_cast<double>(duration / step));
  return count < 1 ? 1 : count;
}

// The label is taken by value because the sequence goes on after the caller has returned; a
// reference parameter could dangle. The coin sound needs an amount above 1, so a count that adds
// nothing is silent.
Sequence EndGameUI::IeCoinCount(Ref<UiLabel> label, int from, int to, float duration) {
  const int amount = to - from;
  if (UiLabel* l = label.Get())
    if (AudioSource* source = l->Owner().GetComponent<AudioSource>(); source && amount > 1 && DataPlayer::Sound())
      if (SoundAndMusicController* sounds = Sounds()) source->PlayOneShot(AudioClip(sounds->clip_UI_CollectCoin));
  SetText(label, "+0");
  const int count = CountSteps(duration, GetWorld().GetTime().fixedDeltaTime);
  // Both ends are included: i = 0 writes `from` and i = count writes `to`. From 10 to 30 in 25
  // steps, i = 5 gives a share of 0.2 and the text "+14".
  for (int i = 0; i <= count; ++i) {
    const float share = static_cast<float>(i) / static_cast<float>(count);
    SetText(label, Plus(RoundHalfEven(static_cast<double>(static_cast<float>(from) + share * static_cast<float>(amount)))));
    co_await Wait::FixedStep();
  }
}

std::string EndGameUI::IqText(float iq) { return "[000000]Your IQ: [ff0000]" + FourDecimals(iq); }

// Message 1 turns the percentage round: with 97.5 percent of people below the player it says top
// 2.5000%. Message 5 is the one that uses the IQ instead of the percentage.
std::string EndGameUI::CongratulationText(int n, float currentPercent, float currentIq) {
  switch (n) {
    case 1:
      return "[000000]Good job! You are in top [AB76A0]" + FourDecimals(100 - currentPercent) +
             "% [000000]highest IQ in the world";
    case 2:
      return "[000000]Congratulation! There are [AB76A0]" + FourDecimals(currentPercent) +
             "% [000000]people in the world who must admire your IQ";
    case 3:
      return "[000000]Not bad! Your IQ is greater than [AB76A0]" + FourDecimals(currentPercent) +
             "% [000000]of the world's population. Keep moving forward!";
    case 4:
      return "[000000]Surprise! You are smarter than [AB76A0]" + FourDecimals(currentPercent) +
             "% [000000]of the people in the world";
    case 5:
      return "[000000]Your current IQ is [AB76A0]" + FourDecimals(currentIq) +
             "[000000]. I have to envy you, how can you achieve that?";
    // A number outside 1 to 5 gives an empty text, so raising kCongratulationCount also needs a
    // new case here.
    default:
      return "";
  }
}

Sequence EndGameUI::IeTextIQ() {
  const float target = currentIQ();
  float cur = oldIQ();
  // From 100 to 105 this is 0.1 per frame; when the IQ has dropped it is negative and the count
  // runs down.
  const float each = (target - cur) / static_cast<float>(kIqFrames);
  SetText(label_yourIQ, IqText(cur));
  PlayAlpha(label_yourIQ ? &label_yourIQ->Owner() : nullptr);
  co_await Wait::Seconds(kIqLeadSeconds);
  for (int i = 1; i <= kIqFrames; ++i) {
    cur += each;
    // The sum of the steps drifts in the last digits: the count ends on the new IQ itself.
    if (i == kIqFrames) cur = target;
    SetText(label_yourIQ, IqText(cur));
    co_await Wait::EndOfFrame();
  }
  co_await Wait::RealSeconds(kIqTrailSeconds);
  // The upper bound is exclusive, hence the + 1: Range(1, 6) draws 1 to 5.
  const int n = Random::Range(1, kCongratulationCount + 1);
  SetText(label_congratulation, CongratulationText(n, currentIQPercent, currentIQ()));
  PlayAlpha(label_congratulation ? &label_congratulation->Owner() : nullptr);
}

void EndGameUI::ClickWatchVideo() {
  if (!canClick) return;
  PlaySound_Click();
  QuilletBridge* services = QuilletBridge::instance.Get();
  if (!services) return;
  // The action runs from a later frame's ad check: it holds the screen by reference.
  Ref<EndGameUI> self = this;
  services->ShowRewarded([self] {
    if (EndGameUI* screen = self.Get()) screen->VideoReward();
  });
}

// With totalCoin at 30 the label runs from 30 to 150 and the balance gains 120, since IeVictory
// has already banked the first 30. totalCoin itself stays at 30.
void EndGameUI::VideoReward() {
  SetActive(btn_watchVIdeo, false);
  StartSequence(IeCoinCount(label_totalCoin, totalCoin, kVideoMultiplier * totalCoin, kVideoCoinSeconds));
  DataPlayer::SetCoin(DataPlayer::Coin() + static_cast<float>((kVideoMultiplier - 1) * totalCoin));
}

void EndGameUI::ClickNext() {
  if (!canClick) return;
  PlaySound_Click();
  // Hide closes canClick, so a second press during the fade cannot load another level.
  Hide();
  Game* game = Game::Instance.Get();
  if (!game) return;
  if (game->currentPlayingMapOrder < DataPlayer::kLastLevel) {
    game->LoadMap(game->currentPlayingMapOrder + 1);
  } else {
    // With no next level to load, the HUD and the map are taken down here.
    if (SelectLevelUI* levels = selectLevelUI()) levels->Show();
    if (InGameUI* hud = inGameUI()) hud->Hide();
    game->DestroyMap();
  }
}

void EndGameUI::ClickReplay() {
  if (!canClick) return;
  PlaySound_Click();
  Hide();
  if (Game* game = Game::Instance.Get()) game->LoadMap(game->currentPlayingMapOrder);
}

void EndGameUI::ClickHome() {
  if (!canClick) return;
  PlaySound_Click();
  Hide();
  if (InGameUI* hud = inGameUI()) hud->Hide();
  if (MainMenuUI* menu = mainMenuUI()) menu->Show();
}

void EndGameUI::ClickSelectLevel() {
  if (!canClick) return;
  PlaySound_Click();
  if (InGameUI* hud = inGameUI()) hud->Hide();
  Hide();
  if (SelectLevelUI* levels = selectLevelUI()) levels->Show();
}

// BackKey reads false as nothing to go back to and closes the game, but it tests canClick itself
// before calling, so a closed gate does not lead there.
bool EndGameUI::OnBack() {
  if (!canClick) return false;
  ClickHome();
  return true;
}

// The base fields come first, which adds the panel. The strings are the names used in the screen's
// document, so a renamed member must keep its string; run-time values such as totalCoin are left
// out.
void EndGameUI::Fields(FieldTable<EndGameUI>& t) {
  GameUI::Fields(t);
  using E = EndGameUI;
  t.Field("type", &E::type).Field("victoryPanel", &E::victoryPanel).Field("losePanel", &E::losePanel)
      .Field("bigStar1", &E::bigStar1).Field("bigStar2", &E::bigStar2).Field("bigStar3", &E::bigStar3)
      .Field("label_totalCoin", &E::label_totalCoin)
      .Field("label_missionVictory1", &E::label_missionVictory1)
      .Field("label_missionVictory2", &E::label_missionVictory2)
      .Field("label_missionVictory3", &E::label_missionVictory3)
      .Field("label_missionLose1", &E::label_missionLose1).Field("label_missionLose2", &E::label_missionLose2)
      .Field("label_missionLose3", &E::label_missionLose3)
      .Field("label_rewardVictory1", &E::label_rewardVictory1)
      .Field("label_rewardVictory2", &E::label_rewardVictory2)
      .Field("label_rewardVictory3", &E::label_rewardVictory3)
      .Field("label_rewardLose1", &E::label_rewardLose1).Field("label_rewardLose2", &E::label_rewardLose2)
      .Field("label_rewardLose3", &E::label_rewardLose3)
      .Field("tickLose1", &E::tickLose1).Field("tickLose2", &E::tickLose2).Field("tickLose3", &E::tickLose3)
      .Field("tickVictory1", &E::tickVictory1).Field("tickVictory2", &E::tickVictory2)
      .Field("tickVictory3", &E::tickVictory3).Field("btn_watchVIdeo", &E::btn_watchVIdeo)
      .Field("panel_btn", &E::panel_btn).Field("label_yourIQ", &E::label_yourIQ)
      .Field("label_congratulation", &E::label_congratulation).Field("anim_Player", &E::anim_Player)
      .Field("anim_Enemy", &E::anim_Enemy);
}

SLUICE_REGISTER_COMPONENT(EndGameUI);
// The handlers that buttons can call are registered here; OnBack is not among them because BackKey
// calls it directly.
SLUICE_UI_ACTION(EndGameUI, ClickWatchVideo);
SLUICE_UI_ACTION(EndGameUI, ClickNext);
SLUICE_UI_ACTION(EndGameUI, ClickReplay);
SLUICE_UI_ACTION(EndGameUI, ClickHome);
SLUICE_UI_ACTION(EndGameUI, ClickSelectLevel);

}  // namespace sluice

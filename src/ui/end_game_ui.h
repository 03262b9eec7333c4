#pragma once
// EndGameUI: the result screen shown two seconds after a level is won or lost (Game removes the level
// and hides the HUD first).
//
// A win plays a timed reveal (IeVictory, game time from Show): at 0.5 s the IQ count-up starts and
// the first mission is judged, the second at 1.25 s and the third at 2.001 s, when the coins newly
// paid are banked; the watch-video offer fades in at 2.501 s and the navigation buttons at 3.501 s.
// A done mission shows its tick and star and, the first time ever for its level and kind, pays its
// reward (InGameMission::RewardMap), counted up on its row and on the total. A loss shows the lose
// layout with the mission list. Every level end asks the services gateway for an interstitial (shown
// only when the pacing allows).
//
// Hiding the screen stops none of its sequences: they run on this component, whose object stays
// active, so the coins are banked even when the player has moved on.
//
// The figures (anim_Player, anim_Enemy) are world objects (skeletons) standing behind the panel, so
// in the screen's document they hang under the screen's own object, whose transform is the identity.

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "ui/game_ui.h"

namespace sluice {

class InGameMissionController;
class UiLabel;

enum class EndGameType : int32_t { A = 0, B = 1 };
SLUICE_ENUM(EndGameType, {"A", EndGameType::A}, {"B", EndGameType::B});

class EndGameUI : public GameUI {
  SLUICE_COMPONENT(EndGameUI)
 public:
  // Seconds (game time) of the win reveal, from Show.
  static constexpr float kFirstMissionAt = 0.5f;
  static constexpr float kSecondMissionAfter = 0.75f;
  static constexpr float kThirdMissionAfter = 0.751f;
  static constexpr float kVideoOfferAfter = 0.5f;
  static constexpr float kButtonsAfter = 1.0f;
  // Delay (game time) before the figures come on when the screen shows.
  static constexpr float kFigureDelay = 0.25f;
  // Seconds over which a mission's reward and the video reward are counted up.
  static constexpr float kMissionCoinSeconds = 0.5f;
  static constexpr float kVideoCoinSeconds = 1.0f;
  // A completed rewarded video multiplies the level's coins by this.
  static constexpr int kVideoMultiplier = 5;
  // The IQ count-up: frames of the count, game seconds before it, real seconds after it.
  static constexpr int kIqFrames = 50;
  static constexpr float kIqLeadSeconds = 0.5f;
  static constexpr float kIqTrailSeconds = 0.5f;
  // Number of congratulation messages (one drawn uniformly from 1 to this).
  static constexpr int kCongratulationCount = 5;

  // ---- authored ----
  EndGameType type = EndGameType::A;
  Ref<GameObject> victoryPanel, losePanel;
  // The big stars of the win layout, each with a TweenScale.
  Ref<GameObject> bigStar1, bigStar2, bigStar3;
  // The coins earned in this level (may carry an AudioSource for the coin sound).
  Ref<UiLabel> label_totalCoin;
  Ref<UiLabel> label_missionVictory1, label_missionVictory2, label_missionVictory3;
  Ref<UiLabel> label_missionLose1, label_missionLose2, label_missionLose3;
  // The coins paid per mission (each may carry an AudioSource).
  Ref<UiLabel> label_rewardVictory1, label_rewardVictory2, label_rewardVictory3;
  // Widgets of the lose layout that the code never changes.
  Ref<UiLabel> label_rewardLose1, label_rewardLose2, label_rewardLose3;
  Ref<GameObject> tickLose1, tickLose2, tickLose3;
  // The mission ticks, each with a TweenScale and an AudioSource.
  Ref<GameObject> tickVictory1, tickVictory2, tickVictory3;
  // The offer to multiply the level's coins by a rewarded video (with a TweenAlpha).
  Ref<GameObject> btn_watchVIdeo;
  // The navigation buttons (with a TweenAlpha).
  Ref<GameObject> panel_btn;
  // Each with a TweenAlpha.
  Ref<UiLabel> label_yourIQ, label_congratulation;
  Ref<GameObject> anim_Player, anim_Enemy;

  // ---- run-time ----
  // Coins newly paid out in this level's result.
  int totalCoin = 0;
  // The player's standing before and after the level, as the percentage of people below the player.
  float oldIQPercent = 0, currentIQPercent = 0;
  // Whether the screen was last shown for a win.
  bool shownAsWin = false;

  // The two standings as IQ values (DataPlayer::GetIQFromIqPercent).
  float oldIQ() const;
  float currentIQ() const;
  void SetIq(float oldPercent, float currentPercent) {
    oldIQPercent = oldPercent;
    currentIQPercent = currentPercent;
  }

  // Base Show, the figures after kFigureDelay, the mission texts, the win reveal or the lose layout,
  // canClick, then an interstitial if the pacing allows.
  void Show(bool isWin);
  // The figures off, then base Hide.
  void Hide();
  void SetTextOfMission();
  // The win sound; the win layout on, the lose layout off.
  void PlayVictoryEffect();
  // The lose sound; the lose layout on, the win layout off.
  void PlayLoseEffect();
  // Starts the IQ count-up.
  void PlayTextIQ();

  // Button handlers (each gated by canClick, then the click sound).
  void ClickWatchVideo();
  // The next level; after the last one, the level selection.
  void ClickNext();
  void ClickReplay();
  void ClickHome();
  void ClickSelectLevel();
  // The back key: Home.
  bool OnBack() override;

  // The completed video: the offer goes, the total counts up to kVideoMultiplier x totalCoin, and
  // the coins beyond totalCoin are added to the balance.
  void VideoReward();

  // The congratulation text for message n (1 to kCongratulationCount) and the standings given.
  static std::string CongratulationText(int n, float currentPercent, float currentIq);
  // "[000000]Your IQ: [ff0000]" + iq with four decimals.
  static std::string IqText(float iq);
  // The number of physics steps a count over `duration` seconds takes with steps of `step` seconds:
  // duration / step rounded to the nearest integer (halves to even), at least 1.
  static int CountSteps(float duration, float step);

  Sequence IeDelayShowAnim(float timeDelay, bool isShow);
  Sequence IeVictory();
  Sequence IeCoinCount(Ref<UiLabel> label, int from, int to, float duration);
  Sequence IeTextIQ();

  static void Fields(FieldTable<EndGameUI>& t);

 private:
  // Judges mission k (1 to 3) of `set`: tick, star and, once ever, its reward.
  void MissionStep(const InGameMissionController* set, int k, bool done);
  // The figure sequence in progress: a new one replaces it, so a screen hidden within kFigureDelay
  // of showing does not bring its figures back afterwards.
  SequenceHandle figuresHandle_;
};

}  // namespace sluice

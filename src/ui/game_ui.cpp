/*
 * Runs the fade and the panel switching that the screens share. Awake picks the alpha tween that
 * Show and Hide later restart; while there is none, the panel switches without a fade. Hide leaves
 * the panel on and hands the switching-off to a sequence that waits out the fade. The lookups
 * search the world on first use and keep what they find.
 */
#include "ui/game_ui.h"

#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"
#include "ui/end_game_ui.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"

namespace sluice {

void GameUI::Awake() {
  Panel* p = panel.Get();
  if (!p) return;
  ta = p->Owner().GetComponent<TweenAlpha>();
  if (!ta) ta = Owner().AddComponent<TweenAlpha>();
}

void GameUI::Show() {
  canClick = true;
  if (Panel* p = panel.Get()) p->Owner().SetActive(true);
  if (TweenAlpha* fade = ta.Get()) {
    fade->from = 0;
    fade->to = 1;
    fade->duration = kFadeSeconds;
    fade->ResetToBeginning();
    fade->PlayForward();
  }
}

void GameUI::FinishFade() {
  TweenAlpha* fade = ta.Get();
  if (!fade || !fade->IsPlaying()) return;
  // Show and Hide both play forward, Hide with from and to swapped (1 to 0), so the end of either
  // is sample 1.
  fade->Sample(fade->IsForward() ? 1.0f : 0.0f);
  fade->Stop();
}

void GameUI::Hide() {
  canClick = false;
  float wait = kFadeSeconds;
  if (TweenAlpha* fade = ta.Get()) {
    fade->from = 1;
    fade->to = 0;
    fade->duration = kFadeSeconds;
    fade->ResetToBeginning();
    fade->PlayForward();
    wait = fade->duration;
  }
  StartSequence(IeDelayHide(wait));
}

Sequence GameUI::IeDelayHide(float seconds) {
  co_await Wait::Seconds(seconds);
  if (Panel* p = panel.Get()) p->Owner().SetActive(false);
}

MainMenuUI* GameUI::mainMenuUI() {
  // A failed search leaves the reference empty, so the next call searches again.
  if (!_mainMenuUI) _mainMenuUI = GetWorld().FindObjectOfType<MainMenuUI>();
  return _mainMenuUI.Get();
}

InGameUI* GameUI::inGameUI() {
  if (!_inGameUI) _inGameUI = GetWorld().FindObjectOfType<InGameUI>();
  return _inGameUI.Get();
}

EndGameUI* GameUI::endGameUI() {
  if (!_endGameUI)
    for (EndGameUI* screen : GetWorld().FindObjectsOfType<EndGameUI>())
      if (screen->type == EndGameType::A) _endGameUI = screen;
  return _endGameUI.Get();
}

void UIController::Fields(FieldTable<UIController>& t) { GameUI::Fields(t); }

SLUICE_REGISTER_COMPONENT(UIController);

}  // namespace sluice

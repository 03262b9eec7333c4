/*
 * Switches screens on and off with a fade, finds the other screens and tells which one is on top.
 * Show and Hide drive the same tween in opposite directions, and Hide leaves the panel active
 * until IeDelayHide ends. The flag leaving_ marks that stretch, so TopmostShown can pass over a
 * screen that is still fading out.
 */
#include "ui/game_ui.h"

#include <unordered_map>

#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "services/sound_and_music_controller.h"
#include "ui/end_game_ui.h"
#include "ui/hint_ui.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/select_level_ui.h"
#include "ui/setting_ui.h"
#include "ui/shop_ui.h"

namespace sluice {

// Without a panel ta stays unset, and Show and Hide then work without a fade.
void GameUI::Awake() {
  Panel* p = panel.Get();
  if (!p) return;
  ta = p->Owner().GetComponent<TweenAlpha>();
  if (!ta) ta = Owner().AddComponent<TweenAlpha>();
}

void GameUI::Show() {
  canClick = true;
  leaving_ = false;
  if (Panel* p = panel.Get()) p->Owner().SetActive(true);
  if (TweenAlpha* fade = ta.Get()) {
    // One tween serves both fades, so its ends are set again each time, before the reset takes it
    // to the new start.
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
  // A tween running forward ends at 1, one running backward at 0.
  fade->Sample(fade->IsForward() ? 1.0f : 0.0f);
  fade->Stop();
}

void GameUI::Hide() {
  canClick = false;
  leaving_ = true;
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

void GameUI::PlaySound_Click() {
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayClick();
}

namespace {
// A cached screen that has been destroyed reads as unset and is looked up again; a failed search
// is repeated on the next call.
template <class S>
S* LazyLookup(World& world, Ref<S>& cache) {
  if (!cache) cache = world.FindObjectOfType<S>();
  return cache.Get();
}
}  // namespace

MainMenuUI* GameUI::mainMenuUI() { return LazyLookup(GetWorld(), _mainMenuUI); }
ShopUI* GameUI::shopUI() { return LazyLookup(GetWorld(), _shopUI); }
SettingUI* GameUI::settingUI() { return LazyLookup(GetWorld(), _settingUI); }
SelectLevelUI* GameUI::selectLevelUI() { return LazyLookup(GetWorld(), _selectLevelUI); }
InGameUI* GameUI::inGameUI() { return LazyLookup(GetWorld(), _inGameUI); }
HintUI* GameUI::hintUI() { return LazyLookup(GetWorld(), _hintUI); }

EndGameUI* GameUI::endGameUI() {
  if (!_endGameUI)
    for (EndGameUI* screen : GetWorld().FindObjectsOfType<EndGameUI>())
      if (screen->type == EndGameType::A) _endGameUI = screen;
  return _endGameUI.Get();
}

GameUI* GameUI::TopmostShown(World& world, bool countLeaving) {
  // Keyed by the panel's object, because that is what the walk over the UI tree meets.
  std::unordered_map<const GameObject*, GameUI*> shown;
  for (GameUI* screen : world.FindObjectsOfType<GameUI>()) {
    Panel* p = screen->panel.Get();
    if ((countLeaving || !screen->IsLeaving()) && p && p->Owner().IsActiveInHierarchy()) shown[&p->Owner()] = screen;
  }
  UiSystem* ui = world.GetSystem<UiSystem>();
  if (shown.empty() || !ui) return nullptr;
  GameUI* top = nullptr;
  for (UiRoot* root : ui->SortedRoots())
    VisitUi(*root, ui->ScreenSize(), [&](const UiNode& node) {
      // Each match replaces the one before, so the panel visited last, drawn over the others,
      // wins.
      if (auto it = shown.find(node.object); it != shown.end()) top = it->second;
      return true;
    });
  return top;
}

void UIController::Fields(FieldTable<UIController>& t) { GameUI::Fields(t); }

SLUICE_REGISTER_COMPONENT(UIController);

}  // namespace sluice

#pragma once
// GameUI: the base of every screen. Show and Hide switch the screen's panel and its click gate
// canClick; Hide switches the panel off after the half-second fade. Screens find each other through
// the lazy lookups (the first screen of the type on an active object, cached).
//
// Subclasses give their own Show/Hide of the same names (not overrides: a caller holding a GameUI gets
// the base behaviour), each calling the base version as one of its steps.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class EndGameUI;
class HintUI;
class InGameUI;
class MainMenuUI;
class Panel;
class SelectLevelUI;
class SettingUI;
class ShopUI;
class TweenAlpha;
class World;

class GameUI : public Component {
  SLUICE_COMPONENT(GameUI)
 public:
  // Fade length, seconds.
  static constexpr float kFadeSeconds = 0.5f;

  // The root of the screen's widgets; its object is what is switched on and off.
  Ref<Panel> panel;
  // The fade: the alpha tween on the panel's object, else one added to this component's object.
  Ref<TweenAlpha> ta;
  bool canClick = false;

  // Takes the fade tween (nothing when the panel is unset).
  void Awake() override;
  // canClick = true; the panel's object on; fades in from 0 over kFadeSeconds.
  void Show();
  // canClick = false; fades out, and switches the panel's object off after the fade's duration.
  void Hide();
  // Between a Hide and the next Show: the screen is leaving (or gone), even while its fade-out still
  // shows it.
  bool IsLeaving() const { return leaving_; }
  Sequence IeDelayHide(float seconds);
  // The click sound of every screen button (through the sound controller; nothing without one).
  void PlaySound_Click();
  // The back key (Escape, the phone's back button) reached this screen as the topmost one shown:
  // true when the screen went back one step, false when it has nothing to go back to.
  virtual bool OnBack() { return false; }
  // Jumps a running fade to its end and stops it (the panel stands as it will once the fade is
  // done; a hiding screen still switches its panel off when its delay runs out). Nothing when no
  // fade runs.
  void FinishFade();

  MainMenuUI* mainMenuUI();
  ShopUI* shopUI();
  SettingUI* settingUI();
  SelectLevelUI* selectLevelUI();
  InGameUI* inGameUI();
  HintUI* hintUI();
  // The last end screen of type A among those on active objects (none of type B is ever chosen).
  EndGameUI* endGameUI();

  // Of the screens whose panel is active in `world`, the one whose panel is drawn last (UI roots by
  // sorting order, then hierarchy order beneath a root); screens fading out after a Hide count only
  // with `countLeaving`. None when no screen is shown (or the world has no UI).
  static GameUI* TopmostShown(World& world, bool countLeaving);

  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("panel", &GameUI::panel);
  }

 private:
  bool leaving_ = false;
  Ref<MainMenuUI> _mainMenuUI;
  Ref<ShopUI> _shopUI;
  Ref<SettingUI> _settingUI;
  Ref<SelectLevelUI> _selectLevelUI;
  Ref<InGameUI> _inGameUI;
  Ref<HintUI> _hintUI;
  Ref<EndGameUI> _endGameUI;
};

// The entry point to all screens that Game and the tutorial hold; adds nothing to GameUI.
class UIController : public GameUI {
  SLUICE_COMPONENT(UIController)
 public:
  static void Fields(FieldTable<UIController>& t);
};

}  // namespace sluice

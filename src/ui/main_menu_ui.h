#pragma once
// MainMenuUI: the main menu: the player's figure, the frontier level out of 150 and the buttons for
// play, level selection, shop and settings. Play and level selection are also reachable through the
// touchable scene objects of menu_touch_buttons.h.

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "ui/game_ui.h"

namespace sluice {

class UiLabel;

class MainMenuUI : public GameUI {
  SLUICE_COMPONENT(MainMenuUI)
 public:
  // Seconds between Show and the figure coming on.
  static constexpr float kFigureDelay = 0.25f;

  Ref<GameObject> anim_player;
  Ref<UiLabel> label_CurrentLevel;
  // The bottom button group (authored; the code does not move it).
  Ref<GameObject> botGroup;
  SequenceHandle corouDelayShowAnim;

  // Menu music; base Show; "Level: " + frontier + "/150"; the figure comes on kFigureDelay later.
  void Show();
  // The figure off; the figure sequence stopped; base Hide.
  void Hide();
  Sequence IeDelayShowAnim();

  // Each first tests canClick and plays the click sound.
  void ClickPlay();         // Hide; the frontier level loads
  void ClickSelectLevel();  // Hide; the level selection shows
  void ClickShop();         // Hide; the shop shows
  // The figure off; the settings show in their menu layout, over the menu (which stays shown).
  void ClickSetting();

  // The menu has nothing to go back to: the back key closes the game here.
  bool OnBack() override { return false; }

  static void Fields(FieldTable<MainMenuUI>& t);
};

}  // namespace sluice

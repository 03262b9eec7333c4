#pragma once
// MainMenuUI: the main menu. This file holds Show (the frontier level and the menu figure); the
// buttons come with the menus' own work.

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "ui/game_ui.h"

namespace sluice {

class UiLabel;

class MainMenuUI : public GameUI {
  SLUICE_COMPONENT(MainMenuUI)
 public:
  Ref<GameObject> anim_player;
  Ref<UiLabel> label_CurrentLevel;
  SequenceHandle corouDelayShowAnim;

  // "Level: " + frontier + "/150"; the menu figure comes on 0.25 s later.
  void Show();
  void Hide();
  Sequence IeDelayShowAnim();

  static void Fields(FieldTable<MainMenuUI>& t);
};

}  // namespace sluice

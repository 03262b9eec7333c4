#pragma once
// SelectLevelUI: the scrolling grid of the 150 level buttons with their locks and stars.

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class SelectLevelUI : public GameUI {
  SLUICE_COMPONENT(SelectLevelUI)
 public:
  void Show();
  void Hide() { GameUI::Hide(); }

  static void Fields(FieldTable<SelectLevelUI>& t);
};

}  // namespace sluice

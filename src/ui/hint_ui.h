#pragma once
// HintUI: a plain hint dialog with a close button (nothing in the game shows it).

#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class HintUI : public GameUI {
  SLUICE_COMPONENT(HintUI)
 public:
  // canClick, click sound: base Hide.
  void ClickClose();
  // The back key closes the dialog.
  bool OnBack() override;

  static void Fields(FieldTable<HintUI>& t);
};

}  // namespace sluice

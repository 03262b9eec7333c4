/*
 * Closes the dialog from its button or the back key; OnBack returns true even when canClick blocks
 * the close.
 */
#include "ui/hint_ui.h"

#include "engine/ui/panel.h"
#include "engine/ui/ui_action.h"

namespace sluice {

void HintUI::ClickClose() {
  if (!canClick) return;
  PlaySound_Click();
  GameUI::Hide();
}

bool HintUI::OnBack() {
  ClickClose();
  return true;
}

void HintUI::Fields(FieldTable<HintUI>& t) { GameUI::Fields(t); }

SLUICE_REGISTER_COMPONENT(HintUI);
SLUICE_UI_ACTION(HintUI, ClickClose);

}  // namespace sluice

#include "ui/select_level_ui.h"

#include "engine/ui/panel.h"

namespace sluice {

void SelectLevelUI::Show() { GameUI::Show(); }

void SelectLevelUI::Fields(FieldTable<SelectLevelUI>& t) { GameUI::Fields(t); }

SLUICE_REGISTER_COMPONENT(SelectLevelUI);

}  // namespace sluice

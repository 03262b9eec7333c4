#include "ui/hint_ui.h"

#include "engine/ui/panel.h"

namespace sluice {

void HintUI::Fields(FieldTable<HintUI>& t) { GameUI::Fields(t); }

SLUICE_REGISTER_COMPONENT(HintUI);

}  // namespace sluice

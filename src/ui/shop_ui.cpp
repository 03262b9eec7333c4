#include "ui/shop_ui.h"

#include "engine/ui/panel.h"
#include "engine/ui/ui_label.h"

namespace sluice {

void ShopUI::Show() { GameUI::Show(); }

void ShopUI::Fields(FieldTable<ShopUI>& t) {
  GameUI::Fields(t);
  t.Field("label_coin", &ShopUI::label_coin).Field("label_hint", &ShopUI::label_hint);
}

SLUICE_REGISTER_COMPONENT(ShopUI);

}  // namespace sluice

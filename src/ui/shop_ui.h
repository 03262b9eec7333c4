#pragma once
// ShopUI: the shop, where coins buy hints and a rewarded video grants one.

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class UiLabel;

class ShopUI : public GameUI {
  SLUICE_COMPONENT(ShopUI)
 public:
  Ref<UiLabel> label_coin, label_hint;

  void Show();
  void Hide() { GameUI::Hide(); }

  static void Fields(FieldTable<ShopUI>& t);
};

}  // namespace sluice

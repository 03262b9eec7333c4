#pragma once
// ShopUI: the shop, where coins buy hints and a rewarded video grants one.

#include <string>

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class UiLabel;

class ShopUI : public GameUI {
  SLUICE_COMPONENT(ShopUI)
 public:
  // Prices in coins of the three packs and the hints each adds.
  static constexpr int kPrice1Hint = 10000, kPrice5Hints = 48000, kPrice10Hints = 90000;
  static constexpr int kHintsSmall = 1, kHintsMedium = 5, kHintsLarge = 10;
  // Hints a rewarded video grants.
  static constexpr int kHintsPerVideo = 1;

  Ref<UiLabel> label_coin, label_hint;

  // Base Show, then the labels.
  void Show();
  void Hide() { GameUI::Hide(); }

  // The coin balance rounded to a whole number: below 1000 as it is, else the thousands, ".", and the
  // last three digits (999 -> "999", 12345 -> "12.345", 2500000 -> "2500.000").
  std::string GetCoinModified() const;

  // Each: canClick, click sound, then only with at least the price in coins: the price paid and the
  // hints added.
  void ClickBuy1Hint();
  void ClickBuy5Hint();
  void ClickBuy10Hint();
  // canClick, click sound: a rewarded video whose completion adds kHintsPerVideo hints (nothing when
  // it is closed early or fails; no pacing).
  void ClickWatchVideo();
  // canClick, click sound: the main menu shows; base Hide.
  void ClickBack();
  bool OnBack() override;

  static void Fields(FieldTable<ShopUI>& t);

 private:
  void UpdateState();
  // 0..999 as three digits ("005", "042", "999"); anything else as "".
  static std::string ModifyNumber(int value);
  void Buy(int price, int hints);
  void BuyHint(int amount);
};

}  // namespace sluice

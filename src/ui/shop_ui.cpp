/*
 * Turns coins or a watched video into hints and keeps both balances on screen. The balances live
 * in DataPlayer, and the shop holds no copy of them. Purchases and video rewards both end in
 * BuyHint, which stores the new hint count and then refreshes both labels.
 */
#include "ui/shop_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/panel.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_label.h"
#include "progress/data_player.h"
#include "services/ads_manager.h"
#include "services/quillet_bridge.h"
#include "ui/main_menu_ui.h"

namespace sluice {

void ShopUI::Show() {
  GameUI::Show();
  UpdateState();
}

void ShopUI::UpdateState() {
  if (UiLabel* l = label_coin.Get()) l->SetText(GetCoinModified());
  if (UiLabel* l = label_hint.Get()) l->SetText(std::to_string(DataPlayer::Hint()));
}

std::string ShopUI::GetCoinModified() const {
  // A balance beyond the int range (only a damaged store holds one) shows as the largest whole amount.
  const double rounded = std::nearbyint(static_cast<double>(DataPlayer::Coin()));
  // A NaN or infinite balance shows as 0, and the clamp keeps the conversion to long long within
  // its range.
  const long long c = std::isfinite(rounded) ? static_cast<long long>(std::clamp(rounded, -9.0e15, 9.0e15)) : 0;
  if (c < 1000) return std::to_string(c);
  // Here c is at least 1000, so the remainder is 0..999 as ModifyNumber expects: 10005 gives "10",
  // "." and "005". Without the padding it would read "10.5".
  return std::to_string(c / 1000) + "." + ModifyNumber(static_cast<int>(c % 1000));
}

std::string ShopUI::ModifyNumber(int value) {
  if (value < 10) return "00" + std::to_string(value);
  if (value < 100) return "0" + std::to_string(value);
  if (value < 1000) return std::to_string(value);
  return "";
}

void ShopUI::Buy(int price, int hints) {
  if (!canClick) return;
  PlaySound_Click();
  // A balance equal to the price is enough; a smaller one ends the click after its sound.
  if (DataPlayer::Coin() < static_cast<float>(price)) return;
  // The coins are stored before BuyHint refreshes the labels, so one refresh shows both changes:
  // 12345 coins less 10000 leave 2345, shown as "2.345".
  DataPlayer::SetCoin(DataPlayer::Coin() - static_cast<float>(price));
  BuyHint(hints);
}

void ShopUI::ClickBuy1Hint() { Buy(kPrice1Hint, kHintsSmall); }
void ShopUI::ClickBuy5Hint() { Buy(kPrice5Hints, kHintsMedium); }
void ShopUI::ClickBuy10Hint() { Buy(kPrice10Hints, kHintsLarge); }

// Takes no payment itself: Buy has already charged the price, and a video costs no coins.
void ShopUI::BuyHint(int amount) {
  DataPlayer::SetHint(DataPlayer::Hint() + amount);
  UpdateState();
}

void ShopUI::ClickWatchVideo() {
  if (!canClick) return;
  PlaySound_Click();
  QuilletBridge* services = QuilletBridge::instance.Get();
  AdsManager* ads = services ? services->ads.Get() : nullptr;
  // Without the bridge or its ads manager the click ends here, with only the sound played.
  if (!ads) return;
  // The reward arrives frames later: the shop may be gone by then.
  Ref<ShopUI> self(this);
  ads->ShowRewarded(
      [self] {
        // The Ref is looked up again when the reward arrives, because a captured plain pointer
        // could dangle by then.
        if (ShopUI* shop = self.Get()) shop->BuyHint(kHintsPerVideo);
      },
      {});
}

void ShopUI::ClickBack() {
  if (!canClick) return;
  PlaySound_Click();
  // The menu is shown before the shop hides.
  if (MainMenuUI* menu = mainMenuUI()) menu->Show();
  GameUI::Hide();
}

bool ShopUI::OnBack() {
  ClickBack();
  return true;
}

void ShopUI::Fields(FieldTable<ShopUI>& t) {
  GameUI::Fields(t);
  t.Field("label_coin", &ShopUI::label_coin).Field("label_hint", &ShopUI::label_hint);
}

SLUICE_REGISTER_COMPONENT(ShopUI);
SLUICE_UI_ACTION(ShopUI, ClickBuy1Hint);
SLUICE_UI_ACTION(ShopUI, ClickBuy5Hint);
SLUICE_UI_ACTION(ShopUI, ClickBuy10Hint);
SLUICE_UI_ACTION(ShopUI, ClickWatchVideo);
SLUICE_UI_ACTION(ShopUI, ClickBack);

}  // namespace sluice

// The shop (buying hints with coins, a hint for a rewarded video), the settings (the three switches and
// the in-level navigation) and the hint dialog, on the real game scene driven through the pointer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/map.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_label.h"
#include "game/menu_scene.h"
#include "services/ads_manager.h"
#include "services/local_ad_panel.h"
#include "services/local_ad_provider.h"
#include "services/quillet_bridge.h"
#include "ui/hint_ui.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/select_level_ui.h"
#include "ui/setting_ui.h"
#include "ui/shop_ui.h"

namespace sluice {
namespace {

constexpr float kCountdown = 2;

class ShopSettings : public testing::MenuScene {
 protected:
  void SetUp() override {
    provider_ = std::make_shared<LocalAdProvider>(LocalAdProvider::Settings{AdFill::Fill, 0, kCountdown});
    Load([this] { QuilletBridge::instance->ads->SetProvider(provider_); });
    for (int i = 0; i < 3; ++i) Settle();  // the SDK starts and the first ads load
    menu = Screen<MainMenuUI>("MainMenu");
    shop = Screen<ShopUI>("Shop");
    settings = Screen<SettingUI>("Setting");
    ASSERT_TRUE(menu && shop && settings);
  }
  void Settle() {
    provider_->WaitIdle();
    world_.Step(kFrame);
  }
  void OpenShop(float coins, int hints) {
    DataPlayer::SetCoin(coins);
    DataPlayer::SetHint(hints);
    Tap(*Find("MainMenu/Panel/botGroup/btnShop"));
    ASSERT_TRUE(Shown(shop));
    // The menu's fade-out ends (a Show before then would not cancel its delayed hide).
    Seconds(0.6);
  }
  std::string CoinLabel() const { return shop->label_coin->Text(); }
  std::string HintLabel() const { return shop->label_hint->Text(); }
  static bool On(const Ref<GameObject>& o) { return o && o->IsActiveSelf(); }
  Map* Level() const { return Game::Instance ? Game::Instance->currentPlayingMap.Get() : nullptr; }

  std::shared_ptr<LocalAdProvider> provider_;
  MainMenuUI* menu = nullptr;
  ShopUI* shop = nullptr;
  SettingUI* settings = nullptr;
};

TEST_F(ShopSettings, TheCoinLabelSeparatesTheLastThreeDigits) {
  const struct {
    float coins;
    const char* shown;
  } cases[] = {
      {0, "0"},         {999, "999"},         {1000, "1.000"},       {1005, "1.005"},
      {12345, "12.345"}, {2500000, "2500.000"}, {999.5f, "1.000"},     // rounded first, halves to even
      {2.5f, "2"},      {3.5f, "4"},          {10040.4f, "10.040"},
  };
  for (const auto& c : cases) {
    DataPlayer::SetCoin(c.coins);
    EXPECT_EQ(shop->GetCoinModified(), c.shown) << c.coins;
  }
}

// Each pack is bought through its button on screen: the click sounds whatever the balance, and only a
// balance of at least the price pays for it.
TEST_F(ShopSettings, BuyingHintsNeedsTheWholePrice) {
  const struct {
    const char* offer;
    float coins;
    float coinsAfter;
    int hintsAfter;
    const char* coinLabel;
  } cases[] = {
      {"Offer1", 9999, 9999, 2, "9.999"},
      {"Offer1", 10000, 0, 3, "0"},
      {"Offer5", 47999, 47999, 2, "47.999"},
      {"Offer5", 48000, 0, 7, "0"},
      {"Offer10", 89999, 89999, 2, "89.999"},
      {"Offer10", 95000, 5000, 12, "5.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.offer) + " with " + std::to_string(c.coins));
    OpenShop(c.coins, 2);
    Tap(*Find(std::string("Shop/Panel/Card/") + c.offer + "/btnBuy"));
    EXPECT_TRUE(ClickSounds());
    EXPECT_EQ(DataPlayer::Coin(), c.coinsAfter);
    EXPECT_EQ(DataPlayer::Hint(), c.hintsAfter);
    EXPECT_EQ(CoinLabel(), c.coinLabel);
    EXPECT_EQ(HintLabel(), std::to_string(c.hintsAfter));
    Tap(*Find("Shop/Panel/Card/btnBack"));
    EXPECT_TRUE(Shown(menu));
    EXPECT_FALSE(shop->canClick);
    Seconds(0.6);
  }
}

TEST_F(ShopSettings, ARewardedVideoGrantsAHintOnlyWhenWatchedToTheEnd) {
  OpenShop(0, 0);
  GameObject& watch = *Find("Shop/Panel/Card/Video/btnWatchVideo");
  Tap(watch);
  LocalAdPanel* panel = provider_->Panel();
  ASSERT_NE(panel, nullptr);
  Frames(1);
  panel->CloseButton()->onClick.Raise();  // closed early
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_FALSE(provider_->Panel());
  EXPECT_EQ(DataPlayer::Hint(), 0);
  EXPECT_EQ(HintLabel(), "0");

  for (int i = 0; i < 3 && !QuilletBridge::instance->ads->IsRewardedReady(); ++i) Settle();
  Tap(watch);
  panel = provider_->Panel();
  ASSERT_NE(panel, nullptr);
  for (float t = 0; t < kCountdown + 0.1f; t += kFrame) world_.Step(kFrame);
  ASSERT_TRUE(panel->Earned());
  panel->CloseButton()->onClick.Raise();
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_EQ(DataPlayer::Hint(), ShopUI::kHintsPerVideo);
  EXPECT_EQ(HintLabel(), "1");
  EXPECT_EQ(DataPlayer::Coin(), 0);
}

// The click of a switch is played under the setting as it was: turning the sound off still clicks,
// turning it back on does not.
TEST_F(ShopSettings, TheSwitchesToggleTheirSettingAndShowIt) {
  Seconds(0.3);  // the menu's figure is on
  Tap(*Find("MainMenu/Panel/botGroup/btnSetting"));
  ASSERT_TRUE(Shown(settings));
  EXPECT_TRUE(settings->isShowFromMenu);
  EXPECT_FALSE(On(settings->btnHome));
  Quiet();

  Tap(settings->btnSoundOn.Get()[0]);
  EXPECT_TRUE(ClickSounds());
  EXPECT_FALSE(DataPlayer::Sound());
  EXPECT_FALSE(On(settings->btnSoundOn));
  EXPECT_TRUE(On(settings->btnSoundOff));
  Quiet();
  Tap(settings->btnSoundOff.Get()[0]);
  EXPECT_FALSE(ClickSounds());
  EXPECT_TRUE(DataPlayer::Sound());
  EXPECT_TRUE(On(settings->btnSoundOn));

  AudioSource* music = SoundAndMusicController::Instance->musicBox.Get();
  ASSERT_TRUE(music->IsPlayingClip());  // the menu's music
  Tap(settings->btnMusicOn.Get()[0]);
  EXPECT_FALSE(DataPlayer::Music());
  EXPECT_FALSE(music->IsPlayingClip());
  EXPECT_TRUE(On(settings->btnMusicOff));
  Tap(settings->btnMusicOff.Get()[0]);
  EXPECT_TRUE(DataPlayer::Music());
  EXPECT_TRUE(music->IsPlayingClip());

  Tap(settings->btnVibrationOn.Get()[0]);
  EXPECT_FALSE(DataPlayer::Vibration());
  EXPECT_TRUE(On(settings->btnVibrationOff));
  EXPECT_FALSE(On(settings->btnVibrationOn));

  // The menu's figure went away under the settings and comes back a quarter second after they close.
  EXPECT_FALSE(menu->anim_player->IsActiveSelf());
  Tap(*Find("Setting/Panel/Card/btnClose"));
  EXPECT_FALSE(settings->canClick);
  Seconds(0.2);
  EXPECT_FALSE(menu->anim_player->IsActiveSelf());
  Seconds(0.1);
  EXPECT_TRUE(menu->anim_player->IsActiveSelf());
  EXPECT_TRUE(Shown(menu));
}

TEST_F(ShopSettings, FromALevelTheSettingsReplayGoHomeOrOpenTheSelection) {
  InGameUI* hud = Screen<InGameUI>("InGameUI");
  ASSERT_NE(hud, nullptr);
  auto openFromLevel = [&] {
    settings->Show();
    settings->ShowHomeSelectLevel();
    Frames(1);
  };
  Tap(*Find("MainMenu/Panel/Start"));
  Map* first = Level();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Shown(hud));

  openFromLevel();
  EXPECT_TRUE(On(settings->btnReplay));
  Tap(settings->btnReplay.Get()[0]);
  Map* again = Level();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(Game::Instance->currentPlayingMapOrder, 1);
  EXPECT_TRUE(Shown(hud));
  EXPECT_FALSE(settings->canClick);
  Frames(1);
  EXPECT_FALSE(first && Level() == first);

  Seconds(0.6);
  openFromLevel();
  Tap(settings->btnHome.Get()[0]);
  Frames(1);
  EXPECT_EQ(Level(), nullptr);
  EXPECT_FALSE(hud->canClick);
  EXPECT_TRUE(Shown(menu));
  EXPECT_FALSE(settings->canClick);

  Seconds(0.6);
  Game::Instance->LoadMap(1);
  openFromLevel();
  Tap(settings->btnSelectLevel.Get()[0]);
  Frames(1);
  EXPECT_EQ(Level(), nullptr);
  EXPECT_FALSE(hud->canClick);
  EXPECT_TRUE(Shown(menu->selectLevelUI()));
}

TEST_F(ShopSettings, TheHintDialogClosesFromItsButton) {
  HintUI* hint = Screen<HintUI>("HintDialog");
  ASSERT_NE(hint, nullptr);
  hint->Show();
  Quiet();
  Tap(*Find("HintDialog/Panel/Card/btnClose"));
  EXPECT_TRUE(ClickSounds());
  EXPECT_FALSE(hint->canClick);
  Seconds(0.6);
  EXPECT_FALSE(hint->panel->Owner().IsActiveSelf());
}

}  // namespace
}  // namespace sluice

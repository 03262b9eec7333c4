#pragma once
// QuilletBridge: the gateway to the game's outside services: interstitial, rewarded and banner ads
// (AdsManager), analytics events and remote configuration (AnalyticsManager) and the cross-promotion
// button (PromotionManager). One per process: the first instance registers in `instance` and
// survives scene loads; a later one destroys its own object. Sibling service components that the
// document does not give are added on creation (also a SocialManager).
//
// Interstitials are paced by game time: one is shown only when at least TimeShowAds seconds have
// passed since the last one shown (since start-up for the first) and one is loaded. TimeShowAds is
// kept in the preference store under "TimeShowAds" (45 when absent; with no store, in memory).

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "services/ads_manager.h"

namespace sluice {

class AnalyticsManager;
class PromotionManager;

class QuilletBridge : public Component {
  SLUICE_COMPONENT(QuilletBridge)
 public:
  using Action = AdsManager::Action;

  static constexpr const char* kTimeShowAdsKey = "TimeShowAds";
  static constexpr float kDefaultTimeShowAds = 45;

  static Ref<QuilletBridge> instance;

  // Authored siblings; when unset, found on or added to this object on creation.
  Ref<AdsManager> ads;
  Ref<AnalyticsManager> analytics;
  Ref<PromotionManager> promo;

  // Game time in seconds when the last interstitial was shown; 0 at start.
  float lastTimeShowAd = 0;
  // Banner switch from remote configuration.
  int isBanner = 0;
  // Set once LoadBanner has shown the banner.
  bool isLoadBanner = false;

  // Minimum game time between two interstitials, seconds (persisted).
  float TimeShowAds() const;
  void SetTimeShowAds(float seconds);

  void Awake() override;
  // Sets the frame-rate target to 60.
  void Start() override;

  // Shows an interstitial when the pacing allows it and one is loaded; true when shown, and then
  // `onClose` runs on the main thread once it is closed.
  bool ShowInterstitial(Action onClose = {});
  // ads.ShowRewarded, without pacing.
  bool ShowRewarded(Action onCompleted, Action onFailed = {});
  // Always true; does nothing else.
  bool ShowRewardedInterstitial(Action onSuccess, Action onFailed);
  void ShowBanner();
  void HideBanner();
  // With isBanner non-zero, shows the banner once (logs "LoadBanner").
  void LoadBanner();
  // analytics.LogGameEvent(eventName).
  void LogEvent(const std::string& eventName);
  // analytics.GetConfigData(cfgName).
  std::string GetConfig(const std::string& cfgName);
  // Copies the values into promo (`positionID` as a CrossPromotionPosition) and starts its image load.
  void SetupCrossPromotion(const std::string& clickUrl, const std::string& imageUrl, Vec2 size, int positionID);
  void ShowPromotion();
  void HidePromotion();
  void RateGame() {}
  void ShareGame() {}

  static void Fields(FieldTable<QuilletBridge>& t);

 private:
  float timeShowAdsInMemory_ = kDefaultTimeShowAds;
};

}  // namespace sluice

#pragma once
// InstantAdProvider: an ad network that answers on the main thread at once, for runs that must repeat
// exactly (the headless tools, tests). Unlike the local ad network it has no worker thread, no delay
// and no panel.

#include <string>

#include "services/ad_provider.h"

namespace sluice {

// An ad network that answers on the main thread at once: the SDK is ready as soon as it starts, every
// load fills, and a shown ad is watched to the end and closed in the same call (a rewarded ad earns
// its reward first). AdsManager's per-frame check then runs the game's actions in the next frame.
class InstantAdProvider : public AdProvider {
 public:
  void Initialize(Notify initialised) override;
  void InitializeMediation(bool) override {}
  void LoadBanner(const std::string&) override {}
  void ShowBanner() override {}
  void HideBanner() override {}
  void LoadInterstitial(const std::string& unitId, Notify closed) override;
  bool IsInterstitialLoaded() const override { return interLoaded_; }
  void ShowInterstitial() override;
  void LoadRewarded(const std::string& unitId, Notify closed, Notify earned) override;
  bool IsRewardedLoaded() const override { return rewardLoaded_; }
  void ShowRewarded() override;

 private:
  bool interLoaded_ = false, rewardLoaded_ = false;
  Notify interClosed_, rewardClosed_, rewardEarned_;
};

}  // namespace sluice

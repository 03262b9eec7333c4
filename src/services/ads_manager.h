#pragma once
// AdsManager: the advertising front of the services gateway. It initialises the ad SDK (the
// provider) before its first frame, loads one banner, one interstitial and one rewarded ad once the
// SDK is ready, and reloads an interstitial or a rewarded ad after each close. A load that fails is
// not retried: that kind of ad stays unavailable until the app restarts.
//
// The provider's notifications may arrive on any thread; they only set the three flags below, and the
// per-frame check (Update, main thread) runs the game's actions: first the rewarded check (the
// completion action when the reward was reported by the time of the close, else the failure action;
// then a fresh rewarded ad is loaded), then the interstitial check (the close action; then a fresh
// interstitial).
//
// Tools and tests can watch and steer the ads of the current world: SetShowObserver is told of every
// ad shown (ShowInterstial or ShowRewarded returning true), SetProviderFactory makes the provider a
// component uses when nothing called SetProvider. Both are kept in the world's EngineContext, so a
// fresh world starts without them.
//
// The ad unit identifiers come from the services configuration (services_config.h) when the
// component is created; they are not authored. With an empty bannerID no banner exists and the banner
// operations do nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/reflect.h"
#include "services/ad_provider.h"
#include "services/services_config.h"

namespace sluice {

enum class AdKind { Interstitial, Rewarded };
// "interstitial" or "rewarded".
const char* AdKindName(AdKind kind);

class AdsManager : public Component {
  SLUICE_COMPONENT(AdsManager)
 public:
  using Action = std::function<void()>;
  using ShowObserver = std::function<void(AdKind kind)>;
  using ProviderFactory = std::function<std::shared_ptr<AdProvider>()>;

  // The current world's observer of shown ads (empty: none).
  static void SetShowObserver(ShowObserver observer);
  // The current world's provider factory (empty: the configured local provider).
  static void SetProviderFactory(ProviderFactory factory);

  std::string appId, bannerID, interstitialID, rewardedID;

  // The action stored by the last ShowInterstial / ShowRewarded (empty: none).
  Action onInterClose, rvCompletetd, rvFailed;

  // Reads the ad unit identifiers from the services configuration.
  void Awake() override;
  // Initialises the SDK: the provider SetProvider gave, else the world's factory's, else the
  // configured local provider.
  void Start() override;
  void Update() override;
  // Lets go of the provider (the local one stops its worker thread when the last owner lets go).
  void OnDestroy() override;

  // Uses `provider` instead of the configured one; call before the first frame.
  void SetProvider(std::shared_ptr<AdProvider> provider) { provider_ = std::move(provider); }
  AdProvider* Provider() const { return provider_.get(); }

  // Stores `onClose`; false when no interstitial is loaded, else shows it and returns true.
  bool ShowInterstial(Action onClose);
  // Stores both actions; false when no rewarded ad is loaded, else shows it and returns true.
  bool ShowRewarded(Action onCompleted, Action onFailed);
  bool IsRewardedReady() const;
  void ShowBanner();
  void HideBanner();

  // The flags the provider's notifications set (readable for diagnostics and tests).
  bool InterClosedFlag() const { return flags_->interClosed; }
  bool RewardClosedFlag() const { return flags_->rewardClosed; }
  bool RewardCompletedFlag() const { return flags_->rewardCompleted; }

 private:
  struct Flags {
    std::atomic<bool> initialised{false};
    std::atomic<bool> interClosed{false};
    std::atomic<bool> rewardClosed{false};
    std::atomic<bool> rewardCompleted{false};
  };
  void LoadBanner();
  void LoadInterstitial();
  void LoadRewarded();

  // Shared with the provider's notifications, which may outlive a call into this component.
  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
  std::shared_ptr<AdProvider> provider_;
  ServicesConfig config_;
  bool loadsStarted_ = false;
};

}  // namespace sluice

#pragma once
// AdProvider: the advertising SDK as the game sees it (banner, interstitial and rewarded ads, and one
// mediation partner). LocalAdProvider is the desktop one; a phone's SDK adapter implements the same.
//
// Threads: every member is called on the main thread. The notifications passed in (initialised,
// closed, reward earned) may be called on any thread, as real SDKs do, so they must only set flags;
// AdsManager turns the flags into the game's actions in its per-frame check.

#include <functional>
#include <string>

namespace sluice {

class AdProvider {
 public:
  using Notify = std::function<void()>;

  virtual ~AdProvider() = default;

  // Starts the SDK; `initialised` is called once it is ready.
  virtual void Initialize(Notify initialised) = 0;
  // Tells the mediation partner whether the user consented to personalised ads, then starts it.
  virtual void InitializeMediation(bool userConsent) = 0;

  // A banner for `unitId`, full screen width, at the bottom of the screen, loaded at once.
  virtual void LoadBanner(const std::string& unitId) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;

  // Replaces the interstitial by a fresh one for `unitId` and loads it; `closed` is called when the
  // shown interstitial is closed. A load that fails leaves no interstitial loaded.
  virtual void LoadInterstitial(const std::string& unitId, Notify closed) = 0;
  virtual bool IsInterstitialLoaded() const = 0;
  // Shows the loaded interstitial (nothing when none is loaded).
  virtual void ShowInterstitial() = 0;

  // Replaces the rewarded ad by a fresh one for `unitId` and loads it. `earned` is called when the
  // player has watched it to the end, before `closed`, which is called when it is closed.
  virtual void LoadRewarded(const std::string& unitId, Notify closed, Notify earned) = 0;
  virtual bool IsRewardedLoaded() const = 0;
  virtual void ShowRewarded() = 0;
};

}  // namespace sluice

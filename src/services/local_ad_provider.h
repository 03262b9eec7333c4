#pragma once
// LocalAdProvider: the desktop ad network. It "loads" an ad on a worker thread after a delay and
// shows it in the window as a full-screen panel (LocalAdPanel) with a countdown and a close button.
// A rewarded ad is earned only when its countdown has run out before it is closed; closing earlier is
// a close without reward. Its notifications come from the worker thread, in the order the events
// happened (earned before closed), as a real SDK's do.
//
// AdFill::NoFill makes every load end without an ad; AdFill::Fail makes loads succeed and every show
// fail: no panel, and the ad reports its close at once, without reward. A show while another ad is on
// screen fails the same way.
//
// Made and used through std::shared_ptr (the panel holds a weak reference to it). Destroying it stops
// the worker; notifications still queued are dropped.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/object.h"
#include "services/ad_provider.h"
#include "services/services_config.h"

namespace sluice {

class LocalAdPanel;

class LocalAdProvider : public AdProvider, public std::enable_shared_from_this<LocalAdProvider> {
 public:
  enum class Kind { Interstitial, Rewarded };

  struct Settings {
    AdFill fill = AdFill::Fill;
    float loadDelaySeconds = 1.5f;   // real seconds, on the worker thread
    float countdownSeconds = 5;      // real seconds of the panel
  };

  explicit LocalAdProvider(Settings settings);
  static Settings SettingsFrom(const ServicesConfig& config);
  ~LocalAdProvider() override;

  void Initialize(Notify initialised) override;
  void InitializeMediation(bool userConsent) override;
  void LoadBanner(const std::string& unitId) override;
  void ShowBanner() override;
  void HideBanner() override;
  void LoadInterstitial(const std::string& unitId, Notify closed) override;
  bool IsInterstitialLoaded() const override { return interLoaded_; }
  void ShowInterstitial() override;
  void LoadRewarded(const std::string& unitId, Notify closed, Notify earned) override;
  bool IsRewardedLoaded() const override { return rewardLoaded_; }
  void ShowRewarded() override;

  // The panel on screen, or none.
  LocalAdPanel* Panel() const;
  bool BannerVisible() const { return bannerVisible_; }
  bool MediationConsent() const { return consent_; }
  // Blocks until the worker has nothing queued (tests: loads and notifications have happened).
  void WaitIdle();

  // From the panel (main thread): the countdown of a rewarded ad ran out / the ad was closed.
  void PanelEarned();
  void PanelClosed(Kind kind);

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    Clock::time_point at;
    Notify run;
  };
  void Post(Notify run, float delaySeconds = 0);
  void Show(Kind kind);
  void Work();

  Settings settings_;
  std::atomic<bool> interLoaded_{false}, rewardLoaded_{false};
  bool bannerVisible_ = false, bannerLoaded_ = false, consent_ = false;
  Notify interClosed_, rewardClosed_, rewardEarned_;  // main thread; copied into jobs
  Ref<LocalAdPanel> panel_;

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;  // in posting order; each waits for its time
  bool busy_ = false, stop_ = false;
  std::thread worker_;
};

}  // namespace sluice

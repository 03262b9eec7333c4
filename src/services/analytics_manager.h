#pragma once
// AnalyticsManager: the analytics side of the services gateway: game events (AnalyticsProvider,
// LocalAnalytics by default) and remote configuration (RemoteConfig, HttpRemoteConfig over the
// configured "remoteConfigUrl" by default).
//
// Before its first frame it starts the service's dependency check. The check may answer on any
// thread; it only stores the status, and the per-frame step then, on the main thread, has the
// provider log the service's standard app-open event and starts the fetch when the service is
// available, or logs an error naming the status. With no remote configuration source nothing is fetched and the game keeps
// its defaults, silently.
//
// A fetch completion logs how the request ended ("Fetch canceled.", "Fetch encountered an error.",
// "Fetch completed successfully!") and then acts on the service's record of the last fetch: on
// success it activates the values and reads them into the gateway (ReadRemoteValues).

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/reflect.h"
#include "services/analytics_provider.h"
#include "services/remote_config.h"

namespace sluice {

class AnalyticsManager : public Component {
  SLUICE_COMPONENT(AnalyticsManager)
 public:
  static constexpr const char* kLogFileName = LocalAnalytics::kLogFileName;
  // Remote configuration keys.
  static constexpr const char* kKeyTimeShowAd = "game_time_show_ad";
  static constexpr const char* kKeyShowBanner = "showbanner";
  static constexpr const char* kKeyCrossPromotionUrl = "crosspromotion_url_game";
  static constexpr const char* kKeyImageUrl = "image_url_game";
  // Side of the cross-promotion button as a share of the screen width.
  static constexpr float kPromotionSizeOfWidth = 0.15f;
  // Corner of the cross-promotion button (CrossPromotionPosition::BottomLeft).
  static constexpr int kPromotionPosition = 1;

  // Unavailable until the dependency check has answered.
  DependencyStatus dependencyStatus = DependencyStatus::Unavailable;

  void Start() override;
  void Update() override;

  // Use these instead of the defaults; call before the first frame.
  void SetProvider(std::shared_ptr<AnalyticsProvider> provider) { provider_ = std::move(provider); }
  void SetRemoteConfig(std::shared_ptr<RemoteConfig> config) { remote_ = std::move(config); }
  RemoteConfig* Remote() const { return remote_.get(); }
  AnalyticsProvider* Provider() const { return provider_.get(); }

  // Logs an event without parameters.
  void LogGameEvent(const std::string& eventName);
  // Every event logged through this component, oldest first.
  const std::vector<std::string>& Events() const { return events_; }
  // The text of a remote-configuration value ("" when absent).
  std::string GetConfigData(const std::string& cfgName) const;

  // Requests a fresh fetch (logs "Fetching data..."); nothing when no source is configured.
  void Fetch();
  // Reads the active remote values into the gateway: the pacing interval (an absent or non-numeric
  // "game_time_show_ad" reads as 0), the cross-promotion set-up and the banner switch.
  void ReadRemoteValues();

 private:
  void FetchComplete(FetchOutcome outcome);
  void EnsureServices();

  std::shared_ptr<AnalyticsProvider> provider_;
  std::shared_ptr<RemoteConfig> remote_;
  struct Check {
    std::atomic<bool> answered{false};
    std::atomic<DependencyStatus> status{DependencyStatus::Unavailable};
  };
  std::shared_ptr<Check> check_ = std::make_shared<Check>();
  bool checkHandled_ = false;
  std::vector<std::string> events_;
};

}  // namespace sluice

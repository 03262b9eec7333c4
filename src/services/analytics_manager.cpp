/*
 * Logs game events and brings remote settings into the gateway. Start asks for the dependency
 * check, Update picks up its answer once on the main thread, and an available service leads to
 * Fetch, FetchComplete and ReadRemoteValues in turn. Default services are created on first need,
 * so an event can be logged before Start has run.
 */
#include "services/analytics_manager.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/world.h"
#include "services/quillet_bridge.h"
#include "services/services_config.h"

namespace sluice {

namespace {
const char* StatusName(DependencyStatus s) { return s == DependencyStatus::Available ? "Available" : "Unavailable"; }
}  // namespace

// Fills only the empty slots, so it can be called repeatedly and keeps whatever SetProvider or
// SetRemoteConfig supplied.
void AnalyticsManager::EnsureServices() {
  if (!provider_) provider_ = std::make_shared<LocalAnalytics>();
  if (!remote_) remote_ = std::make_shared<HttpRemoteConfig>(ServicesConfig::LoadDefault().remoteConfigUrl);
}

void AnalyticsManager::Start() {
  EnsureServices();
  std::shared_ptr<Check> check = check_;
  remote_->CheckDependencies([check](DependencyStatus s) {
    // The status is stored before `answered`; Update tests `answered` first, so a true there means
    // the status is already in place.
    check->status = s;
    check->answered = true;
  });
}

void AnalyticsManager::Update() {
  if (checkHandled_ || !check_->answered) return;
  // Set before the status is judged, so an unavailable service is logged once and not on every
  // frame.
  checkHandled_ = true;
  dependencyStatus = check_->status;
  if (dependencyStatus != DependencyStatus::Available) {
    Log::Error(std::string("Could not resolve all analytics dependencies: ") + StatusName(dependencyStatus));
    return;
  }
  provider_->LogAppOpen();
  Fetch();
}

void AnalyticsManager::LogGameEvent(const std::string& eventName) {
  events_.push_back(eventName);
  EnsureServices();
  provider_->LogEvent(eventName, GetWorld().GetTime().time);
}

std::string AnalyticsManager::GetConfigData(const std::string& cfgName) const {
  // No remote source exists until EnsureServices or SetRemoteConfig has run; the lookup then gives
  // an empty string, as for an absent key.
  if (!remote_) return {};
  const net::ConfigValues& values = remote_->Values();
  auto it = values.find(cfgName);
  return it == values.end() ? std::string() : it->second;
}

void AnalyticsManager::Fetch() {
  EnsureServices();
  if (!remote_->IsConfigured()) return;
  Log::Info("Fetching data...");
  // The completion goes through a Ref instead of `this`, and does nothing if the component no
  // longer exists when the fetch ends.
  Ref<AnalyticsManager> self = this;
  remote_->Fetch(GetWorld(), [self](FetchOutcome outcome) {
    if (AnalyticsManager* a = self.Get()) a->FetchComplete(outcome);
  });
}

void AnalyticsManager::FetchComplete(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Cancelled: Log::Info("Fetch canceled."); break;
    case FetchOutcome::Failed: Log::Info("Fetch encountered an error."); break;
    case FetchOutcome::Completed: Log::Info("Fetch completed successfully!"); break;
  }
  // The outcome only chose a log line; what happens next depends on this record.
  const LastFetchInfo info = remote_->LastFetch();
  switch (info.status) {
    case LastFetchStatus::Success:
      // Activation comes first because ReadRemoteValues takes its settings from the active values.
      remote_->Activate();
      ReadRemoteValues();
      break;
    case LastFetchStatus::Pending: Log::Info("Latest Fetch call still pending."); break;
    case LastFetchStatus::Throttled:
      Log::Info("Fetch throttled until " + std::to_string(info.throttledUntil));
      break;
    case LastFetchStatus::Failure:
    case LastFetchStatus::NoFetchYet: Log::Info("Fetch failed for unknown reason"); break;
  }
}

void AnalyticsManager::ReadRemoteValues() {
  const net::ConfigValues& values = remote_->Values();
  const float t = static_cast<float>(net::ConfigInt(values, kKeyTimeShowAd).value_or(0));
  const std::string clickUrl = GetConfigData(kKeyCrossPromotionUrl);
  const std::string imageUrl = GetConfigData(kKeyImageUrl);
  QuilletBridge* bridge = QuilletBridge::instance.Get();
  if (!bridge) return;
  // The button is square, sized from the width alone: a screen 1080 wide gives 0.15 * 1080 = 162.
  const float side = kPromotionSizeOfWidth * static_cast<float>(Screen::Width());
  bridge->SetupCrossPromotion(clickUrl, imageUrl, {side, side}, kPromotionPosition);
  bridge->SetTimeShowAds(t);
  bridge->isBanner = net::ConfigInt(values, kKeyShowBanner).value_or(0);
}

SLUICE_REGISTER_COMPONENT(AnalyticsManager);

}  // namespace sluice

/*
 * Runs the game's ads on top of an AdProvider. Start picks the provider and initialises it; the
 * provider's notifications only set bits in the shared flags, and Update turns those into the
 * first loads, the game's callbacks and the reload after each closed ad. The Show methods store
 * the callbacks that Update later runs.
 */
#include "services/ads_manager.h"

#include "engine/engine_context.h"
#include "services/local_ad_provider.h"

namespace sluice {

namespace {
struct AdsHooks {
  AdsManager::ShowObserver shown;
  AdsManager::ProviderFactory provider;
};

void Shown(AdKind kind) {
  if (AdsHooks* hooks = EngineContext::Current().Find<AdsHooks>(); hooks && hooks->shown) hooks->shown(kind);
}
}  // namespace

const char* AdKindName(AdKind kind) { return kind == AdKind::Interstitial ? "interstitial" : "rewarded"; }

void AdsManager::SetShowObserver(ShowObserver observer) { EngineContext::Current().Get<AdsHooks>().shown = std::move(observer); }

void AdsManager::SetProviderFactory(ProviderFactory factory) {
  EngineContext::Current().Get<AdsHooks>().provider = std::move(factory);
}

void AdsManager::Awake() {
  config_ = ServicesConfig::LoadDefault();
  appId = config_.appId;
  bannerID = config_.bannerID;
  interstitialID = config_.interstitialID;
  rewardedID = config_.rewardedID;
}

void AdsManager::Start() {
  // A factory's provider comes first; with no factory, or one that returns null, LocalAdProvider
  // is used.
  if (!provider_)
    if (AdsHooks* hooks = EngineContext::Current().Find<AdsHooks>(); hooks && hooks->provider) provider_ = hooks->provider();
  if (!provider_) provider_ = std::make_shared<LocalAdProvider>(LocalAdProvider::SettingsFrom(config_));
  // The notification captures the shared flags rather than `this`, so a late call still finds them
  // alive after the manager is gone.
  std::shared_ptr<Flags> flags = flags_;
  provider_->Initialize([flags] { flags->initialised = true; });
  // The game asks for no consent of its own; the mediation partner is told that the user gave it.
  provider_->InitializeMediation(true);
}

void AdsManager::OnDestroy() { provider_.reset(); }

void AdsManager::Update() {
  if (!provider_) return;
  if (flags_->initialised && !loadsStarted_) {
    loadsStarted_ = true;
    LoadBanner();
    LoadInterstitial();
    LoadRewarded();
  }
  // exchange reads and clears the flag in one step, so one close is handled once. The reward is
  // judged only here because `earned` arrives before `closed`: an ad closed early leaves
  // rewardCompleted false and runs rvFailed.
  if (flags_->rewardClosed.exchange(false)) {
    Action action = flags_->rewardCompleted ? rvCompletetd : rvFailed;
    if (action) action();
    flags_->rewardCompleted = false;
    LoadRewarded();
  }
  if (flags_->interClosed.exchange(false)) {
    // Runs a copy, so the callback may itself call ShowInterstial and replace onInterClose while
    // it is executing.
    Action action = onInterClose;
    if (action) action();
    LoadInterstitial();
  }
}

void AdsManager::LoadBanner() {
  if (bannerID.empty()) return;
  provider_->LoadBanner(bannerID);
}

void AdsManager::LoadInterstitial() {
  std::shared_ptr<Flags> flags = flags_;
  provider_->LoadInterstitial(interstitialID, [flags] { flags->interClosed = true; });
}

void AdsManager::LoadRewarded() {
  std::shared_ptr<Flags> flags = flags_;
  provider_->LoadRewarded(rewardedID, [flags] { flags->rewardClosed = true; },
                          [flags] { flags->rewardCompleted = true; });
}

bool AdsManager::ShowInterstial(Action onClose) {
  onInterClose = std::move(onClose);
  // Drops a close left over from an earlier ad, which would otherwise run the new onClose in the
  // next Update.
  flags_->interClosed = false;
  if (!provider_ || !provider_->IsInterstitialLoaded()) return false;
  Shown(AdKind::Interstitial);
  provider_->ShowInterstitial();
  return true;
}

bool AdsManager::ShowRewarded(Action onCompleted, Action onFailed) {
  flags_->rewardClosed = false;
  flags_->rewardCompleted = false;
  rvCompletetd = std::move(onCompleted);
  rvFailed = std::move(onFailed);
  // On false neither callback has been called, so the caller must handle that case itself.
  if (!IsRewardedReady()) return false;
  Shown(AdKind::Rewarded);
  provider_->ShowRewarded();
  return true;
}

bool AdsManager::IsRewardedReady() const { return provider_ && provider_->IsRewardedLoaded(); }

void AdsManager::ShowBanner() {
  if (provider_ && !bannerID.empty()) provider_->ShowBanner();
}
void AdsManager::HideBanner() {
  if (provider_ && !bannerID.empty()) provider_->HideBanner();
}

SLUICE_REGISTER_COMPONENT(AdsManager);

}  // namespace sluice

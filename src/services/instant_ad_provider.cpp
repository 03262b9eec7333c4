/*
 * Loading stores the callbacks and sets a flag; showing consumes the flag and runs those callbacks
 * before it returns, so each show needs its own load first.
 */
#include "services/instant_ad_provider.h"

#include <utility>

namespace sluice {

void InstantAdProvider::Initialize(Notify initialised) {
  if (initialised) initialised();
}

void InstantAdProvider::LoadInterstitial(const std::string&, Notify closed) {
  interClosed_ = std::move(closed);
  interLoaded_ = true;
}

void InstantAdProvider::ShowInterstitial() {
  if (!interLoaded_) return;
  // Cleared first, so a second show does nothing until another load.
  interLoaded_ = false;
  if (interClosed_) interClosed_();
}

void InstantAdProvider::LoadRewarded(const std::string&, Notify closed, Notify earned) {
  rewardClosed_ = std::move(closed);
  rewardEarned_ = std::move(earned);
  rewardLoaded_ = true;
}

void InstantAdProvider::ShowRewarded() {
  if (!rewardLoaded_) return;
  rewardLoaded_ = false;
  if (rewardEarned_) rewardEarned_();
  if (rewardClosed_) rewardClosed_();
}

}  // namespace sluice

/*
 * Imitates the SDK by finishing initialisation inside Init and passing on visibility changes when
 * told to.
 */
#include "services/social_provider.h"

namespace sluice {

void LocalSocialProvider::Init(std::function<void()> onInit, std::function<void(bool shown)> onVisibility) {
  initialized_ = !failInit;
  onVisibility_ = std::move(onVisibility);
  // Runs last because the callback asks IsInitialized for the result.
  if (onInit) onInit();
}

void LocalSocialProvider::SetGameShown(bool shown) {
  if (onVisibility_) onVisibility_(shown);
}

}  // namespace sluice

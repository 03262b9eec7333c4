/*
 * Reports the app launch to the social provider, initialising it first when needed, and ties the
 * game's time scale to whether the game is shown.
 */
#include "services/social_manager.h"

#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

void SocialManager::Start() {
  if (!provider_) provider_ = std::make_shared<LocalSocialProvider>();
  if (provider_->IsInitialized()) {
    provider_->ActivateApp();
    return;
  }
  // The callback holds the provider weakly, so a provider that stores it does not keep itself
  // alive.
  std::weak_ptr<SocialProvider> weak = provider_;
  provider_->Init(
      [weak] {
        auto p = weak.lock();
        if (!p) return;
        if (p->IsInitialized()) p->ActivateApp();
        else Log::Warning("Failed to initialize the social SDK");
      },
      [](bool shown) { Time::SetTimeScale(shown ? 1.0f : 0.0f); });
}

SLUICE_REGISTER_COMPONENT(SocialManager);

}  // namespace sluice

#pragma once
// SocialManager: registers the app launch with the social SDK before its first frame (initialising
// the SDK first when needed; a failed initialisation is only logged, "Failed to initialize the social
// SDK"). While the SDK's own screens hide the game, the time scale is 0; it is 1 again when the game
// shows.

#include <memory>

#include "engine/component.h"
#include "engine/reflect.h"
#include "services/social_provider.h"

namespace sluice {

class SocialManager : public Component {
  SLUICE_COMPONENT(SocialManager)
 public:
  void Start() override;

  // Use `provider` instead of the local one; call before the first frame.
  void SetProvider(std::shared_ptr<SocialProvider> provider) { provider_ = std::move(provider); }
  SocialProvider* Provider() const { return provider_.get(); }

 private:
  std::shared_ptr<SocialProvider> provider_;
};

}  // namespace sluice

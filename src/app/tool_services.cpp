/*
 * Installs a factory, so each provider it is asked for is a new instance.
 */
#include "app/tool_services.h"

#include <memory>

#include "services/ads_manager.h"
#include "services/instant_ad_provider.h"

namespace sluice {

void UseToolServices() {
  AdsManager::SetProviderFactory([] { return std::make_shared<InstantAdProvider>(); });
}

}  // namespace sluice

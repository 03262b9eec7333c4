/*
 * Registers the newest game data component as the shared Instance and destroys the one before it.
 */
#include "core/k_game_data.h"

#include "engine/world.h"

namespace sluice {

Ref<KGameData> KGameData::Instance;

void KGameData::Awake() {
  if (KGameData* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
}

SLUICE_REGISTER_COMPONENT(KGameData);

}  // namespace sluice

#include "app/play_warmup.h"

#include <string>

#include "core/game.h"
#include "core/k_game_data.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/render/renderer.h"
#include "engine/world.h"
#include "progress/data_player.h"

namespace sluice {

void WarmFrontierLevel(World& world) {
  Game* game = Game::Instance.Get();
  const ReferenceData* catalogue = game ? game->referenceData.Get() : nullptr;
  if (!catalogue) return;
  if (const std::string* name = catalogue->TemplateNameOf(DataPlayer::CurrentPlayingLevel()))
    AssetLibrary::Current().LoadTemplate(*name);  // a faulty level logs here, as the tap would
  Renderer* renderer = world.GetSystem<Renderer>();
  const KGameData* data = KGameData::Instance.Get();
  if (!renderer || !data || data->backgroundStyles.empty()) return;
  // The style the next level load picks (Game::LoadMap: a stored index outside the list is 0).
  int k = DataPlayer::CurrentStylebackground();
  if (k < 0 || k >= static_cast<int>(data->backgroundStyles.size())) k = 0;
  renderer->Atlas().Find(data->backgroundStyles[static_cast<size_t>(k)].sprite_Background);
}

}  // namespace sluice

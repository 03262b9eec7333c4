/*
 * Switches every backdrop that exists on or off by comparing its list index with the style's id;
 * null entries are skipped.
 */
#include "core/background_controller.h"

#include "engine/game_object.h"

namespace sluice {

void BackgroundController::SetBackground(const BackgroundStyleTexture& style) {
  for (size_t i = 0; i < bgs.size(); ++i)
    if (GameObject* bg = bgs[i].Get()) bg->SetActive(static_cast<int>(i) == style.id);
}

SLUICE_REGISTER_COMPONENT(BackgroundController);

}  // namespace sluice

/*
 * Swaps in the current style's ground sprite when the platform starts, and changes nothing if the
 * game, that sprite or the renderer is absent.
 */
#include "characters/be_dung.h"

#include "core/game.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace sluice {

void BeDung::SetTexture() {
  Game* game = Game::Instance.Get();
  if (!game || game->currentStyle.sprite_FlyGround.empty()) return;
  if (SpriteRenderer* renderer = Owner().GetComponent<SpriteRenderer>()) renderer->sprite = game->currentStyle.sprite_FlyGround;
}

SLUICE_REGISTER_COMPONENT(BeDung);

}  // namespace sluice

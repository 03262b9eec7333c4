/*
 * Holds a fade value within 0..1 and stores it even when no SpriteRenderer sits beside it to
 * colour.
 */
#include "ui/sprite_alpha.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace sluice {

void SpriteAlpha::SetAlpha(float a) {
  alpha = std::clamp(a, 0.0f, 1.0f);
  if (SpriteRenderer* sprite = Owner().GetComponent<SpriteRenderer>()) sprite->color.a = alpha;
}

SLUICE_REGISTER_COMPONENT(SpriteAlpha);

}  // namespace sluice

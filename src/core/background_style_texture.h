#pragma once
// BackgroundStyleTexture: one background style among which level loads rotate (KGameData).

#include <string>

#include "engine/reflect.h"

namespace sluice {

struct BackgroundStyleTexture {
  // Index of the backdrop object (BackgroundController::bgs) that this style shows.
  int id = 0;
  // Sprite names; empty when the style has none. Only sprite_FlyGround is read in play (by the
  // floating ground platforms).
  std::string sprite_Background;
  std::string sprite_Ground;
  std::string sprite_FlyGround;

  static void Fields(FieldTable<BackgroundStyleTexture>& t) {
    t.Field("id", &BackgroundStyleTexture::id).Field("sprite_Background", &BackgroundStyleTexture::sprite_Background)
        .Field("sprite_Ground", &BackgroundStyleTexture::sprite_Ground)
        .Field("sprite_FlyGround", &BackgroundStyleTexture::sprite_FlyGround);
  }
};

}  // namespace sluice

#pragma once
// BeDung: a floating ground platform on which figures stand (a component on an object with a
// SpriteRenderer). Before its first frame it takes the floating-ground sprite of the current
// background style (Game::currentStyle.sprite_FlyGround), when the style has one; otherwise it keeps
// its authored sprite.

#include "engine/component.h"
#include "engine/reflect.h"

namespace sluice {

class BeDung : public Component {
  SLUICE_COMPONENT(BeDung)
 public:
  void Start() override { SetTexture(); }
  // Shows the current style's sprite_FlyGround on the platform's SpriteRenderer, if the style has one
  // (and there is a game controller and a renderer).
  void SetTexture();

  static void Fields(FieldTable<BeDung>&) {}
};

}  // namespace sluice

#pragma once
// SpriteAlpha: lets an alpha tween (TweenAlpha) fade a world sprite. It sits beside a SpriteRenderer
// and writes its alpha into the sprite's colour; used by the tutorial's dark curtain, which is a world
// sprite so that renderers lifted above it (sorting order) stay bright.

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/ui/ui_alpha.h"

namespace sluice {

class SpriteAlpha : public Component, public UiAlphaTarget {
  SLUICE_COMPONENT(SpriteAlpha)
 public:
  // 0..1; written into the sprite's colour on creation and on every change.
  float alpha = 1;

  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override;
  void Awake() override { SetAlpha(alpha); }

  static void Fields(FieldTable<SpriteAlpha>& t) { t.Field("alpha", &SpriteAlpha::alpha).Range(0, 1); }
};

}  // namespace sluice

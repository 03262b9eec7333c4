#pragma once
// SpriteRenderer: draws a sprite of the atlas (by name) at its object, tinted by a colour.
//
// The quad is `size` world units (before the object's scale), or the sprite's natural size when
// `size` is (0, 0), placed around the sprite's pivot. In sliced mode the `border` (art pixels from
// each edge: x left and right, y top and bottom) keeps its size and only the middle stretches.

#include <string>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/renderable.h"

namespace sluice {

class SpriteRenderer : public Renderable {
  SLUICE_COMPONENT(SpriteRenderer)
 public:
  std::string sprite;          // file name under assets/sprites without ".svg"; empty draws nothing
  Color color;                 // tint, straight alpha
  Vec2 size;                   // drawn size in world units; (0, 0): the sprite's natural size
  bool flipX = false, flipY = false;
  bool sliced = false;
  Vec2 border;                 // sliced mode: art pixels kept at the left/right (x) and top/bottom (y)

  // The size that will be drawn for a sprite of natural size `natural`.
  Vec2 DrawnSize(Vec2 natural) const { return (size.x == 0 && size.y == 0) ? natural : size; }

  void Draw(DrawContext& dc) override;

  static void Fields(FieldTable<SpriteRenderer>& t);

 private:
  const Sprite* cached_ = nullptr;
  std::string cachedName_;
  uint64_t cachedGeneration_ = 0;
};

}  // namespace sluice

/*
 * Draws one named sprite as a single quad, or as up to nine when sliced, each time the renderer
 * asks for geometry. Draw resolves the name through a cache, builds the quad around the pivot in
 * local space, and hands it to the draw context with the world transform.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

namespace sluice {

void SpriteRenderer::Draw(DrawContext& dc) {
  if (sprite.empty() || color.a <= 0) return;
  // The pointer leads into the atlas's sprite list, which Pack replaces, so a new generation
  // forces a lookup. A name that was not found is tried again on each draw.
  if (!cached_ || cachedGeneration_ != dc.Atlas().Generation() || cachedName_ != sprite) {
    cached_ = dc.FindSprite(sprite);
    cachedName_ = sprite;
    cachedGeneration_ = dc.Atlas().Generation();
  }
  if (!cached_) return;
  const Sprite& s = *cached_;
  float m[6], z;
  WorldAffine(m, z);
  Vec2 drawn = DrawnSize(s.size);
  // Negating an axis of the matrix mirrors about the pivot, not about the middle of the quad.
  if (flipX) { m[0] = -m[0]; m[1] = -m[1]; }
  if (flipY) { m[2] = -m[2]; m[3] = -m[3]; }
  const Vec2 lo{-s.pivot.x * drawn.x, -s.pivot.y * drawn.y};
  const Vec2 hi = lo + drawn;
  const uint32_t c = PackColor(color);
  dc.BeginItem(sortingOrder, z, s.texture);

  if (!sliced || (border.x <= 0 && border.y <= 0)) {
    dc.AddSpriteQuad(s, m, lo, hi, c);
    return;
  }
  // Nine patches: the border keeps its natural world size (shrunk when the quad is too small).
  const Vec2 art = s.size * kSvgPixelsPerUnit;
  // A border of 32 on 128 art pixels is 0.25; at a natural width of 1.25 units it takes 0.3125,
  // but on a quad 0.5 wide only 0.25.
  const float fx = art.x > 0 ? std::min(border.x / art.x, 0.5f) : 0;  // border as a fraction of the sprite
  const float fy = art.y > 0 ? std::min(border.y / art.y, 0.5f) : 0;
  const float bx = std::min(fx * s.size.x, drawn.x * 0.5f);
  const float by = std::min(fy * s.size.y, drawn.y * 0.5f);
  const float xs[4] = {lo.x, lo.x + bx, hi.x - bx, hi.x};
  const float ys[4] = {lo.y, lo.y + by, hi.y - by, hi.y};
  const float us[4] = {0, fx, 1 - fx, 1};
  const float vs[4] = {0, fy, 1 - fy, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips strips without area, such as the edges of an axis with no border or a middle
      // squeezed to nothing.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      dc.AddSpriteQuad(s, m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, c, us[i], vs[j], us[i + 1], vs[j + 1]);
    }
}

void SpriteRenderer::Fields(FieldTable<SpriteRenderer>& t) {
  t.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("sliced", &SpriteRenderer::sliced)
      .Field("border", &SpriteRenderer::border);
}

SLUICE_REGISTER_COMPONENT(SpriteRenderer);

}  // namespace sluice

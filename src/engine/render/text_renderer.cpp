/*
 * Draws world-space labels from a cached layout. Draw and the two block queries all go through
 * Layout, which lays the text out again only when the font, text or style differs from the last
 * time. EmitText then moves the cached quads through the object's matrix and writes them as one
 * item, with the shadow first, the outline next and the glyphs last. Moving the object or changing
 * its effects therefore needs no new layout.
 */
#include "engine/render/text_renderer.h"

#include <algorithm>
#include <cmath>

namespace sluice {

namespace {
// Must compare every TextStyle field, or a change to the omitted one would leave a stale layout.
// Colour counts because it is baked into the quads.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.size == b.size && a.color == b.color && a.anchor == b.anchor && a.maxWidth == b.maxWidth &&
         a.lineSpacing == b.lineSpacing;
}

// The font atlas stores 128 + distance x 128 / 5 (pixels at 40 pixels per em): an outline of w em
// moves the edge threshold down by w x 40 x 128 / 5.
uint32_t EdgeParam(float outlineEm) {
  // The default width 0.08 gives 128 - 81.92, rounded to 46; the widest, 0.12, gives 5. Wider
  // outlines are held to 0.12.
  float v = 128.0f - std::clamp(outlineEm, 0.0f, 0.12f) * 1024.0f;
  return static_cast<uint32_t>(std::lround(std::clamp(v, 1.0f, 255.0f)));
}
}  // namespace

void EmitText(DrawContext& dc, const Font& font, const TextLayout& layout, const float m[6], int sortingOrder, float z,
              const TextEffects& fx) {
  if (layout.quads.empty()) return;
  dc.BeginItem(sortingOrder, z, dc.FontTexture(font), TextureMode::DistanceField);
  // Writes all quads once. A solid colour replaces each glyph's own red, green and blue but is
  // multiplied by its alpha, so an outline or shadow fades along with the text.
  auto pass = [&](Vec2 offset, const Color* solid, uint32_t param) {
    for (const GlyphQuad& q : layout.quads) {
      Color c = solid ? Color{solid->r, solid->g, solid->b, solid->a * q.color.a} : q.color;
      if (c.a <= 0) continue;
      uint32_t pc = PackColor(c);
      auto at = [&](float x, float y, float u, float v) {
        // The offset is added before the matrix, so the shadow turns and scales with the object.
        x += offset.x;
        y += offset.y;
        RenderVertex r{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5], u, v, pc};
        r.param = param;
        return r;
      };
      // Corners run counter-clockwise from min in layout space. The v coordinates look swapped
      // because v0 belongs to the top edge, max.y.
      dc.AddQuad(at(q.min.x, q.min.y, q.u0, q.v1), at(q.max.x, q.min.y, q.u1, q.v1),
                 at(q.max.x, q.max.y, q.u1, q.v0), at(q.min.x, q.max.y, q.u0, q.v0));
    }
  };
  const bool outline = fx.outlineColor.a > 0 && fx.outlineWidth > 0;
  // The shadow shares this threshold, so an outlined label casts a shadow as thick as its outlined
  // shape.
  const uint32_t outlineParam = outline ? EdgeParam(fx.outlineWidth) : RenderVertex::kDefaultParam;
  if (fx.shadowColor.a > 0) pass(fx.shadowOffset, &fx.shadowColor, outlineParam);
  if (outline) pass({0, 0}, &fx.outlineColor, outlineParam);
  pass({0, 0}, nullptr, RenderVertex::kDefaultParam);
}

// The font is compared by address; laidFont_ starts null, so the first call lays out. The returned
// reference shows new contents after the next relayout.
const TextLayout& TextRenderer::Layout(const Font& font) {
  TextStyle style{fontSize, color, anchor, maxWidth, lineSpacing};
  if (&font != laidFont_ || text != laidText_ || !SameStyle(style, laidStyle_)) {
    layout_ = LayoutText(font, text, style);
    laidFont_ = &font;
    laidText_ = text;
    laidStyle_ = style;
  }
  return layout_;
}

// Zero when there is no default font. Empty text still reports a block one line high, although
// Draw shows nothing for it.
Vec2 TextRenderer::BlockMin() {
  auto font = Font::Default();
  return font ? Layout(*font).min : Vec2{};
}

Vec2 TextRenderer::BlockMax() {
  auto font = Font::Default();
  return font ? Layout(*font).max : Vec2{};
}

void TextRenderer::Draw(DrawContext& dc) {
  const Font* font = dc.DefaultFont();
  // These cases leave before Layout, so the cache keeps whatever it last held.
  if (!font || text.empty() || fontSize <= 0) return;
  const TextLayout& layout = Layout(*font);
  float m[6], z;
  WorldAffine(m, z);
  EmitText(dc, *font, layout, m, sortingOrder, z,
           TextEffects{outlineColor, outlineWidth, shadowColor, shadowOffset});
}

// The cached layout is not listed. Layout compares its inputs on each call, so values written
// through this table are picked up without a notification.
void TextRenderer::Fields(FieldTable<TextRenderer>& t) {
  t.Field("text", &TextRenderer::text)
      .Field("fontSize", &TextRenderer::fontSize)
      .Field("color", &TextRenderer::color)
      .Field("anchor", &TextRenderer::anchor)
      .Field("maxWidth", &TextRenderer::maxWidth)
      .Field("lineSpacing", &TextRenderer::lineSpacing)
      .Field("outlineColor", &TextRenderer::outlineColor)
      .Field("outlineWidth", &TextRenderer::outlineWidth)
      .Field("shadowColor", &TextRenderer::shadowColor)
      .Field("shadowOffset", &TextRenderer::shadowOffset)
      .Field("sortingOrder", &TextRenderer::sortingOrder);
}

SLUICE_REGISTER_COMPONENT(TextRenderer);

}  // namespace sluice

/*
 * Collects a frame's geometry into shared vertex and index arrays, cut into items that record
 * where their part starts. Reset must come first, since it supplies the atlas and the target for
 * added geometry. BeginItem copies the current object's layer and sequence and the innermost clip,
 * so these have to be set before it.
 */
#include "engine/render/draw_context.h"

#include <algorithm>

#include "engine/log.h"

namespace sluice {

uint32_t PackColor(Color c) {
  // Adding 0.5 before the truncating cast rounds to nearest: a channel of 0.5 gives 127.5 + 0.5 =
  // 128.
  auto ch = [](float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); };
  return ch(c.r) | (ch(c.g) << 8) | (ch(c.b) << 16) | (ch(c.a) << 24);
}

void DrawContext::Reset(SpriteAtlas* atlas, std::shared_ptr<Font> font,
                        std::function<uint32_t(const Font&)> fontTexture) {
  atlas_ = atlas;
  font_ = std::move(font);
  fontTexture_ = std::move(fontTexture);
  items_.clear();
  vertices_.clear();
  indices_.clear();
  clips_.clear();
  clipStack_.clear();
  scratch_ = DrawItem{};
  // Geometry added before the first BeginItem is counted here; its vertices stay in the arrays,
  // but no item covers them.
  current_ = &scratch_;
}

const Sprite* DrawContext::FindSprite(std::string_view name) {
  if (const Sprite* s = atlas_->Find(name)) return s;
  if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
    // Reset leaves this list alone, so a name is reported once per context, not once per frame.
    missing_.emplace_back(name);
    Log::Warning("sprite not found: " + std::string(name));
  }
  return nullptr;
}

uint32_t DrawContext::FontTexture(const Font& font) { return fontTexture_ ? fontTexture_(font) : 0; }

void DrawContext::BeginItem(int sortingOrder, float z, uint32_t texture, TextureMode mode) {
  DrawItem item;
  item.sortingOrder = sortingOrder;
  item.z = z;
  item.texture = texture;
  item.mode = mode;
  item.layer = layer_;
  item.clip = clipStack_.empty() ? -1 : clipStack_.back();
  item.sequence = sequence_;
  item.firstVertex = static_cast<uint32_t>(vertices_.size());
  item.firstIndex = static_cast<uint32_t>(indices_.size());
  items_.push_back(item);
  // Taken again for each item, because push_back may move the array and leave the old pointer
  // dangling.
  current_ = &items_.back();
}

void DrawContext::AddQuad(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c,
                          const RenderVertex& d) {
  uint32_t i = AddVertex(a);
  AddVertex(b);
  AddVertex(c);
  AddVertex(d);
  AddTriangle(i, i + 1, i + 2);
  AddTriangle(i, i + 2, i + 3);
}

void DrawContext::AddSpriteQuad(const Sprite& s, const float m[6], Vec2 lo, Vec2 hi, uint32_t color, float su0,
                                float sv0, float su1, float sv1) {
  auto at = [&](float x, float y, float su, float sv) {
    // sv runs bottom (0) to top (1) of the sprite; the atlas stores rows top down.
    return RenderVertex{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5], s.u0 + (s.u1 - s.u0) * su,
                        s.v1 + (s.v0 - s.v1) * sv, color};
  };
  AddQuad(at(lo.x, lo.y, su0, sv0), at(hi.x, lo.y, su1, sv0), at(hi.x, hi.y, su1, sv1), at(lo.x, hi.y, su0, sv1));
}

void DrawContext::PushClip(ClipRect rect) {
  if (!clipStack_.empty()) {
    const ClipRect& outer = clips_[static_cast<size_t>(clipStack_.back())];
    // Nested rectangles shrink to their overlap: x from 0 to 10 inside x from 5 to 20 leaves 5 to
    // 10.
    rect.min = {std::max(rect.min.x, outer.min.x), std::max(rect.min.y, outer.min.y)};
    rect.max = {std::min(rect.max.x, outer.max.x), std::min(rect.max.y, outer.max.y)};
  }
  clips_.push_back(rect);
  // The stack holds indices into clips_, which keeps popped rectangles because items already begun
  // still refer to them.
  clipStack_.push_back(static_cast<int>(clips_.size()) - 1);
}

void DrawContext::PopClip() {
  if (!clipStack_.empty()) clipStack_.pop_back();
}

}  // namespace sluice

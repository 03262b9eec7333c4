/*
 * Turns a TrueType file into an in-memory distance-field atlas with per-glyph metrics, then
 * answers glyph and kerning lookups from it. Load works in a fixed order: collect the glyphs the
 * font has, render their fields on several threads, pack them into a square atlas, then copy the
 * pixels and fill in texture coordinates. The raw font bytes stay with the Font because Kerning
 * still reads them through stb_truetype after baking. Default puts a process-wide cache in front
 * of Load.
 */
#include "engine/render/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/log.h"

namespace sluice {

// Defined here so that the header does not need stb_truetype.
struct Font::Info {
  stbtt_fontinfo info;
};

namespace {
constexpr float kBakeEm = 40;     // pixels per em in the atlas
constexpr int kPadding = 5;       // distance-field reach outside the outline, pixels
constexpr unsigned char kOnEdge = 128;

std::vector<uint32_t> BakedCodepoints() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 0x100; ++c) cps.push_back(c);  // Latin-1
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                     0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x221Eu, 0x2605u, 0x2713u})
    cps.push_back(c);
  return cps;
}
}  // namespace

std::shared_ptr<Font> Font::Default() {
  static std::mutex mutex;
  static std::shared_ptr<Font> font;
  static bool tried = false;
  // Held during loading too, so a second caller waits for the first one's result. A failure is
  // remembered as well: later calls return null without searching the disk again.
  std::lock_guard<std::mutex> lock(mutex);
  if (tried) return font;
  tried = true;
  const char* candidates[] = {
      "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
      "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
  };
  std::string errors;
  for (const char* path : candidates) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    std::string error;
    font = Load(path, &error);
    if (font) return font;
    errors += std::string(path) + ": " + error + "; ";
  }
  Log::Error("no label font found (install fonts-quicksand, fonts-comfortaa or fonts-dejavu-core) " + errors);
  return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
    if (error) *error = why;
    return nullptr;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read the file");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();

  auto font = std::shared_ptr<Font>(new Font());
  font->path_ = path;
  // stb_truetype keeps a pointer into these bytes instead of copying them, so ttf_ must not be
  // changed or resized while info_ is in use.
  font->ttf_.assign(bytes.begin(), bytes.end());
  font->info_ = std::make_shared<Info>();
  stbtt_fontinfo& info = font->info_->info;
  const unsigned char* data = font->ttf_.data();
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&info, data, offset)) return fail("not a TrueType font");

  const float em = stbtt_ScaleForMappingEmToPixels(&info, 1);
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font->ascent_ = ascent * em;
  // The font stores descent as a negative number below the baseline; the sign is flipped to make
  // it positive.
  font->descent_ = -descent * em;
  font->lineHeight_ = (ascent - descent + gap) * em;
  font->emPixels_ = kBakeEm;

  const float scale = em * kBakeEm;
  struct Bitmap {
    Glyph glyph;
    int w = 0, h = 0;
    unsigned char* pixels = nullptr;
  };
  std::vector<Bitmap> bitmaps;
  for (uint32_t cp : BakedCodepoints()) {
    // Glyph index 0 means the font lacks the character. Leaving it out makes Find fall back to
    // '?'. Space is kept regardless, since its advance is needed even without an outline.
    if (cp != 32 && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
    Bitmap b;
    b.glyph.codepoint = cp;
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    b.glyph.advance = adv * em;
    bitmaps.push_back(b);
  }
  // Distance fields are slow to compute (every pixel against every edge); glyphs are independent.
  auto bake = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      Bitmap& b = bitmaps[i];
      int xoff = 0, yoff = 0;
      // The value falls by 128 / 5 = 25.6 per pixel away from the outline, so it goes from 128 on
      // the edge to 0 at the 5 pixels of padding.
      b.pixels = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(b.glyph.codepoint), kPadding, kOnEdge,
                                       static_cast<float>(kOnEdge) / kPadding, &b.w, &b.h, &xoff, &yoff);
      if (b.pixels && b.w > 0 && b.h > 0) {
        b.glyph.visible = true;
        b.glyph.x0 = xoff / kBakeEm;
        b.glyph.x1 = (xoff + b.w) / kBakeEm;
        // stb offsets grow downwards from the baseline while glyph quads are y up, hence the
        // negation: a yoff of -30 gives a top of 30 / 40 = 0.75 em.
        b.glyph.y1 = -yoff / kBakeEm;
        b.glyph.y0 = -(yoff + b.h) / kBakeEm;
      }
    }
  };
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> threads;
  // Rounded up so that the chunks cover everything: 207 glyphs on 8 workers give chunks of 26, the
  // last one holding 25.
  const size_t chunk = (bitmaps.size() + workers - 1) / workers;
  for (size_t w = 0; w < workers; ++w) {
    size_t from = w * chunk, to = std::min(bitmaps.size(), from + chunk);
    if (from < to) threads.emplace_back(bake, from, to);
  }
  for (auto& t : threads) t.join();

  int edge = 512;
  std::vector<stbrp_rect> rects;
  // Tries 512, 1024, 2048 and 4096 in turn until all rectangles fit, packing from scratch each
  // time.
  for (;;) {
    rects.clear();
    for (size_t i = 0; i < bitmaps.size(); ++i)
      if (bitmaps[i].glyph.visible) {
        stbrp_rect r{};
        r.id = static_cast<int>(i);
        // One empty pixel on every side keeps linear filtering from picking up a neighbouring
        // glyph. The copy and the texture coordinates below therefore start at r.x + 1 and r.y +
        // 1.
        r.w = bitmaps[i].w + 2;
        r.h = bitmaps[i].h + 2;
        rects.push_back(r);
      }
    std::vector<stbrp_node> nodes(static_cast<size_t>(edge));
    stbrp_context ctx;
    stbrp_init_target(&ctx, edge, edge, nodes.data(), edge);
    if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) || edge >= 4096) break;
    edge *= 2;
  }
  font->width_ = font->height_ = edge;
  font->pixels_.assign(static_cast<size_t>(edge) * edge, 0);
  for (auto& r : rects) {
    if (!r.was_packed) continue;
    Bitmap& b = bitmaps[static_cast<size_t>(r.id)];
    for (int y = 0; y < b.h; ++y)
      std::memcpy(font->pixels_.data() + static_cast<size_t>(r.y + 1 + y) * edge + r.x + 1,
                  b.pixels + static_cast<size_t>(y) * b.w, static_cast<size_t>(b.w));
    b.glyph.u0 = static_cast<float>(r.x + 1) / edge;
    b.glyph.v0 = static_cast<float>(r.y + 1) / edge;
    b.glyph.u1 = static_cast<float>(r.x + 1 + b.w) / edge;
    b.glyph.v1 = static_cast<float>(r.y + 1 + b.h) / edge;
  }
  for (auto& b : bitmaps) {
    if (b.pixels) stbtt_FreeSDF(b.pixels, nullptr);
    font->glyphs_.emplace(b.glyph.codepoint, b.glyph);
  }
  // Find uses at('?') as its last resort, which would throw if this glyph were absent.
  if (!font->Has('?')) return fail("the font has no '?' glyph");
  return font;
}

const Glyph& Font::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  return glyphs_.at('?');
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  const float em = stbtt_ScaleForMappingEmToPixels(&info_->info, 1);
  return stbtt_GetCodepointKernAdvance(&info_->info, static_cast<int>(left), static_cast<int>(right)) * em;
}

}  // namespace sluice

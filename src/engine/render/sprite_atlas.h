#pragma once
// SpriteAtlas: every SVG file of a folder (assets/sprites), rasterized at the screen's scale and
// packed into RGBA pages. Sprites are found by file name without extension.
//
// Art conventions (docs/art.md): an SVG's width and height attributes are its size in art pixels,
// kSvgPixelsPerUnit art pixels make one world unit, and the origin (0, 0) of its viewBox is the
// sprite's pivot. The rasterizing scale is the screen height over the 1920-pixel reference
// (ScaleForScreenHeight), times a density factor for art drawn for a coarser reference.
//
// Small sprites are rasterized when the atlas is built and share pages, so that they batch. A large
// sprite (a backdrop) gets a page of its own and is rasterized the first time it is looked up: a game
// shows one backdrop of several at a time.
//
// The atlas is plain memory: it needs no GL context. The renderer uploads the pages and writes each
// page's texture handle back (SetPageTexture); `onNewPage` lets it upload a page made by a lookup.
// Once uploaded, the renderer drops the pixels (ReleasePixels): the GL texture is the only copy.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace sluice {

// Art pixels per world unit at the reference screen (a 1.25-unit pipe is 128 art pixels wide).
constexpr float kSvgPixelsPerUnit = 102.4f;
// Screen height that rasterizes art at one texture pixel per art pixel.
constexpr int kReferenceScreenHeight = 1920;
// A shared page's height is its content's, rounded up to a multiple of this: every mipmap level down
// to a few texels then halves exactly, so a sprite's levels are the same as on a power-of-two page.
constexpr int kSharedPageRowStep = 256;

struct Sprite {
  std::string name;
  int page = -1;                // index into SpriteAtlas::Pages(); -1 while not rasterized yet
  float u0 = 0, v0 = 0;         // texture rect; v0 is the top row
  float u1 = 0, v1 = 0;
  int pixelWidth = 0, pixelHeight = 0;  // rasterized size, texture pixels
  Vec2 size;                    // natural size in world units
  Vec2 pivot{0.5f, 0.5f};       // pivot as a fraction of the size, from the bottom-left corner
  uint32_t texture = 0;         // backend texture of its page (0 until uploaded)
};

class SpriteAtlas {
 public:
  // Art drawn for a coarser reference than the rest (names starting with `prefix` and ending with
  // `suffix`) is rasterized `factor` times denser.
  struct DensityRule {
    std::string prefix, suffix;
    float factor = 1;
  };

  struct Options {
    std::string directory;      // folder of *.svg files; empty: only the built-in sprites
    float scale = 1;            // texture pixels per art pixel
    int pageSize = 2048;        // largest edge of a shared page
    int maxTextureSize = 4096;  // largest edge of a sprite's own page
    int padding = 4;            // texture pixels around each sprite, filled by extending its edges
    std::vector<DensityRule> density;
    // Keep each sprite's own pixels after Build packs them, so that AddImage and Pack can run again
    // over them. Without it they are freed as they are packed (the pages hold them).
    bool keepSources = true;
  };
  struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // premultiplied alpha, rows top to bottom
    uint32_t texture = 0;
  };

  // Built-in sprites, always present: "_white" (a solid white square, for untextured geometry),
  // "_circle" (an anti-aliased white disc) and "_soft" (a white disc fading to its rim).
  SpriteAtlas();

  // Reads every SVG of the folder and rasterizes the small ones (plus the built-ins), replacing any
  // previous content. A file that cannot be read or rasterized is left out with an error in the log;
  // the result is the number of SVG sprites found.
  int Build(const Options& options);
  // Adds straight-alpha RGBA pixels (rows top to bottom) as a sprite, replacing one of the same name
  // (tests, generated art); call Pack() afterwards. `size` in world units; pivot as in Sprite.
  void AddImage(std::string name, int width, int height, std::vector<uint8_t> rgba, Vec2 size,
                Vec2 pivot = {0.5f, 0.5f});
  // Packs every image added so far (the built-ins, the SVGs of the last Build, AddImage) into pages:
  // small sprites share pages; a sprite over half a page edge or a sixteenth of its area gets a page
  // of its own, of its own size. A shared page is packed into a power-of-two square or rectangle and
  // then cut below its lowest sprite (to a multiple of kSharedPageRowStep rows).
  void Pack();

  // The sprite of this name (rasterizing it now if it was deferred), or nullptr when there is none or
  // it cannot be rasterized. Pointers stay valid until the next Build or Pack.
  const Sprite* Find(std::string_view name);
  const Sprite& White() const { return sprites_[whiteIndex_]; }
  std::vector<Page>& Pages() { return pages_; }
  const std::vector<Page>& Pages() const { return pages_; }
  const std::vector<Sprite>& Sprites() const { return sprites_; }
  float Scale() const { return options_.scale; }
  // Changes whenever Build or Pack replaces the content; renderables use it to drop cached lookups.
  uint64_t Generation() const { return generation_; }
  // Frees the CPU copies of the pixels once the pages are uploaded: every page's and every source
  // image's (a deferred sprite is rasterized from its file as before). The pages keep their size and
  // texture. A Pack after this packs the released sprites blank: Build again to get their pixels.
  void ReleasePixels();
  // Sets the texture handle of a page and of its sprites.
  void SetPageTexture(int page, uint32_t texture);
  // Called with the index of a page made by a lookup (a deferred sprite), before Find returns.
  std::function<void(int page)> onNewPage;

  static float ScaleForScreenHeight(int screenHeight);

  // Size of an SVG document from its text: width/height attributes (else the viewBox), and the pivot
  // from the viewBox origin. False when no <svg> element with a usable size is found.
  static bool ReadSvgFrame(std::string_view svg, Vec2& artSize, Vec2& pivot);

 private:
  struct Image {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // premultiplied; empty for a deferred SVG
    Vec2 size, pivot;
    std::filesystem::path file;  // deferred: rasterized at (width, height) on first lookup
    bool deferred = false;
  };
  void AddBuiltIns();
  bool IsLarge(int width, int height) const;
  void Load(Sprite& sprite, Image& image);

  Options options_;
  std::vector<Image> images_;  // sources, kept so that Pack can run again
  std::vector<Sprite> sprites_;
  std::vector<size_t> imageOf_;  // sprite index -> image index
  std::unordered_map<std::string, size_t> byName_;
  std::vector<Page> pages_;
  size_t whiteIndex_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace sluice

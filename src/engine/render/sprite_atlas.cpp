/*
 * Turns a folder of SVG files and a few built-in shapes into texture pages with premultiplied
 * alpha, plus a name lookup that gives each sprite its page and texture coordinates. Build reads
 * and rasterizes the files on worker threads into images_, then Pack lays the small ones out on
 * shared pages and gives each large one a page of its own. Files that count as large are only
 * measured by Build; the first Find for such a sprite rasterizes it and appends its page. images_
 * is the source list and sprites_, imageOf_, byName_ and pages_ are derived from it, so changes to
 * images_ show up only after Pack. Textures are made by the caller, who hands them back through
 * SetPageTexture.
 */
#include "engine/render/sprite_atlas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/log.h"

namespace sluice {

namespace {

// Shared by all atlases, so no two Pack runs in the process get the same number, even on different
// atlases.
std::atomic<uint64_t> g_generation{1};

// Value of attribute `name` inside the tag text, or empty.
std::string_view Attribute(std::string_view tag, std::string_view name) {
  size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // A match counts only at the start of a word: looking for "width" must skip the tail of
    // stroke-width="2", where the character before the match is '-'.
    bool boundary = pos == 0 || tag[pos - 1] == ' ' || tag[pos - 1] == '\n' || tag[pos - 1] == '\t' ||
                    tag[pos - 1] == '\r';
    size_t eq = pos + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (boundary && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        size_t end = tag.find(tag[q], q + 1);
        if (end != std::string_view::npos) return tag.substr(q + 1, end - q - 1);
      }
    }
    pos += name.size();
  }
  return {};
}

// A length in pixels ("128", "128px"); percentages and other units give 0.
float Length(std::string_view v) {
  // strtof needs a terminated string, which a view into the tag is not. The 0 returned for "100%"
  // makes ReadSvgFrame fall back to the viewBox size.
  std::string s(v);
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  if (end == s.c_str()) return 0;
  std::string_view rest(end);
  if (!rest.empty() && rest != "px") return 0;
  return f;
}

std::vector<uint8_t> Premultiplied(std::vector<uint8_t> rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    unsigned a = rgba[i + 3];
    // Adding 127 before the division rounds to nearest instead of down: 255 at alpha 128 gives
    // (32640 + 127) / 255 = 128.
    for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
  }
  return rgba;
}

// Writes tightly packed, premultiplied RGBA rows to `out`. `w` and `h` receive the size of the
// surface the loader returned, and callers must use those rather than the size they asked for. It
// runs on several threads at once during Build, so it works only on its arguments and locals; SDL
// keeps its error text per thread.
bool Rasterize(const std::filesystem::path& path, int width, int height, std::vector<uint8_t>& out, int& w,
               int& h, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string data = ss.str();
  // The stream reads straight from `data` without copying it, so the string has to outlive the
  // stream.
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
  SDL_RWclose(rw);
  if (!surface) {
    error = IMG_GetError();
    return false;
  }
  SDL_Surface* rgba = surface;
  if (surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
    rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
      error = SDL_GetError();
      return false;
    }
  }
  w = rgba->w;
  h = rgba->h;
  out.resize(static_cast<size_t>(w) * h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than w * 4.
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * w * 4, static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  out = Premultiplied(std::move(out));
  return true;
}

// Copies an image into a page at (x, y) + pad, repeating its edge pixels into the padding so that
// filtering never reads a neighbour.
void Blit(const std::vector<uint8_t>& src, int w, int h, std::vector<uint8_t>& page, int pageWidth, int x, int y,
          int pad) {
  if (src.size() < static_cast<size_t>(w) * h * 4) return;  // pixels released (ReleasePixels)
  for (int row = -pad; row < h + pad; ++row) {
    // Clamping repeats the edge: with pad 2, rows -2, -1 and 0 all read source row 0. The target
    // area is (w + 2 * pad) by (h + 2 * pad) pixels and must lie wholly inside the page.
    int sy = std::clamp(row, 0, h - 1);
    uint8_t* dst = page.data() + (static_cast<size_t>(y + pad + row) * pageWidth + x) * 4;
    const uint8_t* line = src.data() + static_cast<size_t>(sy) * w * 4;
    for (int col = -pad; col < w + pad; ++col) {
      int sx = std::clamp(col, 0, w - 1);
      std::memcpy(dst + (col + pad) * 4, line + sx * 4, 4);
    }
  }
}

// Height of a shared page packed `packedHeight` rows tall: the bottom of its lowest packed rect,
// rounded up to a multiple of kSharedPageRowStep, and never more than the packed height.
int SharedPageHeight(const std::vector<stbrp_rect>& rects, int packedHeight) {
  int bottom = 1;
  for (const stbrp_rect& r : rects)
    if (r.was_packed) bottom = std::max(bottom, r.y + r.h);
  // Rounds up by integer division; the min matters when the packed height is not itself a multiple
  // of the step.
  const int rounded = (bottom + kSharedPageRowStep - 1) / kSharedPageRowStep * kSharedPageRowStep;
  return std::min(packedHeight, rounded);
}

// An unreadable file gives an empty string, in which ReadSvgFrame finds no tag, so Build reports
// it as a failed sprite.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An n x n white disc whose shape lies only in the alpha channel; colour is not premultiplied yet,
// AddImage does that.
std::vector<uint8_t> Disc(int n, bool soft) {
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
  float r = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = x + 0.5f - r, dy = y + 0.5f - r;
      float d = std::sqrt(dx * dx + dy * dy) / r;  // 0 centre, 1 rim
      // The hard disc's alpha is the distance to the rim in pixels, clamped to 1, which leaves a
      // one-pixel smooth edge. The soft one fades from the centre: halfway out, 0.5 to the power
      // 1.6 is about 0.33, stored as 84.
      float a = soft ? std::pow(Clamp01(1 - d), 1.6f) : Clamp01((1 - d) * r);
      px[(static_cast<size_t>(y) * n + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  return px;
}

}  // namespace

// Packs the built-in shapes at once, so they can be looked up before any Build.
SpriteAtlas::SpriteAtlas() {
  AddBuiltIns();
  Pack();
}

float SpriteAtlas::ScaleForScreenHeight(int screenHeight) {
  // The lower bound keeps a tiny or zero height from giving a scale of 0.
  return std::max(0.125f, static_cast<float>(screenHeight) / kReferenceScreenHeight);
}

bool SpriteAtlas::ReadSvgFrame(std::string_view svg, Vec2& artSize, Vec2& pivot) {
  size_t start = svg.find("<svg");
  if (start == std::string_view::npos) return false;
  size_t end = svg.find('>', start);
  if (end == std::string_view::npos) return false;
  std::string_view tag = svg.substr(start, end - start);

  float vb[4] = {0, 0, 0, 0};
  bool hasViewBox = false;
  if (std::string_view v = Attribute(tag, "viewBox"); !v.empty()) {
    std::string s(v);
    // A viewBox may separate its numbers with commas or spaces; the stream below splits on spaces
    // only.
    for (char& c : s)
      if (c == ',') c = ' ';
    std::istringstream is(s);
    hasViewBox = static_cast<bool>(is >> vb[0] >> vb[1] >> vb[2] >> vb[3]) && vb[2] > 0 && vb[3] > 0;
  }
  float w = Length(Attribute(tag, "width")), h = Length(Attribute(tag, "height"));
  if (w <= 0 || h <= 0) {
    if (!hasViewBox) return false;
    w = vb[2];
    h = vb[3];
  }
  artSize = {w, h};
  // The pivot is where the drawing's origin falls in the image, as a fraction from the
  // bottom-left. For viewBox "-64 -128 128 128" that is x = 64 / 128 = 0.5 and y = 1 - 128 / 128 =
  // 0, the middle of the bottom edge. A viewBox starting at 0 0 gives the top-left corner, the
  // same as having none.
  pivot = hasViewBox ? Vec2{-vb[0] / vb[2], 1 + vb[1] / vb[3]} : Vec2{0, 1};
  return true;
}

void SpriteAtlas::AddBuiltIns() {
  AddImage("_white", 8, 8, std::vector<uint8_t>(8 * 8 * 4, 255), {1, 1});
  AddImage("_circle", 64, 64, Disc(64, false), {1, 1});
  AddImage("_soft", 64, 64, Disc(64, true), {1, 1});
}

// Decides which sprites stay off the shared pages: those with a padded side over half the page
// edge, or a padded area over a sixteenth of the page. With a 2048 edge the area limit is 262144
// pixels, so a padded 512 x 512 still counts as small. Pack relies on the first limit, as any
// small sprite then fits an empty full-size page.
bool SpriteAtlas::IsLarge(int width, int height) const {
  const int pad = std::max(0, options_.padding);
  const int edge = std::max(64, options_.pageSize);
  const long long w = width + 2 * pad, h = height + 2 * pad;
  return w > edge / 2 || h > edge / 2 || w * h > static_cast<long long>(edge) * edge / 16;
}

// Replaces the whole contents, images given to AddImage included, and returns how many files
// became sprites. Built-ins are not counted, and deferred files are counted before they have been
// rasterized.
int SpriteAtlas::Build(const Options& options) {
  options_ = options;
  images_.clear();
  AddBuiltIns();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (options.directory.empty()) {
    Pack();
    return 0;
  }
  if (!fs::is_directory(options.directory, ec)) {
    Log::Error("sprite folder not found: " + options.directory);
    Pack();
    return 0;
  }
  struct Job {
    Image image;
    std::string error;
    bool ok = false;
  };
  std::vector<Job> jobs;
  for (auto& e : fs::directory_iterator(options.directory, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
    Job j;
    j.image.file = e.path();
    j.image.name = e.path().stem().string();
    jobs.push_back(std::move(j));
  }
  // Directory order is unspecified; sorting by name makes image order and logging the same on
  // every run.
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.image.name < b.image.name; });
  // Runs on the worker threads, so it writes only to its own job and otherwise just reads. Errors
  // are kept in the job and logged after the join.
  auto prepare = [&](Job& j) {
    Image& im = j.image;
    Vec2 art;
    if (!ReadSvgFrame(ReadFile(im.file), art, im.pivot)) {
      j.error = "no usable <svg> width/height or viewBox";
      return;
    }
    float scale = options.scale;
    // Matching rules multiply. With a rule of factor 2, 540 x 960 art at scale 1 is rasterized at
    // 1080 x 1920, while its size in units, taken from the art, stays the same.
    for (const DensityRule& r : options.density)
      if (im.name.starts_with(r.prefix) && im.name.ends_with(r.suffix)) scale *= r.factor;
    im.size = art / kSvgPixelsPerUnit;
    im.width = std::max(1, static_cast<int>(std::lround(art.x * scale)));
    im.height = std::max(1, static_cast<int>(std::lround(art.y * scale)));
    if (IsLarge(im.width, im.height)) {
      im.deferred = true;
      j.ok = true;
      return;
    }
    int w = 0, h = 0;
    j.ok = Rasterize(im.file, im.width, im.height, im.rgba, w, h, j.error);
    im.width = w;
    im.height = h;
  };
  // Rasterizing is most of the start-up cost and every file is independent.
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // fetch_add hands each index to exactly one worker. `jobs` must not grow or shrink until the
    // threads are joined.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) prepare(jobs[i]);
  };
  std::vector<std::thread> threads;
  // hardware_concurrency may return 0 when the count is unknown; the clamp still gives one worker.
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  int found = 0;
  for (Job& j : jobs) {
    if (!j.ok) {
      Log::Error("sprite " + j.image.name + ": " + j.error);
      continue;
    }
    images_.push_back(std::move(j.image));
    ++found;
  }
  Pack();
  return found;
}

// Takes straight-alpha RGBA. An image of the same name is replaced in its old position; either way
// the sprite changes only at the next Pack.
void SpriteAtlas::AddImage(std::string name, int width, int height, std::vector<uint8_t> rgba, Vec2 size,
                           Vec2 pivot) {
  Image image;
  image.name = std::move(name);
  image.width = width;
  image.height = height;
  image.rgba = Premultiplied(std::move(rgba));
  image.size = size;
  image.pivot = pivot;
  for (auto& existing : images_)
    if (existing.name == image.name) {
      existing = std::move(image);
      return;
    }
  images_.push_back(std::move(image));
}

// Rebuilds all sprites and pages from images_, so pointers from Find and page indices obtained
// earlier are no longer valid, and the new pages need SetPageTexture again.
void SpriteAtlas::Pack() {
  const int pad = std::max(0, options_.padding);
  const int maxEdge = std::max(64, options_.pageSize);
  const int maxOwnEdge = std::max(maxEdge, options_.maxTextureSize);
  sprites_.clear();
  imageOf_.clear();
  byName_.clear();
  pages_.clear();

  std::vector<Sprite> placed(images_.size());
  std::vector<bool> ok(images_.size(), false);
  auto describe = [&](size_t id) {
    auto& p = images_[id];
    Sprite s;
    s.name = p.name;
    s.pixelWidth = p.width;
    s.pixelHeight = p.height;
    s.size = p.size;
    s.pivot = p.pivot;
    placed[id] = std::move(s);
    ok[id] = true;
  };
  auto place = [&](size_t id, int pageIndex, int x, int y, int pageW, int pageH) {
    auto& p = images_[id];
    Sprite& s = placed[id];
    s.page = pageIndex;
    // Coordinates leave the padding out: with pad 2, an 8-pixel sprite at x = 0 on a page 64 wide
    // spans 2/64 to 10/64.
    s.u0 = static_cast<float>(x + pad) / pageW;
    s.v0 = static_cast<float>(y + pad) / pageH;
    s.u1 = static_cast<float>(x + pad + p.width) / pageW;
    s.v1 = static_cast<float>(y + pad + p.height) / pageH;
  };

  std::vector<size_t> small, large;
  long long area = 0;
  for (size_t i = 0; i < images_.size(); ++i) {
    auto& p = images_[i];
    const int w = p.width + 2 * pad, h = p.height + 2 * pad;
    if (w > maxOwnEdge || h > maxOwnEdge) {
      Log::Error("sprite " + p.name + " is larger than a texture may be; left out");
      continue;
    }
    describe(i);
    if (p.deferred || IsLarge(p.width, p.height)) {
      large.push_back(i);
    } else {
      small.push_back(i);
      area += static_cast<long long>(w) * h;
    }
  }

  // Shared pages: the first as small as the content allows (growing one side at a time), later
  // ones full size.
  int pw = 64, ph = 64;
  // Sides double in turn: 64 x 64, 128 x 64, 128 x 128. The loop below starts with a quarter more
  // than the total area to allow for packing waste, so an area of 10000 asks for 12500 and stops
  // at 128 x 128.
  auto grow = [&] {
    if (pw <= ph && pw < maxEdge) pw *= 2;
    else ph *= 2;
  };
  while ((pw < maxEdge || ph < maxEdge) && static_cast<long long>(pw) * ph < area * 5 / 4) grow();
  std::vector<size_t> left = small;
  while (!left.empty()) {
    std::vector<stbrp_rect> rects(left.size());
    for (size_t k = 0; k < left.size(); ++k) {
      rects[k].id = static_cast<int>(left[k]);
      rects[k].w = images_[left[k]].width + 2 * pad;
      rects[k].h = images_[left[k]].height + 2 * pad;
    }
    // With at least as many nodes as the page is wide, stb_rect_pack need not round widths up.
    std::vector<stbrp_node> nodes(static_cast<size_t>(pw));
    stbrp_context ctx;
    stbrp_init_target(&ctx, pw, ph, nodes.data(), static_cast<int>(nodes.size()));
    bool all = stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) != 0;
    if (!all && (pw < maxEdge || ph < maxEdge) && pages_.empty()) {
      grow();  // grow the first page before starting a second one
      continue;
    }
    // The page ends below its lowest sprite: the rows the packer left empty are not stored.
    const int used = SharedPageHeight(rects, ph);
    Page page;
    page.width = pw;
    page.height = used;
    page.rgba.assign(static_cast<size_t>(pw) * used * 4, 0);
    const int pageIndex = static_cast<int>(pages_.size());
    // Sprites that did not fit go on to another page.
    std::vector<size_t> next;
    for (auto& r : rects) {
      size_t id = static_cast<size_t>(r.id);
      if (!r.was_packed) {
        next.push_back(id);
        continue;
      }
      auto& p = images_[id];
      Blit(p.rgba, p.width, p.height, page.rgba, pw, r.x, r.y, pad);
      // Swapping with an empty vector frees the memory, which clear() would not. keepSources holds
      // on to the pixels for a later Pack.
      if (!options_.keepSources) std::vector<uint8_t>().swap(p.rgba);
      // Must get the trimmed height `used`, not ph, since v is a fraction of the page as stored.
      place(id, pageIndex, r.x, r.y, pw, used);
    }
    pages_.push_back(std::move(page));
    left.swap(next);
    pw = ph = maxEdge;
  }

  // Large sprites already rasterized get their page now; deferred ones on first lookup.
  for (size_t id : large) {
    auto& p = images_[id];
    if (p.deferred) continue;
    Page page;
    page.width = p.width + 2 * pad;
    page.height = p.height + 2 * pad;
    page.rgba.assign(static_cast<size_t>(page.width) * page.height * 4, 0);
    Blit(p.rgba, p.width, p.height, page.rgba, page.width, 0, 0, pad);
    if (!options_.keepSources) std::vector<uint8_t>().swap(p.rgba);
    place(id, static_cast<int>(pages_.size()), 0, 0, page.width, page.height);
    pages_.push_back(std::move(page));
  }

  // Left-out images make sprite and image indices drift apart: without image 3, image 4 becomes
  // sprite 3. imageOf_ maps back so that Find can reach the source.
  for (size_t i = 0; i < images_.size(); ++i) {
    if (!ok[i]) continue;
    byName_.emplace(placed[i].name, sprites_.size());
    if (placed[i].name == "_white") whiteIndex_ = sprites_.size();
    sprites_.push_back(std::move(placed[i]));
    imageOf_.push_back(i);
  }
  generation_ = g_generation.fetch_add(1);
}

// Appends a page without touching existing ones, so earlier coordinates and page indices stay
// valid and the generation does not change. On failure the sprite keeps its negative page and Find
// goes on returning nullptr.
void SpriteAtlas::Load(Sprite& s, Image& im) {
  const int pad = std::max(0, options_.padding);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  std::string error;
  im.deferred = false;  // one attempt: a failure is reported once
  if (!Rasterize(im.file, im.width, im.height, px, w, h, error)) {
    Log::Error("sprite " + im.name + ": " + error);
    return;
  }
  Page page;
  page.width = w + 2 * pad;
  page.height = h + 2 * pad;
  page.rgba.assign(static_cast<size_t>(page.width) * page.height * 4, 0);
  Blit(px, w, h, page.rgba, page.width, 0, 0, pad);
  s.page = static_cast<int>(pages_.size());
  s.pixelWidth = w;
  s.pixelHeight = h;
  s.u0 = static_cast<float>(pad) / page.width;
  s.v0 = static_cast<float>(pad) / page.height;
  s.u1 = static_cast<float>(pad + w) / page.width;
  s.v1 = static_cast<float>(pad + h) / page.height;
  pages_.push_back(std::move(page));
  // Called last, when the page is stored and the sprite points at it, so the callback can read the
  // pixels and call SetPageTexture for this index.
  if (onNewPage) onNewPage(s.page);
}

// Not const because the first lookup of a deferred sprite rasterizes it on the spot. Returns
// nullptr for an unknown name or a sprite that could not be loaded.
const Sprite* SpriteAtlas::Find(std::string_view name) {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) return nullptr;
  Sprite& s = sprites_[it->second];
  if (s.page < 0) {
    Image& im = images_[imageOf_[it->second]];
    if (im.deferred) Load(s, im);
  }
  return s.page < 0 ? nullptr : &s;
}

// Call once the pages are uploaded. Coordinates and texture ids remain, and deferred sprites can
// still load from their files, but a later Pack would have no pixels to copy for the rest.
void SpriteAtlas::ReleasePixels() {
  for (Page& page : pages_) std::vector<uint8_t>().swap(page.rgba);
  for (Image& image : images_) std::vector<uint8_t>().swap(image.rgba);
}

void SpriteAtlas::SetPageTexture(int page, uint32_t texture) {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return;
  pages_[static_cast<size_t>(page)].texture = texture;
  // The id is copied into each sprite of the page, so a sprite from Find carries its texture
  // without a page lookup. Deferred sprites have a negative page and are not matched.
  for (Sprite& s : sprites_)
    if (s.page == page) s.texture = texture;
}

}  // namespace sluice

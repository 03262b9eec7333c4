/*
 * Turns a world into one frame on the window or the offscreen target. Attach creates the renderer
 * as a system of the world, and Init sets up the GL backend, the sprite atlas and the optional GUI
 * before Render will do anything. Render has each active renderable write its geometry once into a
 * shared draw context, adds the UI behind it in the same list, then builds one index buffer of
 * batches for the cameras in depth order and for the UI. Only then does it upload and draw. Entry
 * points that touch GL make the window's context current first, because the backend calls act on
 * whichever context is current.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/gl_backend.h"
#include "engine/render/renderable.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"
#include "engine/window.h"

namespace sluice {

namespace {

// What a pass needs of a camera.
struct CameraView {
  // World units from the centre of the view to its top edge; the half width follows from the
  // viewport's aspect.
  float halfHeight;
  Vec2 position;
  float rotation;   // degrees about z
  bool clear;
  Color background;
  // Bit n set means items of layer n are drawn.
  uint32_t mask;
  float rx, ry, rw, rh;  // viewport, fractions of the target from the bottom-left
};

CameraView ViewOf(const Camera& c) {
  CameraView v;
  v.halfHeight = c.orthographicSize;
  v.position = c.Owner().Position().xy();
  v.rotation = c.Owner().RotationZ();
  // Any other clear flag leaves the pixels of earlier cameras in place, so a later camera can draw
  // over them.
  v.clear = c.clearFlags == CameraClearFlags::SolidColor;
  v.background = c.backgroundColor;
  // The unsigned cast turns a mask of -1 into all 32 bits set, so every layer passes.
  v.mask = static_cast<uint32_t>(c.cullingMask);
  v.rx = c.viewportRect.x;
  v.ry = c.viewportRect.y;
  v.rw = c.viewportRect.z;
  v.rh = c.viewportRect.w;
  return v;
}

// Column-major orthographic projection times the camera's inverse transform (x-y plane only).
void ViewProjection(const CameraView& v, float aspect, float out[16]) {
  // A zero, negative or NaN size fails this comparison and becomes 1e-6, which keeps the divisions
  // below finite. With a half height of 5 and an aspect of 2, hw is 10, so a point 10 units right
  // of an unrotated camera lands at x = 1, the right edge.
  const float hh = v.halfHeight > 1e-6f ? v.halfHeight : 1e-6f;
  const float hw = hh * aspect;
  const float c = std::cos(-v.rotation * kDeg2Rad), s = std::sin(-v.rotation * kDeg2Rad);
  // p' = R(-rot) * (p - pos), then scaled by 1 / half extents.
  const float tx = -(c * v.position.x - s * v.position.y);
  const float ty = -(s * v.position.x + c * v.position.y);
  std::fill(out, out + 16, 0.0f);
  out[0] = c / hw;
  out[1] = s / hh;
  out[4] = -s / hw;
  out[5] = c / hh;
  out[10] = 1;
  out[12] = tx / hw;
  out[13] = ty / hh;
  out[15] = 1;
}

}  // namespace

// The window is taken by value, so the caller gives it up even when this returns null with `error`
// set.
Renderer* Renderer::Attach(World& world, std::unique_ptr<Window> window, const RendererOptions& options,
                           std::string* error) {
  if (!window) {
    if (error) *error = "no window";
    return nullptr;
  }
  if (world.GetSystem<Renderer>()) {
    if (error) *error = "the world already has a renderer";
    return nullptr;
  }
  Renderer* r = world.AddSystem<Renderer>(std::move(window), options);
  if (!r->Init(error)) return nullptr;
  return r;
}

Renderer::Renderer(std::unique_ptr<Window> window, RendererOptions options)
    : window_(std::move(window)), options_(std::move(options)) {}

// GL objects can only be deleted while their context is current and the backend exists, hence the
// order: context, GUI, textures, backend. The window is a member and is destroyed after this body,
// so the context outlives them all.
Renderer::~Renderer() {
  if (!window_) return;
  window_->MakeCurrent();
  gui_.reset();
  if (gl_) {
    for (uint32_t t : atlasTextures_) gl_->DeleteTexture(t);
    for (auto& [font, entry] : fontTextures_) gl_->DeleteTexture(entry.second);
  }
  gl_.reset();
}

void Renderer::ReturnFreedBuffersToSystem() {
#if defined(__GLIBC__)
  // glibc raises its mmap threshold to the size of each large block freed, up to 32 MB, after which
  // freed images and pages stay in the heap (and count as resident) instead of going back. A fixed
  // threshold keeps every pixel buffer in its own mapping, returned when it is freed.
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
  // Free memory at the top of the heap beyond this size goes back to the system. Both settings
  // hold for the whole process.
  mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
#endif
}

bool Renderer::Init(std::string* error) {
  // Comes first because the thresholds affect only later allocations, and the atlas pages made
  // below are the large ones.
  ReturnFreedBuffersToSystem();
  window_->MakeCurrent();
  gl_ = std::make_unique<GlBackend>();
  if (!gl_->Init(error)) {
    gl_.reset();
    return false;
  }
  if (options_.targetWidth > 0 && options_.targetHeight > 0)
    gl_->SetOffscreenTarget(options_.targetWidth, options_.targetHeight);
  font_ = Font::Default();
  RebuildAtlasIfNeeded(TargetHeight());
  // The GUI is optional: if it cannot be created, a warning is logged and Init still succeeds with
  // gui_ null, which Render checks.
  if (options_.gui) {
    std::string why;
    gui_ = GuiLayer::Create(*window_, &why);
    if (!gui_) Log::Warning("immediate-mode GUI unavailable: " + why);
  }
  // Set last, so Render returns at once until every required step has succeeded.
  ready_ = true;
  return true;
}

int Renderer::TargetWidth() const {
  return gl_ && gl_->HasOffscreenTarget() ? options_.targetWidth : window_->DrawableWidth();
}

int Renderer::TargetHeight() const {
  return gl_ && gl_->HasOffscreenTarget() ? options_.targetHeight : window_->DrawableHeight();
}

// Negative sizes become 0, and a 0 in either dimension removes the offscreen target, so drawing
// goes to the window again. Before Init the size is only stored, and Init applies it. The atlas
// scale catches up in the next Render.
void Renderer::SetTargetSize(int width, int height) {
  options_.targetWidth = std::max(0, width);
  options_.targetHeight = std::max(0, height);
  if (!gl_) return;
  window_->MakeCurrent();
  gl_->SetOffscreenTarget(options_.targetWidth, options_.targetHeight);
}

// Compares with the scale the atlas was last built at, not with the previous frame's, so many
// small resizes add up until one triggers a rebuild. Built at scale 1, the atlas stays at 1.2 and
// is rebuilt at 1.25 or more. Needs a current context, since it creates textures.
void Renderer::RebuildAtlasIfNeeded(int targetHeight) {
  float scale = SpriteAtlas::ScaleForScreenHeight(targetHeight);
  // Small changes (a window dragged a little) keep the atlas; rasterizing again costs a moment.
  if (atlasScale_ > 0 && std::fabs(scale / atlasScale_ - 1) < 0.25f) return;
  atlasScale_ = scale;
  SpriteAtlas::Options o;
  o.directory = options_.spriteDirectory;
  o.scale = scale;
  o.density = options_.density;
  o.keepSources = false;  // nothing packs this atlas again but Build
  o.pageSize = std::min(4096, gl_->MaxTextureSize());
  o.maxTextureSize = gl_->MaxTextureSize();
  atlas_.Build(o);
  // The upload reads the page pixels, so it must come before ReleasePixels.
  UploadAtlas();
  atlas_.ReleasePixels();  // the textures hold them now
#if defined(__GLIBC__)
  // The rasterizing threads' arenas are free now but stay resident until trimmed.
  malloc_trim(0);
#endif
  // Pages reported through this callback get their texture here instead of in UploadAtlas. It
  // creates a GL texture, so it must run with the context current.
  atlas_.onNewPage = [this](int page) {
    auto& p = atlas_.Pages()[static_cast<size_t>(page)];
    uint32_t t = gl_->CreateTexture(p.width, p.height, GlBackend::Format::Rgba8, p.rgba.data(), true);
    // Swapping with an empty vector frees the storage; clear() would keep the capacity allocated.
    std::vector<uint8_t>().swap(p.rgba);
    atlasTextures_.push_back(t);
    atlas_.SetPageTexture(page, t);
  };
}

void Renderer::UploadAtlas() {
  for (uint32_t t : atlasTextures_) gl_->DeleteTexture(t);
  atlasTextures_.clear();
  for (size_t i = 0; i < atlas_.Pages().size(); ++i) {
    auto& page = atlas_.Pages()[i];
    // Pages without pixels get no texture, so positions in atlasTextures_ need not match page
    // numbers. The list serves only for deletion; SetPageTexture makes the link from page to
    // texture.
    if (page.rgba.empty()) continue;
    uint32_t t = gl_->CreateTexture(page.width, page.height, GlBackend::Format::Rgba8, page.rgba.data(), true);
    atlasTextures_.push_back(t);
    atlas_.SetPageTexture(static_cast<int>(i), t);
  }
}

// Creates a font's texture at its first use and returns the stored one after that. It has one
// channel and no mipmaps; the draw context calls this through the function given to Reset.
uint32_t Renderer::FontTexture(const Font& font) {
  auto it = fontTextures_.find(&font);
  if (it != fontTextures_.end()) return it->second.second;
  uint32_t t = gl_->CreateTexture(font.AtlasWidth(), font.AtlasHeight(), GlBackend::Format::R8,
                                  font.AtlasPixels().data(), false);
  // Keep the font alive while its texture exists (the key is its address).
  std::shared_ptr<const Font> keep = font_.get() == &font ? std::shared_ptr<const Font>(font_) : nullptr;
  fontTextures_.emplace(&font, std::make_pair(keep, t));
  return t;
}

// Appends the UI's quads and texts to the draw context in drawing order, in target pixels with y
// down. Must run after the world's renderables, because Render tells the two apart by position in
// the item list.
void Renderer::CollectUi(World& world, int tw, int th) {
  // A world with UI has a UiSystem: every UiRoot registers with it when enabled.
  UiSystem* ui = world.GetSystem<UiSystem>();
  ui_.Clear();
  if (!ui) return;
  ui->SetScreenSize({static_cast<float>(tw), static_cast<float>(th)});
  CollectUiDrawList(world, {static_cast<float>(tw), static_cast<float>(th)}, ui_);
  if (ui_.quads.empty() && ui_.texts.empty()) return;
  dc_.SetCurrentObject(0, 0);
  // Screen pixels with y down: the layouts' y-up glyphs are flipped by the matrix.
  auto clipped = [&](bool on, const UiRectF& r) {
    if (on) dc_.PushClip({{r.x, r.y}, {r.x + r.w, r.y + r.h}});
    return on;
  };
  size_t q = 0, t = 0;
  while (q < ui_.quads.size() || t < ui_.texts.size()) {
    // Merges two lists, each taken to be in ascending order, as only their heads are compared. On
    // equal order the text goes first, and once one list runs out the rest of the other follows.
    bool quadNext = t >= ui_.texts.size() || (q < ui_.quads.size() && ui_.quads[q].order < ui_.texts[t].order);
    if (quadNext) {
      const UiQuad& quad = ui_.quads[q++];
      const Sprite* sp = quad.sprite.empty() ? &atlas_.White() : dc_.FindSprite(quad.sprite);
      if (!sp) continue;
      bool c = clipped(quad.clipped, quad.clip);
      dc_.BeginItem(0, 0, sp->texture);
      // Origin at the rectangle's bottom-left with the y axis turned up. For x 10, y 20, w 100, h
      // 50, local (0, 0) lands at (10, 70) and (100, 50) at (110, 20), the top-right corner on
      // screen.
      const float m[6] = {1, 0, 0, -1, quad.rect.x, quad.rect.y + quad.rect.h};
      dc_.AddSpriteQuad(*sp, m, {0, 0}, {quad.rect.w, quad.rect.h}, PackColor(quad.color));
      if (c) dc_.PopClip();
    } else {
      const UiText& text = ui_.texts[t++];
      if (!font_) continue;
      TextStyle style;
      style.size = text.size;
      style.color = text.color;
      style.anchor = text.anchor;
      style.maxWidth = text.wrap ? text.rect.w : 0;
      TextLayout layout = LayoutText(*font_, text.text, style);
      // Anchors count row by row, three to a row. Value 5 gives column 2, row 1: the right edge at
      // half height.
      const int column = static_cast<int>(text.anchor) % 3, row = static_cast<int>(text.anchor) / 3;
      const float ax = text.rect.x + text.rect.w * 0.5f * static_cast<float>(column);
      const float ay = text.rect.y + text.rect.h * 0.5f * static_cast<float>(row);
      const float m[6] = {1, 0, 0, -1, ax, ay};
      bool c = clipped(text.clipped, text.clip);
      EmitText(dc_, *font_, layout, m, 0, 0);
      if (c) dc_.PopClip();
    }
  }
}

// Draws one frame but does not swap the window. Geometry must be complete before batching, and
// batching before the single upload, since all passes draw from the same two buffers.
void Renderer::Render(World& world) {
  if (!ready_) return;
  window_->MakeCurrent();
  // At least 1, because the sizes are divisors in the aspect and in the UI matrix.
  const int tw = std::max(1, TargetWidth()), th = std::max(1, TargetHeight());
  Screen::SetSize(world, tw, th);
  // Before any geometry is written, because items record texture handles and a rebuild deletes the
  // old textures.
  RebuildAtlasIfNeeded(th);

  // 1. Geometry of every renderable, once for all cameras.
  dc_.Reset(&atlas_, font_, [this](const Font& f) { return FontTexture(f); });
  for (Renderable* r : Renderable::ActiveIn(world)) {
    dc_.SetCurrentObject(r->Owner().Layer(), r->Sequence());
    r->Draw(dc_);
  }
  // Items before this index belong to the world and go through the cameras; those from it on are
  // UI.
  const size_t worldItems = dc_.Items().size();
  CollectUi(world, tw, th);
  std::vector<DrawItem>& items = dc_.Items();

  // 2. Cameras by depth (stable: equal depths keep scene order).
  std::vector<Camera*>& cameras = cameras_;
  cameras.clear();
  for (auto& scene : world.Scenes())
    for (auto& root : scene->Roots()) root->GetComponentsInChildren<Camera>(cameras);
  std::erase_if(cameras, [](Camera* c) { return !c->IsActiveAndEnabled(); });
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  // 3. Per camera: cull by layer, sort, merge into batches; all indices go into one buffer.
  frameIndices_.clear();
  batches_.clear();
  passes_.clear();
  const auto& indices = dc_.Indices();
  int triangles = 0;
  for (Camera* cam : cameras) {
    CameraView v = ViewOf(*cam);
    Pass pass;
    pass.camera = cam;
    pass.vx = static_cast<int>(std::lround(v.rx * tw));
    pass.vy = static_cast<int>(std::lround(v.ry * th));
    // The minimum of 1 keeps the aspect below from dividing by zero when a viewport rounds to
    // nothing.
    pass.vw = std::max(1, static_cast<int>(std::lround(v.rw * tw)));
    pass.vh = std::max(1, static_cast<int>(std::lround(v.rh * th)));
    ViewProjection(v, static_cast<float>(pass.vw) / pass.vh, pass.viewProj);
    pass.firstBatch = batches_.size();
    order_.clear();
    for (uint32_t i = 0; i < worldItems; ++i) {
      const DrawItem& it = items[i];
      // The & 31 keeps the shift within the 32 bits of the mask, so layer 32 would share bit 0
      // with layer 0.
      if (it.indexCount == 0 || !(v.mask & (1u << (it.layer & 31)))) continue;
      order_.push_back(i);
    }
    // Sorting order and depth (farther first) decide what covers what. Mode, texture and clip come
    // next so that equal items sit together: textures 3, 7, 3 become 3, 3, 7 and need two batches
    // instead of three. The index comes last because std::sort is not stable; it gives a total
    // order, so ties do not flicker between frames.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
      const DrawItem& x = items[a];
      const DrawItem& y = items[b];
      if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
      if (x.z != y.z) return x.z > y.z;
      if (x.mode != y.mode) return x.mode < y.mode;
      if (x.texture != y.texture) return x.texture < y.texture;
      if (x.clip != y.clip) return x.clip < y.clip;
      if (x.sequence != y.sequence) return x.sequence < y.sequence;
      return a < b;
    });
    for (uint32_t i : order_) {
      const DrawItem& it = items[i];
      // The first test opens a new batch for each camera, so no batch spans two passes, and it
      // guards back() while the list is empty.
      if (batches_.size() == pass.firstBatch || batches_.back().texture != it.texture ||
          batches_.back().mode != it.mode || batches_.back().clip != it.clip)
        batches_.push_back({it.texture, it.mode, it.clip, static_cast<uint32_t>(frameIndices_.size()), 0});
      // An item's indices count from its own first vertex. Adding firstVertex makes them absolute,
      // so one draw call can cover several items: 0, 1, 2 with firstVertex 100 become 100, 101,
      // 102.
      for (uint32_t k = 0; k < it.indexCount; ++k) frameIndices_.push_back(indices[it.firstIndex + k] + it.firstVertex);
      batches_.back().count += it.indexCount;
      triangles += static_cast<int>(it.indexCount / 3);
    }
    pass.batchCount = batches_.size() - pass.firstBatch;
    passes_.push_back(pass);
  }

  // The UI list is already in drawing order.
  const size_t uiFirstBatch = batches_.size();
  // Neither sorted nor masked by layer; only neighbours with the same state merge, since
  // reordering could change what covers what.
  for (size_t i = worldItems; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (it.indexCount == 0) continue;
    if (batches_.size() == uiFirstBatch || batches_.back().texture != it.texture || batches_.back().mode != it.mode ||
        batches_.back().clip != it.clip)
      batches_.push_back({it.texture, it.mode, it.clip, static_cast<uint32_t>(frameIndices_.size()), 0});
    for (uint32_t k = 0; k < it.indexCount; ++k) frameIndices_.push_back(indices[it.firstIndex + k] + it.firstVertex);
    batches_.back().count += it.indexCount;
    triangles += static_cast<int>(it.indexCount / 3);
  }

  // 4. Draw.
  gl_->Upload(dc_.Vertices(), frameIndices_);
  gl_->BindTarget();
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Clears the whole target, so areas outside every camera's viewport show emptyColor. Nothing is
  // drawn with the identity matrix.
  gl_->BeginPass(0, 0, tw, th, true, options_.emptyColor, identity);
  for (const Pass& pass : passes_) {
    CameraView v = ViewOf(*pass.camera);
    gl_->BeginPass(pass.vx, pass.vy, pass.vw, pass.vh, v.clear, v.background, pass.viewProj);
    for (size_t b = pass.firstBatch; b < pass.firstBatch + pass.batchCount; ++b) {
      const Batch& batch = batches_[b];
      if (batch.clip >= 0) {
        // World rectangle -> target pixels through this camera.
        const ClipRect& r = dc_.Clips()[static_cast<size_t>(batch.clip)];
        const float* m = pass.viewProj;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // All four corners are needed because a rotated camera turns the rectangle. A scissor is
        // axis-aligned, so the result is the box around the turned shape: a square of 100 pixels
        // seen at 45 degrees clips to about 141.
        for (Vec2 p : {r.min, r.max, Vec2{r.min.x, r.max.y}, Vec2{r.max.x, r.min.y}}) {
          float nx = m[0] * p.x + m[4] * p.y + m[12], ny = m[1] * p.x + m[5] * p.y + m[13];
          // From -1..1 to pixels: in a viewport at 100 that is 800 wide, nx = 0 gives 500.
          float px = pass.vx + (nx * 0.5f + 0.5f) * pass.vw, py = pass.vy + (ny * 0.5f + 0.5f) * pass.vh;
          x0 = std::min(x0, px);
          y0 = std::min(y0, py);
          x1 = std::max(x1, px);
          y1 = std::max(y1, py);
        }
        int sx = static_cast<int>(std::floor(x0)), sy = static_cast<int>(std::floor(y0));
        // Rounded outward so partly covered pixels stay: 10.3 to 20.2 becomes start 10, width 11.
        gl_->SetScissor(sx, sy, std::max(0, static_cast<int>(std::ceil(x1)) - sx),
                        std::max(0, static_cast<int>(std::ceil(y1)) - sy));
      } else {
        gl_->SetScissor(0, 0, -1, -1);
      }
      gl_->Draw(batch.texture, batch.mode, batch.firstIndex, batch.count);
    }
    // BeginPass without a clear resets only its own scissor flag, not the GL state, so a scissor
    // left on here would cut the next pass.
    gl_->SetScissor(0, 0, -1, -1);
  }

  if (batches_.size() > uiFirstBatch) {
    // Screen pixels, y down, onto the whole target.
    float px[16] = {2.0f / tw, 0, 0, 0, 0, -2.0f / th, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // On an 800 x 600 target, pixel (0, 0) maps to (-1, 1) and (800, 600) to (1, -1). No clear, as
    // the cameras' image lies beneath.
    gl_->BeginPass(0, 0, tw, th, false, {}, px);
    for (size_t b = uiFirstBatch; b < batches_.size(); ++b) {
      const Batch& batch = batches_[b];
      if (batch.clip >= 0) {
        const ClipRect& r = dc_.Clips()[static_cast<size_t>(batch.clip)];
        int x0 = static_cast<int>(std::floor(r.min.x)), x1 = static_cast<int>(std::ceil(r.max.x));
        int y0 = static_cast<int>(std::floor(r.min.y)), y1 = static_cast<int>(std::ceil(r.max.y));
        // GL measures the scissor from the bottom: with th 600, a clip from y 100 to 150 starts at
        // 450 with height 50. The clamp to 0 matters because SetScissor takes a negative width as
        // "off", and an inverted clip would then hide nothing.
        gl_->SetScissor(x0, th - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
      } else {
        gl_->SetScissor(0, 0, -1, -1);
      }
      gl_->Draw(batch.texture, batch.mode, batch.firstIndex, batch.count);
    }
    gl_->SetScissor(0, 0, -1, -1);
  }

  // Counts the backend's Draw calls since Upload. Items include those no camera drew, while
  // triangles count an item once for each camera that drew it.
  stats_.drawCalls = gl_->drawCalls;
  stats_.cameras = static_cast<int>(passes_.size());
  stats_.items = static_cast<int>(items.size());
  stats_.vertices = static_cast<int>(dc_.Vertices().size());
  stats_.triangles = triangles;
  stats_.guiDrawn = false;

  // 5. Immediate-mode GUI on top.
  if (gui_) {
    const Input* input = world.GetSystem<Input>();
    const PointerState pointer = input ? input->Pointer() : PointerState{};
    // Without an Input system the GUI gets a null pointer state. The world's GUI code must run
    // between BeginFrame and EndFrame.
    gui_->BeginFrame(tw, th, world.GetTime().unscaledDeltaTime, input ? &pointer : nullptr);
    world.RunGuiPass();
    gui_->EndFrame();
    stats_.guiDrawn = true;
  }
  // The frame's commands go to the driver now: a swap of an offscreen pbuffer does not flush, and
  // Mesa's software rasterizer then keeps frame after frame queued (memory grows by tens of MB a
  // few seconds).
  gl_->Flush();
}

// Blocks until the GPU has completed the commands given so far, unlike the Flush at the end of
// Render.
void Renderer::Finish() {
  if (!gl_) return;
  window_->MakeCurrent();
  gl_->Finish();
}

std::vector<uint8_t> Renderer::ReadPixels() {
  if (!gl_) return {};
  window_->MakeCurrent();
  // Selects the same target Render draws to, and the size below uses the same minimum of 1.
  gl_->BindTarget();
  return gl_->ReadPixels(std::max(1, TargetWidth()), std::max(1, TargetHeight()));
}

}  // namespace sluice

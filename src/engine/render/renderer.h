#pragma once
// Renderer: the engine system that draws the world every frame (its Render hook, after LateUpdate).
//
// Each frame it asks every active Renderable of the world for its geometry (one DrawContext, one
// vertex buffer upload), then draws it once per active camera in ascending camera depth: a camera
// clears its viewport as its clear flags say and draws the items whose object layer is in its culling
// mask, sorted by sorting order, then depth (farther first), then texture mode (sprites before text),
// texture and registration order. Neighbouring items with the same texture, mode and clip rectangle
// are one draw call. Then the UI toolkit's draw list (screen space, in its own order) is drawn over
// every camera, and finally the immediate-mode GUI runs the components' OnGUI and draws on top.
//
// The renderer owns its window. It draws into the window's default framebuffer, or, when given a
// target size, into an offscreen framebuffer of that size (screenshots, tests, benchmarks); the
// screen size the game sees (Screen) is the size drawn into.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/render/draw_context.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/world.h"

namespace sluice {

class Camera;
class GlBackend;
class GuiLayer;
class Window;

struct RendererOptions {
  int targetWidth = 0, targetHeight = 0;  // > 0: draw into an offscreen framebuffer of this size
  std::string spriteDirectory = SLUICE_ASSET_DIR "/sprites";
  bool gui = true;                        // run the immediate-mode GUI pass
  Color emptyColor{0, 0, 0, 1};           // what the target shows where no camera clears
  // The backdrops are drawn for a 540x960 screen, half the density of the rest (docs/art.md).
  std::vector<SpriteAtlas::DensityRule> density{{"bg_", "_background", 2}};
};

struct RenderStats {
  int drawCalls = 0;      // scene draw calls (the GUI pass not counted)
  int cameras = 0;
  int items = 0;          // renderable items written this frame
  int vertices = 0;
  int triangles = 0;      // scene triangles drawn, over all cameras
  bool guiDrawn = false;
};

class Renderer : public EngineSystem {
 public:
  // Creates the renderer on `world` (it must have none yet) with the window it draws into: sets up
  // GL, rasterizes the sprites at the target's scale and starts the GUI. Returns nullptr with `error`
  // set when GL cannot be set up (the world then has no working renderer).
  static Renderer* Attach(World& world, std::unique_ptr<Window> window, const RendererOptions& options = {},
                          std::string* error = nullptr);

  Renderer(std::unique_ptr<Window> window, RendererOptions options);
  ~Renderer() override;

  void Render(World& world) override;

  Window& GetWindow() const { return *window_; }
  // Size drawn into: the offscreen target's, else the window's drawable.
  int TargetWidth() const;
  int TargetHeight() const;
  // Changes the offscreen target's size (0 x 0: draw into the window again).
  void SetTargetSize(int width, int height);

  // Waits until the GPU has finished every command given so far (benchmarks).
  void Finish();
  // The last frame's pixels, RGBA rows top to bottom (reads back from GL).
  std::vector<uint8_t> ReadPixels();
  const RenderStats& Stats() const { return stats_; }
  SpriteAtlas& Atlas() { return atlas_; }
  bool IsReady() const { return ready_; }

 private:
  bool Init(std::string* error);
  void RebuildAtlasIfNeeded(int targetHeight);
  // Sets the C library's allocator to hand large freed blocks back to the system (glibc).
  static void ReturnFreedBuffersToSystem();
  // Blocks from this size up get a mapping of their own; free space over the trim size at a heap's
  // top is returned.
  static constexpr int kMmapThresholdBytes = 256 * 1024;
  static constexpr int kTrimThresholdBytes = 1024 * 1024;
  void UploadAtlas();
  uint32_t FontTexture(const Font& font);
  void CollectUi(World& world, int width, int height);

  struct Batch {
    uint32_t texture;
    TextureMode mode;
    int clip;
    uint32_t firstIndex, count;
  };
  struct Pass {
    Camera* camera;
    int vx, vy, vw, vh;   // viewport, pixels from the bottom-left
    float viewProj[16];
    size_t firstBatch, batchCount;
  };

  std::unique_ptr<Window> window_;
  RendererOptions options_;
  std::unique_ptr<GlBackend> gl_;
  std::unique_ptr<GuiLayer> gui_;
  SpriteAtlas atlas_;
  float atlasScale_ = 0;
  std::vector<uint32_t> atlasTextures_;
  std::unordered_map<const Font*, std::pair<std::shared_ptr<const Font>, uint32_t>> fontTextures_;
  std::shared_ptr<Font> font_;
  DrawContext dc_;
  UiDrawList ui_;
  std::vector<uint32_t> frameIndices_;
  std::vector<uint32_t> order_;
  std::vector<Batch> batches_;
  std::vector<Pass> passes_;
  std::vector<Camera*> cameras_;
  RenderStats stats_;
  bool ready_ = false;
};

}  // namespace sluice

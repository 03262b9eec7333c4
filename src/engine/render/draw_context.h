#pragma once
// DrawContext: what a Renderable writes its geometry into during the renderer's frame.
//
// Geometry is in world space (the x-y plane) and grouped into items: one item has one texture, one
// sorting order and one depth, and is drawn by every camera whose culling mask has the layer of the
// item's object. The renderer sorts the items of each camera by (sorting order, depth far to near,
// texture) and merges neighbouring items of the same texture into one draw call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/font.h"
#include "engine/render/sprite_atlas.h"

namespace sluice {

struct RenderVertex {
  float x, y;       // world position
  float u, v;       // texture coordinates
  uint32_t color;   // straight-alpha RGBA8, red in the lowest byte
  // Distance-field mode: the lowest byte is the edge threshold (128 = the glyph outline; lower values
  // grow the glyph, which draws outlines). Unused in colour mode.
  uint32_t param = kDefaultParam;
  static constexpr uint32_t kDefaultParam = 128;
};

// Packs a colour (channels clamped to 0..1) into RenderVertex::color.
uint32_t PackColor(Color c);

enum class TextureMode : uint8_t {
  Color = 0,          // premultiplied RGBA texture times the vertex colour
  DistanceField = 1,  // one-channel distance field (font atlases): coverage times the vertex colour
};

struct DrawItem {
  int sortingOrder = 0;
  float z = 0;              // world z; larger is farther from the cameras and drawn first
  uint32_t texture = 0;
  TextureMode mode = TextureMode::Color;
  int layer = 0;            // the object's layer, matched against camera culling masks
  int clip = -1;            // index into DrawContext::Clips(), or -1
  uint64_t sequence = 0;    // registration order of the renderable (last tie-breaker)
  uint32_t firstVertex = 0, vertexCount = 0;
  uint32_t firstIndex = 0, indexCount = 0;  // into Indices(); values are relative to firstVertex
};

// An axis-aligned world-space rectangle outside of which an item is not drawn.
struct ClipRect {
  Vec2 min, max;
};

class DrawContext {
 public:
  DrawContext() = default;

  // ---- resources ----
  // The sprite of this name, or nullptr (a warning is logged once per missing name).
  const Sprite* FindSprite(std::string_view name);
  const Sprite& WhiteSprite() const { return atlas_->White(); }
  SpriteAtlas& Atlas() const { return *atlas_; }
  // The label font (nullptr when no font could be loaded).
  const Font* DefaultFont() const { return font_.get(); }
  // Backend texture of a font's atlas in this renderer's context (uploaded on first use).
  uint32_t FontTexture(const Font& font);

  // ---- geometry ----
  // Starts an item. Vertices and triangles added until the next BeginItem belong to it.
  void BeginItem(int sortingOrder, float z, uint32_t texture, TextureMode mode = TextureMode::Color);
  // Appends a vertex; returns its index relative to the current item.
  uint32_t AddVertex(const RenderVertex& v) {
    vertices_.push_back(v);
    return current_->vertexCount++;
  }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
    current_->indexCount += 3;
  }
  // Two triangles over four vertices given counter-clockwise (bottom-left, bottom-right, top-right,
  // top-left).
  void AddQuad(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c, const RenderVertex& d);
  // A textured quad of `sprite` (or a part of it) spanning the local rect [min, max], placed by the
  // 2x3 affine matrix m (columns: x axis, y axis, translation).
  void AddSpriteQuad(const Sprite& sprite, const float m[6], Vec2 min, Vec2 max, uint32_t color,
                     float su0 = 0, float sv0 = 0, float su1 = 1, float sv1 = 1);

  // Items begun after PushClip are clipped to the rectangle (intersected with any enclosing one).
  void PushClip(ClipRect rect);
  void PopClip();

  // ---- read by the renderer ----
  std::vector<DrawItem>& Items() { return items_; }
  const std::vector<RenderVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  const std::vector<ClipRect>& Clips() const { return clips_; }

  // Called by the renderer around each frame.
  void Reset(SpriteAtlas* atlas, std::shared_ptr<Font> font, std::function<uint32_t(const Font&)> fontTexture);
  void SetCurrentObject(int layer, uint64_t sequence) {
    layer_ = layer;
    sequence_ = sequence;
  }

 private:
  SpriteAtlas* atlas_ = nullptr;
  std::shared_ptr<Font> font_;
  std::function<uint32_t(const Font&)> fontTexture_;
  std::vector<std::string> missing_;

  std::vector<DrawItem> items_;
  std::vector<RenderVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<ClipRect> clips_;
  std::vector<int> clipStack_;
  DrawItem* current_ = nullptr;
  DrawItem scratch_;  // target of geometry added before any BeginItem (dropped)
  int layer_ = 0;
  uint64_t sequence_ = 0;
};

}  // namespace sluice

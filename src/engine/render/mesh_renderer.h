#pragma once
// MeshRenderer: draws a Mesh at its object (the object's transform applies), textured with a sprite
// of the atlas (or plain) and tinted by a colour.

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/renderable.h"

namespace sluice {

enum class MeshPrimitive { None, Quad };
SLUICE_ENUM(MeshPrimitive, {"None", MeshPrimitive::None}, {"Quad", MeshPrimitive::Quad});

class MeshRenderer : public Renderable {
  SLUICE_COMPONENT(MeshRenderer)
 public:
  std::string sprite;       // texture; empty: plain colour
  Color color;
  // With no mesh set: Quad draws a 1 x 1 quad centred on the object (authored backdrops).
  MeshPrimitive primitive = MeshPrimitive::None;

  // The mesh drawn; shared with whoever builds it (a TubeMesh rebuilds it in place).
  std::shared_ptr<Mesh> mesh;
  Mesh& MutableMesh();

  void Draw(DrawContext& dc) override;

  static void Fields(FieldTable<MeshRenderer>& t);

 private:
  const Sprite* cached_ = nullptr;
  std::string cachedName_;
  uint64_t cachedGeneration_ = 0;
};

}  // namespace sluice

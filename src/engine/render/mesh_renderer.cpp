/*
 * Draws a custom mesh, or the built-in unit quad when none is set, by transforming its vertices on
 * the CPU and adding them to the draw context as one item. Sprite lookup is cached until the name
 * or atlas generation changes.
 */
#include "engine/render/mesh_renderer.h"

namespace sluice {

// Creating the mesh also replaces the primitive: Draw prefers any mesh, so nothing appears until
// triangles are added.
Mesh& MeshRenderer::MutableMesh() {
  if (!mesh) mesh = std::make_shared<Mesh>();
  return *mesh;
}

void MeshRenderer::Draw(DrawContext& dc) {
  static const Mesh kQuad = Mesh::Quad(1, 1);
  const Mesh* m = mesh ? mesh.get() : (primitive == MeshPrimitive::Quad ? &kQuad : nullptr);
  if (!m || m->triangles.empty() || color.a <= 0) return;
  const Sprite* sp = &dc.WhiteSprite();
  if (!sprite.empty()) {
    if (!cached_ || cachedGeneration_ != dc.Atlas().Generation() || cachedName_ != sprite) {
      cached_ = dc.FindSprite(sprite);
      cachedName_ = sprite;
      cachedGeneration_ = dc.Atlas().Generation();
    }
    if (cached_) sp = cached_;
  }
  float a[6], z;
  WorldAffine(a, z);
  dc.BeginItem(sortingOrder, z, sp->texture);
  // An array whose length differs from positions is ignored as a whole, which keeps the indexing
  // below in range.
  const bool hasUv = m->uvs.size() == m->positions.size();
  const bool hasColor = m->colors.size() == m->positions.size();
  const uint32_t tint = PackColor(color);
  for (size_t i = 0; i < m->positions.size(); ++i) {
    Vec3 p = m->positions[i];
    Vec2 uv = hasUv ? m->uvs[i] : Vec2{0.5f, 0.5f};
    uint32_t c = tint;
    if (hasColor) {
      Color k = m->colors[i];
      c = PackColor({k.r * color.r, k.g * color.g, k.b * color.b, k.a * color.a});
    }
    // Vertical texture coordinates are flipped because v0 is the sprite's top row: uv.y = 0 gives
    // v1, the bottom.
    dc.AddVertex({a[0] * p.x + a[2] * p.y + a[4], a[1] * p.x + a[3] * p.y + a[5], sp->u0 + (sp->u1 - sp->u0) * uv.x,
                  sp->v1 + (sp->v0 - sp->v1) * uv.y, c});
  }
  const uint32_t n = static_cast<uint32_t>(m->positions.size());
  // One or two leftover indices at the end are ignored, and a triangle that names a missing vertex
  // is skipped.
  for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
    uint32_t i0 = m->triangles[i], i1 = m->triangles[i + 1], i2 = m->triangles[i + 2];
    if (i0 < n && i1 < n && i2 < n) dc.AddTriangle(i0, i1, i2);
  }
}

void MeshRenderer::Fields(FieldTable<MeshRenderer>& t) {
  t.Field("sprite", &MeshRenderer::sprite)
      .Field("color", &MeshRenderer::color)
      .Field("primitive", &MeshRenderer::primitive)
      .Field("sortingOrder", &MeshRenderer::sortingOrder);
}

SLUICE_REGISTER_COMPONENT(MeshRenderer);

}  // namespace sluice

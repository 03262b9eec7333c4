#pragma once
// Mesh: triangles in the local space of the object that draws them (MeshRenderer). Texture
// coordinates are in the space of the renderer's sprite: (0, 0) its bottom-left, (1, 1) its top-right.

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace sluice {

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec2> uvs;          // one per position, or empty (all (0.5, 0.5))
  std::vector<Color> colors;      // one per position, or empty (all white)
  std::vector<uint32_t> triangles;  // three indices per triangle, counter-clockwise

  void Clear() {
    positions.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
  }
  size_t TriangleCount() const { return triangles.size() / 3; }
  // A w x h rectangle centred on the origin with uvs over the whole sprite.
  static Mesh Quad(float w, float h);
};

inline Mesh Mesh::Quad(float w, float h) {
  Mesh m;
  m.positions = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
  m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace sluice

#pragma once
// TubeMesh: the tube generator of a BezierPath on the same object. On request (Rebuild) it sweeps a
// strip of `width` world units along the path and writes it into the MeshRenderer of its mesh holder:
// a separate root object, made on first use, that lives outside the path's subtree (so whoever owns
// the path's hierarchy shows, hides and destroys the holder through this component).
//
// The strip is built in world space (the holder stays at the origin). Texture u runs along the tube,
// repeating every `tileLength` world units (0: twice the width, the shape of the tube textures), and v
// across it from the right side (0) to the left side (1) of the direction of travel.
//
// The work of one rebuild is bounded whatever the fields and the path hold (pipes rebuild every
// frame): segments, width and tile length are held to the limits below, the texture is stretched
// when its repeats would pass kMaxVertices, and a path with a point that is not finite gives an empty
// mesh. The first rebuild that hits a limit logs one error line for the component.

#include <array>
#include <cstddef>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/mesh.h"

namespace sluice {

class BezierPath;
class GameObject;
class MeshRenderer;

class TubeMesh : public Component {
  SLUICE_COMPONENT(TubeMesh)
 public:
  // Strip pieces along the tube: [1, kMaxSegments].
  static constexpr int kMaxSegments = 1024;
  // Vertices of one rebuild, texture repeats included (a repeat doubles a cross-section).
  static constexpr size_t kMaxVertices = 8192;
  // World units: |width| at most kMaxWidth; a repeating texture at least kMinTileLength long.
  static constexpr float kMaxWidth = 1000;
  static constexpr float kMinTileLength = 0.01f;

  float width = 0.67f;     // world units across the tube
  int segments = 32;       // strip pieces along the tube (before splitting at texture repeats)
  std::string sprite;      // texture; empty: plain colour
  Color color;
  float tileLength = 0;    // world units per texture repeat; 0: twice the width; < 0: stretched once

  // Sweeps the mesh along the path now (makes the holder if there is none). Without a BezierPath on
  // this object nothing happens.
  void Rebuild();
  // Activates / deactivates the holder; the choice also applies to a holder made later.
  void Show();
  void Hide();
  bool IsShown() const { return shown_; }
  // Destroys the holder (deferred, as World::Destroy); a later Rebuild makes a new one.
  void DestroyMesh();
  // Drawing order of the mesh.
  void SetSortingOrder(int order);
  int SortingOrder() const { return sortingOrder_; }

  // The holder object, or nullptr when none exists.
  GameObject* MeshHolder() const { return holder_.Get(); }
  MeshRenderer* GetMeshRenderer() const;

  // The strip along a cubic Bezier curve of four world points: segments + 1 cross-sections spaced
  // evenly by length, each a pair of vertices (right, left) at width / 2 from the curve along its
  // normal; a cross-section is repeated where u passes a whole number so u stays within [0, 1] on
  // every piece. Degenerate curves (all points equal) give an empty mesh.
  // Inputs beyond the limits above are held to them (see the top of this file); each limit applied is
  // described in `fault` when given (left untouched otherwise), for the caller to report.
  static void BuildStrip(const std::array<Vec3, 4>& points, float width, int segments, float tileLength,
                         Mesh& out, std::string* fault = nullptr);

  // Builds the mesh before the first frame if nothing asked for it yet (a tube authored in a
  // document shows without code).
  void Start() override;
  void OnDestroy() override;

  static void Fields(FieldTable<TubeMesh>& t);

 private:
  void EnsureHolder();
  Ref<GameObject> holder_;
  bool reported_ = false;  // a rebuild hit a limit and said so
  bool shown_ = true;
  int sortingOrder_ = 0;
};

}  // namespace sluice

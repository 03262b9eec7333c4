#pragma once
// Renderable: base of every component that draws (sprites, lines, meshes, particles, labels, UI
// widgets). While active and enabled it is listed for its world; a Renderer system, if the world has
// one, asks each listed renderable to Draw into the frame's DrawContext. Without a renderer the
// components simply hold their data (headless runs).
//
// A subclass that overrides OnEnable or OnDisable must call the Renderable versions.

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/render/draw_context.h"

namespace sluice {

class World;

class Renderable : public Component {
 public:
  // Drawing order: higher is drawn later (on top). Ties are broken by depth (farther first).
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;
  ~Renderable() override;

  // Writes this frame's geometry. Called once per frame by the renderer, after LateUpdate.
  virtual void Draw(DrawContext& dc) = 0;

  // The renderables of a world that are active and enabled, in no particular order.
  static const std::vector<Renderable*>& ActiveIn(const World& world);
  // Order of registration (each OnEnable takes a new number); the renderer's last tie-breaker.
  uint64_t Sequence() const { return sequence_; }

 protected:
  // The object's world transform as a 2x3 affine matrix (columns: x axis, y axis, translation) and
  // its world z.
  void WorldAffine(float m[6], float& z) const;

 private:
  uint64_t worldSerial_ = 0;
  int slot_ = -1;
  uint64_t sequence_ = 0;
};

}  // namespace sluice

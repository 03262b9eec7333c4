#pragma once
// Layout of UI trees: where each UI object of a UiRoot's subtree lands on the canvas, with the alpha
// and clipping it inherits. Drawing, touch hit-testing and scroll-view bounds all walk the tree
// through VisitUi, so what is drawn is exactly what can be touched.
//
// Canvas space: reference pixels, y up, origin at the screen's centre (see UiRoot).

#include <functional>

#include "engine/math.h"

namespace sluice {

class GameObject;
class UiRoot;

// Axis-aligned rectangle; (x, y) is its minimum corner.
struct UiRectF {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const UiRectF&) const = default;
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + w, y + h}; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  // The overlap (zero size when they do not meet).
  UiRectF Intersect(const UiRectF& o) const;
  // The smallest rect holding both.
  UiRectF Union(const UiRectF& o) const;
  static UiRectF FromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
};

// One UI object as laid out.
struct UiNode {
  GameObject* object = nullptr;
  Vec2 pivot;                    // canvas position of the object's pivot
  Vec2 scale{1, 1};              // canvas units per reference pixel of the object's own space
  Vec2 size;                     // its rect size in its own space (0 without a UiRect)
  Vec2 pivotFraction{0.5f, 0.5f};
  float alpha = 1;               // product of the alphas of the object and all its ancestors
  bool clipped = false;          // `clip` applies
  UiRectF clip;                  // canvas space

  // Own-space point (reference pixels from the pivot) to canvas space.
  Vec2 ToCanvas(Vec2 local) const { return {pivot.x + local.x * scale.x, pivot.y + local.y * scale.y}; }
  // The object's rect on the canvas.
  UiRectF Rect() const;
  // The rect's centre in own space.
  Vec2 LocalCenter() const { return {(0.5f - pivotFraction.x) * size.x, (0.5f - pivotFraction.y) * size.y}; }
  // True when a canvas point is inside the clip (or nothing clips).
  bool InsideClip(Vec2 canvasPoint) const { return !clipped || clip.Contains(canvasPoint); }
};

// Returns false to skip the object's children.
using UiVisitor = std::function<bool(const UiNode&)>;

// Visits the root's object and every active object beneath it, in hierarchy order (depth first, a node
// before its children, children in order), for a screen of `screenPx` pixels. Subtrees holding their
// own UiRoot are left to that root.
void VisitUi(const UiRoot& root, Vec2 screenPx, const UiVisitor& visit);

// Visits `start` (laid out as `startNode`) and its active descendants the same way.
void VisitUiFrom(const UiNode& startNode, const UiVisitor& visit);

// The node of `child` laid out under `parent`.
UiNode LayoutChild(const UiNode& parent, GameObject& child);

// The node of `object` within its UiRoot (nullptr root when it is under none), for a screen of
// `screenPx` pixels: walks the ancestors, so it costs the depth of the object.
UiNode LayoutOf(GameObject& object, Vec2 screenPx, const UiRoot** rootOut = nullptr);

}  // namespace sluice

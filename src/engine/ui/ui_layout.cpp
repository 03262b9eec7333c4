/*
 * Turns a UI hierarchy into canvas-space nodes, each computed from its parent's finished node, so
 * layout runs strictly from the root down. RootNode makes the first node and LayoutChild derives
 * the next; both end in ApplyOwn, which folds the object's alpha and clip into what it inherited.
 * Visit applies this to a whole subtree, while LayoutOf repeats it along a single chain of
 * ancestors. Nothing is cached, so every call sees the current transforms and panels.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace sluice {

UiRectF UiRectF::Intersect(const UiRectF& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  // Spans 0..10 and 20..30 give x0 = 20 and x1 = 10; the clamp makes that width 0 instead of -10.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// An empty rect still counts as a point: uniting with a default rect stretches the result to the
// origin, so accumulation has to start from a real rect.
UiRectF UiRectF::Union(const UiRectF& o) const {
  const float x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  const float x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// A negative scale swaps the corners, hence the min and max: width 100, centred pivot and scale -1
// give a.x = 50 and b.x = -50 around the pivot.
UiRectF UiNode::Rect() const {
  const Vec2 a = ToCanvas({-pivotFraction.x * size.x, -pivotFraction.y * size.y});
  const Vec2 b = ToCanvas({(1 - pivotFraction.x) * size.x, (1 - pivotFraction.y) * size.y});
  return UiRectF::FromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

namespace {

// Applies the object's own alpha and clipping to a node whose position is already set.
void ApplyOwn(UiNode& n, GameObject& o) {
  for (auto& c : o.Components()) {
    if (!c->IsEnabled()) continue;
    if (auto* p = dynamic_cast<Panel*>(c.get())) {
      n.alpha *= p->alpha;
      if (p->clipping) {
        // The rect's size stands in only when both components are 0; (0, 50) gives a region of no
        // width.
        const Vec2 regionSize = (p->clipSize.x == 0 && p->clipSize.y == 0) ? n.size : p->clipSize;
        const Vec2 centre = n.LocalCenter() + p->clipCenter + p->clipOffset;
        const Vec2 a = n.ToCanvas(centre - regionSize * 0.5f), b = n.ToCanvas(centre + regionSize * 0.5f);
        UiRectF r = UiRectF::FromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                                        {std::max(a.x, b.x), std::max(a.y, b.y)});
        n.clip = n.clipped ? n.clip.Intersect(r) : r;
        n.clipped = true;
      }
    } else if (auto* w = dynamic_cast<UiWidget*>(c.get())) {
      n.alpha *= w->alpha;
    }
  }
}

void Visit(const UiNode& node, const UiVisitor& visit) {
  if (!visit(node)) return;
  // By index, with no copy of the children: a held pointer hit-tests every frame and this walk
  // allocates nothing. A visitor that did reparent would make the walk skip or repeat a child, never
  // read freed memory, since the count is read afresh each step.
  GameObject& o = *node.object;
  for (size_t i = 0; i < o.ChildCount(); ++i) {
    GameObject* k = o.Child(i);
    // Only the child's own flag is tested, since the walk never descends past an inactive object.
    if (!k->IsActiveSelf() || k->GetComponent<UiRoot>()) continue;
    Visit(LayoutChild(node, *k), visit);
  }
}

UiNode RootNode(const UiRoot& root, Vec2 screenPx) {
  UiNode n;
  n.object = &root.Owner();
  n.size = root.CanvasSizeFor(screenPx);
  // Set before ApplyOwn, so a clipping panel on the root object narrows this clip rather than
  // replacing it.
  if (root.HasBarsOn(screenPx)) {  // nothing of the UI on the bars beside the column
    n.clipped = true;
    n.clip = {-n.size.x * 0.5f, -n.size.y * 0.5f, n.size.x, n.size.y};
  }
  ApplyOwn(n, *n.object);
  return n;
}

}  // namespace

UiNode LayoutChild(const UiNode& parent, GameObject& child) {
  UiNode n;
  n.object = &child;
  n.alpha = parent.alpha;
  n.clipped = parent.clipped;
  n.clip = parent.clip;
  const Vec3 lp = child.LocalPosition();
  Vec2 offset{lp.x, lp.y};
  if (const UiRect* r = child.GetComponent<UiRect>()) {
    n.size = r->ResolvedSize(parent.size);
    n.pivotFraction = r->pivot;
    const Vec2 parentMin{-parent.pivotFraction.x * parent.size.x, -parent.pivotFraction.y * parent.size.y};
    const Vec2 aMin{parentMin.x + parent.size.x * r->anchorMin.x, parentMin.y + parent.size.y * r->anchorMin.y};
    const Vec2 aMax{parentMin.x + parent.size.x * r->anchorMax.x, parentMin.y + parent.size.y * r->anchorMax.y};
    // The pivot fraction picks a point between the anchors. With a parent 200 wide, centred pivot
    // and both x anchors at 1, that point is 100; a local x of -20 makes the offset 80, which the
    // parent's scale then multiplies.
    offset += Vec2{aMin.x + (aMax.x - aMin.x) * r->pivot.x, aMin.y + (aMax.y - aMin.y) * r->pivot.y};
  }
  n.pivot = parent.ToCanvas(offset);
  const Vec3 ls = child.LocalScale();
  n.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  // Comes last because the clip region is computed from this node's size, pivot and scale.
  ApplyOwn(n, child);
  return n;
}

void VisitUi(const UiRoot& root, Vec2 screenPx, const UiVisitor& visit) {
  if (!root.Owner().IsActiveInHierarchy()) return;
  Visit(RootNode(root, screenPx), visit);
}

void VisitUiFrom(const UiNode& startNode, const UiVisitor& visit) { Visit(startNode, visit); }

UiNode LayoutOf(GameObject& object, Vec2 screenPx, const UiRoot** rootOut) {
  std::vector<GameObject*> chain;
  const UiRoot* root = nullptr;
  for (GameObject* o = &object; o; o = o->Parent()) {
    if (const UiRoot* r = o->GetComponent<UiRoot>()) { root = r; break; }
    chain.push_back(o);
  }
  if (rootOut) *rootOut = root;
  if (!root) {
    UiNode n;
    n.object = &object;
    return n;
  }
  UiNode n = RootNode(*root, screenPx);
  // The chain was gathered from the object upwards, so it is replayed backwards. It is empty when
  // the object itself holds the root, and the root node is returned.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) n = LayoutChild(n, **it);
  return n;
}

}  // namespace sluice

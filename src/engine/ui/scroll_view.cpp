/*
 * Turns pointer drags and leftover velocity into moves of the object, each paired with an opposite
 * shift of the panel's clip offset. Dragging and gliding both go through MoveOwn, then through a
 * bounds correction worked out from ContentBounds and ViewRegion. OnDrag also measures the
 * movement achieved and blends it into velocity_, which Update spends once the drag is over.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {

namespace {
// Keeps divisions finite: a scale within 1e-6 of zero is replaced by 1.
float SafeScale(float s) { return std::fabs(s) > 1e-6f ? s : 1.0f; }
}  // namespace

// A disabled panel counts as absent, so its clip settings are neither read nor shifted.
Panel* ScrollView::FindPanel() const {
  Panel* p = Owner().GetComponent<Panel>();
  return p && p->IsEnabled() ? p : nullptr;
}

Vec2 ScrollView::Mask(Vec2 v) const {
  switch (movement) {
    case ScrollMovement::Vertical: return {0, v.y};
    case ScrollMovement::Horizontal: return {v.x, 0};
    case ScrollMovement::Free: return v;
  }
  return v;
}

// The position lives in the parent's space and clipOffset in own space, so only the position
// change is multiplied by the local scale: d.x = 10 at scale 2 moves the object by 20 and the
// offset by -10.
void ScrollView::MoveOwn(Vec2 d) {
  GameObject& o = Owner();
  const Vec3 s = o.LocalScale();
  const Vec3 p = o.LocalPosition();
  o.SetLocalPosition({p.x + d.x * s.x, p.y + d.y * s.y, p.z});
  if (Panel* panel = FindPanel()) panel->clipOffset -= d;
}

void ScrollView::Scroll(Vec2 delta) {
  const Vec3 s = Owner().LocalScale();
  Vec2 d = Mask(delta);
  MoveOwn({d.x / SafeScale(s.x), d.y / SafeScale(s.y)});
  if (restrictWithinBounds) RestrictWithinBounds();
}

UiRectF ScrollView::ViewRegion() const {
  UiNode n = LayoutOf(Owner(), UiSystem::Of(GetWorld()).ScreenSize());
  Vec2 size = n.size;
  Vec2 centre = n.LocalCenter();
  if (Panel* p = FindPanel(); p && p->clipping) {
    if (p->clipSize.x != 0 || p->clipSize.y != 0) size = p->clipSize;
    centre += p->clipCenter + p->clipOffset;
  }
  return UiRectF::FromMinMax(centre - size * 0.5f, centre + size * 0.5f);
}

// Starts the walk from a bare node instead of the laid-out one, so the rects come out in own
// space. The object's own rect is left out, and `out` stays untouched when the result is false.
bool ScrollView::ContentBounds(UiRectF& out) const {
  UiNode start;
  start.object = &Owner();
  start.size = LayoutOf(Owner(), UiSystem::Of(GetWorld()).ScreenSize()).size;
  if (const UiRect* r = Owner().GetComponent<UiRect>()) start.pivotFraction = r->pivot;
  bool any = false;
  VisitUiFrom(start, [&](const UiNode& n) {
    if (n.object != &Owner() && (n.size.x != 0 || n.size.y != 0)) {
      const UiRectF r = n.Rect();
      out = any ? out.Union(r) : r;
      any = true;
    }
    return true;
  });
  return any;
}

Vec2 ScrollView::RestrictWithinBounds() {
  UiRectF b;
  if (!ContentBounds(b)) return {};
  const UiRectF v = ViewRegion();
  Vec2 d;
  if (movement != ScrollMovement::Vertical) {
    if (b.w <= v.w) d.x = v.x - b.x;  // left-aligned
    else d.x = std::clamp(0.0f, v.x + v.w - (b.x + b.w), v.x - b.x);
  }
  if (movement != ScrollMovement::Horizontal) {
    if (b.h <= v.h) d.y = (v.y + v.h) - (b.y + b.h);  // top-aligned
    else d.y = std::clamp(0.0f, v.y + v.h - (b.y + b.h), v.y - b.y);
  }
  // The view region moves by -d in own space when the content moves by d.
  if (d.x != 0 || d.y != 0) MoveOwn(d);
  return d;
}

void ScrollView::OnDragBegin(const UiPointerEvent&) {
  dragging_ = true;
  velocity_ = {};
}

void ScrollView::OnDrag(const UiPointerEvent& e) {
  const UiRoot* root = nullptr;
  GameObject* parent = Owner().Parent();
  if (!parent) return;
  UiSystem& ui = UiSystem::Of(GetWorld());
  const Vec2 screen = ui.ScreenSize();
  const UiNode pn = LayoutOf(*parent, screen, &root);
  if (!root) return;
  const float s = root->ScaleFor(screen);
  // Screen y grows downwards and canvas y upwards, hence the sign change. A delta of (20, 10)
  // pixels at root scale 2 becomes (10, -5), and under a parent scale of 0.5 it becomes (20, -10).
  const Vec2 canvasDelta{e.delta.x / s, -e.delta.y / s};
  const Vec2 parentDelta{canvasDelta.x / SafeScale(pn.scale.x), canvasDelta.y / SafeScale(pn.scale.y)};
  const Vec3 before = Owner().LocalPosition();
  Scroll(parentDelta);
  const Vec3 after = Owner().LocalPosition();
  const float dt = GetWorld().GetTime().unscaledDeltaTime;
  if (dt > 0) {
    const Vec3 ls = Owner().LocalScale();
    // Taken from the distance covered after masking and bounds, so dragging against an edge builds
    // up no speed.
    const Vec2 moved{(after.x - before.x) / SafeScale(ls.x), (after.y - before.y) / SafeScale(ls.y)};
    // Smoothed so that one uneven frame does not decide the glide.
    velocity_ = Vec2::Lerp(velocity_, moved / dt, 0.5f);
  }
}

void ScrollView::OnDragEnd(const UiPointerEvent&) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollView::Update() {
  if (dragging_ || (velocity_.x == 0 && velocity_.y == 0)) return;
  const float dt = GetWorld().GetTime().unscaledDeltaTime;
  if (dt <= 0) return;
  MoveOwn(Mask(velocity_ * dt));
  if (restrictWithinBounds) {
    const Vec2 d = RestrictWithinBounds();
    if (d.x != 0) velocity_.x = 0;
    if (d.y != 0) velocity_.y = 0;
  }
  // Raising the rate to dt makes the slowdown independent of frame rate: a rate of 0.25 leaves
  // half the speed after 0.5 s, in one frame or in several.
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
  if (velocity_.Length() < 1.0f) velocity_ = {};
}

SLUICE_REGISTER_COMPONENT(ScrollView);

}  // namespace sluice

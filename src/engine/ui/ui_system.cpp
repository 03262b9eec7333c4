/*
 * Turns one pointer state per frame into handler calls on scene objects. DispatchPointer hit-tests
 * the press, keeps the gesture in weak references and flags between frames, and either follows the
 * hovered object or hands the movement to a scroll view; the release then ends the gesture and
 * clears that state. Hit tests walk the registered roots in drawing order and fall back to the
 * registered world handlers. Calls to pointer handlers pass through Send, which tolerates objects
 * being destroyed by the code it runs.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_forwarder.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/touch_handler.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace sluice {

UiSystem& UiSystem::Of(World& world) {
  if (UiSystem* s = world.GetSystem<UiSystem>()) return *s;
  return *world.AddSystem<UiSystem>(world);
}

// An override counts only when both sides are positive, so setting (0, 0) returns to the engine's
// screen size.
Vec2 UiSystem::ScreenSize() const {
  if (screenSize_.x > 0 && screenSize_.y > 0) return screenSize_;
  return {static_cast<float>(Screen::Width(*world_)), static_cast<float>(Screen::Height(*world_))};
}

namespace {

template <class T>
bool HasEnabled(const GameObject& o) {
  T* t = o.GetComponent<T>();
  return t && t->IsEnabled();
}

// The rect of a UI node that catches touches, if it is touchable.
bool TouchRect(const UiNode& n, UiRectF& rect) {
  const GameObject& o = *n.object;
  if (HasEnabled<Button>(o) || HasEnabled<TouchHandler>(o)) {
    rect = n.Rect();
    return true;
  }
  // Tested after Button and TouchHandler, so an object that also has one of those catches touches
  // over its own rect, not the clip region.
  if (HasEnabled<ScrollView>(o)) {
    rect = n.clipped ? n.clip : n.Rect();
    return true;
  }
  // Over the components themselves: a held pointer hit-tests every frame, and this allocates nothing.
  for (auto& c : o.Components())
    if (auto* w = dynamic_cast<const UiWidget*>(c.get()); w && w->IsEnabled() && w->blocksTouches) {
      rect = n.Rect();
      return true;
    }
  return false;
}

// Appends, and ignores a pointer already present. The order of the list matters: it settles ties
// between equal sorting orders and equal depths.
template <class T>
void Add(std::vector<T*>& v, T* t) {
  if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
}
template <class T>
void Remove(std::vector<T*>& v, T* t) {
  std::erase(v, t);
}

}  // namespace

void UiSystem::Register(UiRoot* root) { Add(roots_, root); }
void UiSystem::Unregister(UiRoot* root) { Remove(roots_, root); }
void UiSystem::Register(TouchHandler* handler) { Add(handlers_, handler); }
void UiSystem::Unregister(TouchHandler* handler) { Remove(handlers_, handler); }

bool UiSystem::ScreenCenterOf(World& world, const std::string& path, Vec2& px, std::string& why) {
  // "Menu/Play/Label" splits into the root name "Menu" and the rest "Play/Label". Without a slash,
  // substr(0, npos) keeps the whole path as the root name.
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  GameObject* found = nullptr;
  for (const auto& scene : world.Scenes()) {
    for (const auto& root : scene->Roots()) {
      if (root->Name() != first) continue;
      found = slash == std::string::npos ? root.get() : root->Find(path.substr(slash + 1));
      if (found) break;
    }
    if (found) break;
  }
  if (!found) {
    why = "no object at '" + path + "'";
    return false;
  }
  if (!found->IsActiveInHierarchy()) {
    why = "'" + path + "' is not active (its screen is not shown)";
    return false;
  }
  const UiRoot* root = nullptr;
  const Vec2 screen = Of(world).ScreenSize();
  const UiNode node = LayoutOf(*found, screen, &root);
  if (!root || !found->GetComponent<UiRect>()) {
    why = "'" + path + "' has no UiRect under a UiRoot";
    return false;
  }
  px = root->CanvasToScreen(node.Rect().Center(), screen);
  return true;
}

std::vector<UiRoot*> UiSystem::SortedRoots() const {
  std::vector<UiRoot*> roots;
  SortRoots(roots);
  return roots;
}

void UiSystem::SortRoots(std::vector<UiRoot*>& out) const {
  // The strict comparison never swaps equals: orders 1, 0, 1 for A, B, C come out as B, A, C, with
  // A still before C.
  out.assign(roots_.begin(), roots_.end());
  // Insertion sort: stable like std::stable_sort, without its temporary buffer (a handful of roots).
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

GameObject* UiSystem::HitTestUi(Vec2 screenPx) const {
  const Vec2 screen = ScreenSize();
  GameObject* hit = nullptr;
  SortRoots(sortedRoots_);
  // Roots run from lowest to highest and every later match overwrites hit, so the last one left is
  // the topmost. The point is converted anew for each root because each has its own scale.
  for (UiRoot* root : sortedRoots_) {
    const Vec2 p = root->ScreenToCanvas(screenPx, screen);
    VisitUi(*root, screen, [&](const UiNode& n) {
      UiRectF r;
      if (n.InsideClip(p) && TouchRect(n, r) && r.Contains(p)) hit = n.object;
      return true;
    });
  }
  return hit;
}

GameObject* UiSystem::HitTestWorld(Vec2 screenPx) const {
  if (handlers_.empty()) return nullptr;
  const Camera* cam = Camera::Main();
  if (!cam || &cam->GetWorld() != world_) return nullptr;
  const Vec2 wp = cam->ScreenToWorldPoint({screenPx.x, screenPx.y, 0}).xy();
  GameObject* best = nullptr;
  float bestZ = 0;
  // A hit test runs no handler code, so the registrations cannot change during the walk.
  for (TouchHandler* h : handlers_) {
    // Handlers beneath a UiRoot belong to HitTestUi; testing them here as well would treat their
    // canvas placement as a world position.
    if (h->Owner().GetComponentInParent<UiRoot>(true)) continue;
    if (!h->ContainsWorldPoint(wp)) continue;
    const float z = h->Owner().Position().z;
    // The <= lets a later registration win a tie: depths 2, 1, 1 pick the third handler.
    if (!best || z <= bestZ) {
      best = &h->Owner();
      bestZ = z;
    }
  }
  return best;
}

GameObject* UiSystem::HitTest(Vec2 screenPx) const {
  if (GameObject* g = HitTestUi(screenPx)) return g;
  return HitTestWorld(screenPx);
}

template <class Fn>
void UiSystem::Send(GameObject* target, Fn fn) {
  if (!target) return;
  Ref<GameObject> guard(target);
  // Handlers may destroy the target or its components, so the list is copied as weak references
  // first, and each entry is checked again just before its call. A component disabled by an
  // earlier handler is therefore skipped.
  std::vector<Ref<Component>> comps;
  for (auto& c : target->Components()) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    if (!guard) return;
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<UiPointerHandler*>(c)) fn(*h);
  }
}

void UiSystem::DispatchPointer(World&) {
  Input* input = world_->GetSystem<Input>();
  if (!input) return;
  const PointerState p = input->Pointer();

  UiPointerEvent ev;
  ev.position = p.position;

  // Press, movement and release are handled in sequence, so a tap that starts and ends within one
  // frame still gets its down, up and click.
  if (p.down) {
    // A press without a release in between (a lost release) ends the previous gesture first.
    if (down_ && dragging_ && dragTarget_) {
      ev.pressPosition = pressPosition_;
      if (ScrollView* sv = dragTarget_.Get()) sv->OnDragEnd(ev);
    }
    GameObject* hit = HitTest(p.position);
    if (hit) input->ClaimForUi();
    pressed_ = hit;
    over_ = hit;
    dragTarget_ = nullptr;
    pressPosition_ = lastPosition_ = p.position;
    exited_ = dragging_ = cancelled_ = false;
    down_ = true;
    ev.pressPosition = pressPosition_;
    if (hit) {
      // A touch on a scrolling list's item catches the list, as a touch on the list itself does.
      if (auto* f = hit->GetComponent<DragForwarder>(); f && f->IsActiveAndEnabled())
        if (ScrollView* sv = f->Target()) sv->StopMomentum();
    }
    Send(hit, [&](UiPointerHandler& h) { h.OnPointerDown(ev); });
  }
  if (!down_) return;
  ev.pressPosition = pressPosition_;
  ev.delta = p.position - lastPosition_;
  lastPosition_ = p.position;

  // Distance is measured from the press, not from the last frame. With the default threshold of
  // 12, an offset of (9, 8) is about 12.04 and starts a drag, while (7, 9) is about 11.4 and does
  // not. dragging_ is set even when no scroll view is found, so the search runs once per gesture.
  if (!dragging_ && (p.position - pressPosition_).Length() > dragThreshold) {
    dragging_ = true;
    ScrollView* sv = nullptr;
    if (GameObject* g = pressed_.Get()) {
      // A forwarder's target takes precedence over a ScrollView on the pressed object itself.
      if (auto* f = g->GetComponent<DragForwarder>(); f && f->IsActiveAndEnabled()) sv = f->Target();
      if (!sv) {
        if (auto* own = g->GetComponent<ScrollView>(); own && own->IsActiveAndEnabled()) sv = own;
      }
    }
    if (sv && sv->IsActiveAndEnabled()) {
      dragTarget_ = sv;
      // Set before the cancel is sent, so PressedObject already returns nullptr inside those
      // handlers.
      cancelled_ = true;
      Send(pressed_.Get(), [&](UiPointerHandler& h) { h.OnPointerCancel(); });
      UiPointerEvent begin = ev;
      begin.delta = p.position - pressPosition_;  // the movement that crossed the threshold scrolls too
      sv->OnDragBegin(begin);
      // Fetched again through the weak reference, since OnDragBegin may have destroyed the scroll
      // view.
      if (ScrollView* t = dragTarget_.Get()) t->OnDrag(begin);
      // This frame's movement is already part of begin.delta; zeroing it keeps the OnDrag below
      // from applying it twice.
      ev.delta = {};
    }
  }
  if (cancelled_) {
    if (ScrollView* t = dragTarget_.Get(); t && (ev.delta.x != 0 || ev.delta.y != 0)) t->OnDrag(ev);
  } else if (p.held || p.up) {
    GameObject* hover = HitTest(p.position);
    // Enter, exit and drag-over are sent only when the hovered object changes, not on every frame
    // the pointer rests on it.
    if (hover != over_.Get()) {
      GameObject* previous = over_.Get();
      over_ = hover;
      GameObject* pressed = pressed_.Get();
      if (pressed && previous == pressed) {
        // Stays set until the next press, so sliding off a button and back gives OnPointerUp with
        // over true but no click.
        exited_ = true;
        Send(pressed, [&](UiPointerHandler& h) { h.OnPointerExit(ev); });
      }
      if (hover && hover == pressed) Send(hover, [&](UiPointerHandler& h) { h.OnPointerEnter(ev); });
      else if (hover && p.held) Send(hover, [&](UiPointerHandler& h) { h.OnPointerDragOver(ev); });
    }
  }

  // Also ends the gesture when the pointer is no longer held but no up was reported.
  if (p.up || !p.held) {
    down_ = false;
    if (cancelled_) {
      if (ScrollView* t = dragTarget_.Get()) t->OnDragEnd(ev);
    } else if (GameObject* pressed = pressed_.Get()) {
      const bool over = over_.Get() == pressed;
      // OnPointerUp may destroy the object; the click is sent only if this reference is still
      // alive.
      Ref<GameObject> keep(pressed);
      Send(pressed, [&](UiPointerHandler& h) { h.OnPointerUp(ev, over); });
      if (over && !exited_ && keep) Send(keep.Get(), [&](UiPointerHandler& h) { h.OnPointerClick(ev); });
    }
    pressed_ = nullptr;
    over_ = nullptr;
    dragTarget_ = nullptr;
    dragging_ = cancelled_ = false;
  }
}

}  // namespace sluice

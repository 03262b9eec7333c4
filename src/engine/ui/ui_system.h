#pragma once
// UiSystem: the per-world state of the UI toolkit: the screen size, the pointer source, and the
// pointer dispatch of ui_pointer.h to UI objects (under a UiRoot) and to world-space TouchHandlers.
//
// It is made on demand (UiSystem::Of) and runs its dispatch once per frame from the Update of the
// first UI component that asks (UiRoot, TouchHandler, ScrollView), so pointer handlers run during the
// per-frame step like any other game code.
//
// Touchable UI objects: those with an enabled Button, TouchHandler or ScrollView (its clip region), and
// widgets with blocksTouches. The topmost wins: the later in drawing order (root sortingOrder, then
// hierarchy order under a root). World-space TouchHandlers are tried only when no UI object is hit;
// among them the nearest to the camera (smallest z) wins, the one enabled last on ties.
//
// Roots and world-space handlers register themselves while active and enabled, so finding them costs
// nothing per frame whatever the size of the scene.

#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_pointer.h"
#include "engine/world.h"

namespace sluice {

class GameObject;
class ScrollView;
class TouchHandler;
class UiRoot;

class UiSystem : public EngineSystem {
 public:
  // The world's UI system, added if it has none.
  static UiSystem& Of(World& world);

  explicit UiSystem(World& world) : world_(&world) {}

  // Screen size in pixels: the size set here, else the engine's Screen (which the renderer keeps at
  // the size it draws into, and which is 1080x1920 headless, so layouts come out in reference pixels).
  Vec2 ScreenSize() const;
  void SetScreenSize(Vec2 px) { screenSize_ = px; }

  // Where the pointer comes from; read once per frame. By default the world's Input system (the
  // engine's primary pointer, fed by the window or a ScriptedPointer); with neither, the pointer is
  // never down.
  void SetPointerSource(std::function<UiPointerState()> source) { source_ = std::move(source); }
  // Screen pixels to a world-space point, for world-space TouchHandlers; false when there is no
  // camera. By default the main camera (Camera::Main); with no camera world handlers are never hit.
  void SetScreenToWorld(std::function<bool(Vec2 screenPx, Vec2& world)> fn) { screenToWorld_ = std::move(fn); }

  // Movement (screen pixels) after which a press becomes a drag.
  float dragThreshold = 12;

  // Runs this frame's pointer dispatch unless it already ran this frame.
  void ProcessFrame();

  // The topmost touchable object at a screen point (UI first, then world-space handlers), or nullptr.
  GameObject* HitTest(Vec2 screenPx) const;
  // The object the pointer went down on, while it is held (nullptr otherwise or once a scroll view
  // took the drag).
  GameObject* PressedObject() const { return cancelled_ ? nullptr : pressed_.Get(); }
  bool IsDragging() const { return dragging_; }

  // The active roots by sortingOrder (equal orders: the one enabled first first).
  std::vector<UiRoot*> SortedRoots() const;

  // Called by UiRoot and TouchHandler from OnEnable / OnDisable.
  void Register(UiRoot* root);
  void Unregister(UiRoot* root);
  void Register(TouchHandler* handler);
  void Unregister(TouchHandler* handler);

 private:
  GameObject* HitTestUi(Vec2 screenPx) const;
  GameObject* HitTestWorld(Vec2 screenPx) const;
  template <class Fn>
  void Send(GameObject* target, Fn fn);

  World* world_;
  Vec2 screenSize_;
  std::function<UiPointerState()> source_;
  std::function<bool(Vec2, Vec2&)> screenToWorld_;
  uint64_t lastFrame_ = ~0ull;
  std::vector<UiRoot*> roots_;
  std::vector<TouchHandler*> handlers_;

  Ref<GameObject> pressed_;
  Ref<GameObject> over_;       // touchable object under the held pointer
  Ref<ScrollView> dragTarget_;
  Vec2 pressPosition_, lastPosition_;
  bool exited_ = false;        // the pointer left the pressed object since the press
  bool dragging_ = false;
  bool cancelled_ = false;     // a scroll view took the drag
  bool down_ = false;
};

}  // namespace sluice

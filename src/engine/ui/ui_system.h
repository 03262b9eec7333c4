#pragma once
// UiSystem: the per-world state of the UI toolkit: the screen size and the pointer dispatch of
// ui_pointer.h to UI objects (under a UiRoot) and to world-space TouchHandlers.
//
// It is made on demand (UiSystem::Of). Once per frame, right after Input has read the pointer and
// before any component starts or updates (DispatchPointer, docs/frame.md), it dispatches the world's
// Input pointer; a press that hits a touchable object is claimed for the UI (Input::ClaimForUi), so
// the game's view of the pointer (Input::GamePointer) never sees it, its hold or its release.
//
// Touchable UI objects: those with an enabled Button, TouchHandler or ScrollView (its clip region), and
// widgets with blocksTouches. The topmost wins: the later in drawing order (root sortingOrder, then
// hierarchy order under a root). World-space TouchHandlers are tried only when no UI object is hit;
// among them the nearest to the camera (smallest z) wins, the one enabled last on ties.
//
// Roots and world-space handlers register themselves while active and enabled, so finding them costs
// nothing per frame whatever the size of the scene.

#include <string>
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

  // Movement (screen pixels) after which a press becomes a drag.
  float dragThreshold = 12;

  // This frame's dispatch of the world's Input pointer (nothing when the world has no Input).
  void DispatchPointer(World& world) override;

  // The topmost touchable object at a screen point (UI first, then world-space handlers, seen
  // through the main camera, Camera::Main), or nullptr.
  GameObject* HitTest(Vec2 screenPx) const;
  // The object the pointer went down on, while it is held (nullptr otherwise or once a scroll view
  // took the drag).
  GameObject* PressedObject() const { return cancelled_ ? nullptr : pressed_.Get(); }
  bool IsDragging() const { return dragging_; }

  // The screen point (pixels, y down) at the centre of the rect of the UI object at `path`: object
  // names joined by '/', from a root of a loaded scene (the first root of that name that has the rest
  // of the path), laid out on this world's screen (ScreenSize). False, with the reason in `why`, when
  // no object has the path, it is inactive, or it has no UiRect under a UiRoot.
  static bool ScreenCenterOf(World& world, const std::string& path, Vec2& px, std::string& why);

  // The active roots by sortingOrder (equal orders: the one enabled first first).
  std::vector<UiRoot*> SortedRoots() const;

  // Called by UiRoot and TouchHandler from OnEnable / OnDisable.
  void Register(UiRoot* root);
  void Unregister(UiRoot* root);
  void Register(TouchHandler* handler);
  void Unregister(TouchHandler* handler);

 private:
  // The active roots by sortingOrder into `out` (its storage is reused).
  void SortRoots(std::vector<UiRoot*>& out) const;
  GameObject* HitTestUi(Vec2 screenPx) const;
  GameObject* HitTestWorld(Vec2 screenPx) const;
  template <class Fn>
  void Send(GameObject* target, Fn fn);

  World* world_;
  Vec2 screenSize_;
  std::vector<UiRoot*> roots_;
  mutable std::vector<UiRoot*> sortedRoots_;  // HitTestUi's scratch, so a hit test allocates nothing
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

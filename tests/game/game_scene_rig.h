#pragma once
// The real game scene (scenes/GamePlay with the repository's assets) on a 1080x1920 screen, a
// preference store of the test's choosing and the local ad network without load delays, for the
// tests of the screens and the tutorial. Start() loads the scene and runs its first frame (and, by
// default, a second one for the ad network).

#include <memory>

#include "core/game.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/input/scripted_pointer.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "services/ads_manager.h"
#include "services/local_ad_panel.h"
#include "services/local_ad_provider.h"
#include "services/quillet_bridge.h"

namespace sluice::testing {

class GameSceneRig {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  // Real seconds a rewarded video must play to be earned.
  static constexpr float kAdCountdown = 0.5f;

  // With `settle`, one more frame lets the ad network initialise and load its first ads.
  void Start(AdFill fill = AdFill::Fill, bool settle = true) {
    Screen::SetSize(1080, 1920);
    provider.reset();
    world = std::make_unique<World>();
    store->MakeCurrent();
    library = std::make_unique<AssetLibrary>();
    library->MakeCurrent();
    input = &Input::Ensure(*world);
    if (!library->LoadScene("scenes/GamePlay", world.get())) return;
    PhysicsWorld::Ensure(*world);
    provider = std::make_shared<LocalAdProvider>(LocalAdProvider::Settings{fill, 0, kAdCountdown});
    if (QuilletBridge* services = QuilletBridge::instance.Get()) services->ads->SetProvider(provider);
    world->Step(kFrame);
    if (settle) Settle();
    game = Game::Instance.Get();
  }

  // One frame after the ad network's worker has said all it had to say.
  void Settle() {
    if (provider) provider->WaitIdle();
    world->Step(kFrame);
    if (provider) provider->WaitIdle();
  }
  void RunFor(double seconds, float frame = kFrame) {
    for (double until = world->GetTime().realTime + seconds; world->GetTime().realTime < until;) world->Step(frame);
  }
  template <class F>
  double RunUntilTrue(F done, double limit) {
    const double from = world->GetTime().realTime;
    while (!done() && world->GetTime().realTime - from < limit) world->Step(kFrame);
    return world->GetTime().realTime - from;
  }
  // Screen pixels of a canvas point (reference pixels from the screen's centre, y up) on 1080x1920.
  static Vec2 CanvasToScreen(Vec2 canvas) { return {540 + canvas.x, 960 - canvas.y}; }
  Vec2 ScreenOf(Vec3 worldPoint) const { return Camera::Main()->WorldToScreenPoint(worldPoint).xy(); }
  ScriptedPointer& Pointer() { return input->Script(); }
  // Runs frames until the pointer's script is done, then one more.
  void PlayPointer() {
    RunUntilTrue([&] { return Pointer().Done(); }, 5);
    world->Step(kFrame);
  }

  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  std::unique_ptr<AssetLibrary> library;
  std::unique_ptr<World> world;
  std::shared_ptr<LocalAdProvider> provider;
  Input* input = nullptr;
  Game* game = nullptr;
};

}  // namespace sluice::testing

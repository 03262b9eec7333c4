#pragma once
// The real game scene (scenes/GamePlay) with its screens, a store in memory and the pointer, for the
// tests of the menus, the level selection, the shop, the settings and the back key. The tutorial
// counts as played unless the test says otherwise, so the first frame shows the main menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game.h"
#include "engine/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"
#include "ui/game_ui.h"

namespace sluice::testing {

class MenuScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  MenuScene() {
    store_->MakeCurrent();
    library_.MakeCurrent();
    input_ = &Input::Ensure(world_);
  }

  // Loads the game scene and runs its first frame (Game shows the main menu or starts the tutorial).
  // `beforeStart` runs between the load and that frame (a test's ad provider, a seeded store).
  template <class Fn>
  void Load(Fn beforeStart, bool tutorialPlayed = true) {
    DataPlayer::SetIsPlayTutorial(tutorialPlayed);
    ASSERT_NE(library_.LoadScene("scenes/GamePlay", &world_), nullptr);
    PhysicsWorld::Ensure(world_);
    beforeStart();
    world_.Step(kFrame);
  }
  void Load() {
    Load([] {});
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Step(kFrame);
  }
  void Seconds(double s) {
    for (double until = world_.GetTime().time + s; world_.GetTime().time < until;) world_.Step(kFrame);
  }

  GameObject* Find(const std::string& path) {
    GameObject* ui = world_.FindObject("UI");
    GameObject* o = ui ? ui->Find(path) : nullptr;
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  template <class T>
  T* Screen(const std::string& path) {
    GameObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // The screen point at the centre of a UI object's rect.
  Vec2 PointOn(GameObject& o) {
    const Vec2 screen = UiSystem::Of(world_).ScreenSize();
    const UiRoot* root = nullptr;
    const UiNode n = LayoutOf(o, screen, &root);
    EXPECT_NE(root, nullptr) << o.Name();
    return root ? root->CanvasToScreen(n.Rect().Center(), screen) : Vec2{};
  }
  // Press on the object, then release there (a click), one frame each.
  void Tap(GameObject& o) {
    const Vec2 p = PointOn(o);
    input_->Press(p);
    world_.Step(kFrame);
    input_->Release();
    world_.Step(kFrame);
  }
  void PressBack() {
    input_->PressBack();
    world_.Step(kFrame);
  }

  // A screen is shown: its gate open and its panel on.
  static bool Shown(const GameUI* s) { return s && s->canClick && s->panel && s->panel->Owner().IsActiveInHierarchy(); }
  // The click sound (or any one-shot) sounds now.
  bool ClickSounds() const {
    const SoundAndMusicController* c = SoundAndMusicController::Instance.Get();
    return c && c->soundBox && c->soundBox->IsPlaying();
  }
  // Lets every one-shot end.
  void Quiet() {
    for (int i = 0; i < 120 && ClickSounds(); ++i) world_.Step(kFrame);
  }

  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  AssetLibrary library_;
  World world_;
  Input* input_ = nullptr;
  LogCapture log_;
};

}  // namespace sluice::testing

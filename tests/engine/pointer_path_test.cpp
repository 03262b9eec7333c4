// One pointer path per frame: Input reads the pointer, the UI takes it first, and the game's view
// (Input::GamePointer) reports only the presses that no UI object took.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/touch_handler.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Reads the game's view of the pointer in its Update, as the input controller does.
class GameReader : public Component {
  SLUICE_COMPONENT(GameReader)
 public:
  std::vector<std::string>* log = nullptr;
  void Update() override {
    const PointerState p = Input::GamePointer();
    std::string s = "game:";
    if (p.down) s += "D";
    if (p.held) s += "H";
    if (p.up) s += "U";
    log->push_back(s);
  }
};

// A 1080x1920 screen and a main camera with 100 pixels per world unit, centred on the origin, so the
// screen point (540 + 100 x, 960 - 100 y) lies over the world point (x, y); a HUD button covers the
// screen's centre 200x200 pixels (world -1..1 on both axes).
struct PointerPathFixture : ::testing::Test {
  World world;
  Input& input = Input::Ensure(world);
  std::vector<std::string> log;
  Button* button = nullptr;
  GameObject* canvas = nullptr;

  void SetUp() override {
    Screen::SetSize(1080, 1920);
    UiSystem::Of(world).SetScreenSize({1080, 1920});
    GameObject* cam = world.CreateObject("Main Camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 9.6f;
    canvas = world.CreateObject("hud");
    canvas->AddComponent<UiRoot>();
    GameObject* b = world.CreateObject("btn_pause", canvas);
    UiRect::Ensure(*b).size = {200, 200};
    button = b->AddComponent<Button>();
    button->onPress.Subscribe([this](bool down) { log.push_back(down ? "ui:press" : "ui:release"); });
    button->onClick.Subscribe([this] { log.push_back("ui:click"); });
    world.CreateObject("controller")->AddComponent<GameReader>()->log = &log;
    world.Step(kFrame);
    log.clear();
  }
  static Vec2 Px(float x, float y) { return {540 + 100 * x, 960 - 100 * y}; }
  // Runs one frame and returns what it logged.
  std::string Frame() {
    log.clear();
    world.Step(kFrame);
    std::string s;
    for (auto& e : log) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

TEST_F(PointerPathFixture, APressOnTheButtonIsTheUisUntilItsRelease) {
  input.Press(Px(0.5f, 0.5f));
  EXPECT_EQ(Frame(), "ui:press game:") << "the UI runs before Update and the game sees no press";
  EXPECT_TRUE(input.UiOwnsPointer());
  input.Move(Px(4, 4));  // off the button, over the world
  EXPECT_EQ(Frame(), "ui:release game:") << "sliding off keeps the press the UI's";
  input.Release();
  EXPECT_EQ(Frame(), "game:") << "nor does the game see its release";
  EXPECT_EQ(Frame(), "game:");
  EXPECT_FALSE(input.UiOwnsPointer());
  EXPECT_TRUE(Input::PointerPosition() == Px(4, 4)) << "the position is the pointer's all along";

  // A press beside the button is the game's, from press to release, even over the button.
  input.Press(Px(3, 0));
  EXPECT_EQ(Frame(), "game:DH");
  input.Move(Px(0, 0));
  EXPECT_EQ(Frame(), "game:H");
  input.Release();
  EXPECT_EQ(Frame(), "game:U");
  EXPECT_EQ(button->IsPressed(), false);
}

TEST_F(PointerPathFixture, TapsGoToWhatTheyLandOn) {
  input.Press(Px(0, 0));
  input.Release();
  EXPECT_EQ(Frame(), "ui:press ui:release ui:click game:");
  input.Press(Px(-2, -2));
  input.Release();
  EXPECT_EQ(Frame(), "game:DU") << "a claim ends with its gesture";
  // A release and a new press between two frames: the new press is judged afresh.
  input.Press(Px(0, 0));
  EXPECT_EQ(Frame(), "ui:press game:");
  input.Release();
  input.Press(Px(-2, -2));
  const std::string s = Frame();
  EXPECT_NE(s.find("game:D"), std::string::npos) << s;
}

TEST_F(PointerPathFixture, WhatTakesAPress) {
  struct Case {
    const char* name;
    void (*make)(World&, GameObject* canvas);
    bool claimed;
  };
  const Case cases[] = {
      {"a dialog background that blocks touches", [](World& w, GameObject* c) {
         GameObject* o = w.CreateObject("curtain", c);
         UiRect::Ensure(*o).size = {1080, 1920};
         o->AddComponent<UiSprite>()->blocksTouches = true;
       }, true},
      {"a plain sprite", [](World& w, GameObject* c) {
         GameObject* o = w.CreateObject("art", c);
         UiRect::Ensure(*o).size = {1080, 1920};
         o->AddComponent<UiSprite>();
       }, false},
      {"a button that is not interactable", [](World& w, GameObject* c) {
         GameObject* o = w.CreateObject("locked", c);
         UiRect::Ensure(*o).size = {1080, 1920};
         o->AddComponent<Button>()->interactable = false;
       }, true},
      {"a disabled button", [](World& w, GameObject* c) {
         GameObject* o = w.CreateObject("off", c);
         UiRect::Ensure(*o).size = {1080, 1920};
         o->AddComponent<Button>()->SetEnabled(false);
       }, false},
      {"a world-space touch handler", [](World& w, GameObject*) {
         GameObject* o = w.CreateObject("Button_Start");
         o->SetLocalPosition({3, 3, 0});
         o->AddComponent<TouchHandler>()->size = {2, 2};
       }, true},
  };
  for (const Case& c : cases) {
    World& w = world;
    c.make(w, canvas);
    Frame();
    input.Press(Px(3, 3));
    EXPECT_EQ(Frame(), c.claimed ? "game:" : "game:DH") << c.name;
    input.Release();
    Frame();
    for (auto* o : {w.FindObject("curtain"), w.FindObject("art"), w.FindObject("locked"), w.FindObject("Button_Start")})
      if (o) w.DestroyImmediate(o);
    if (GameObject* off = canvas->Find("off")) w.DestroyImmediate(off);
  }
}

// With no UI at all the game's view is the whole pointer.
TEST(PointerPath, WithoutUiTheGameSeesEverything) {
  World world;
  Input& input = Input::Ensure(world);
  input.Script().Tap({10, 10}).Wait(1).Press({20, 20});
  world.Step(kFrame);
  EXPECT_TRUE(Input::GamePointer().down && Input::GamePointer().up);
  world.Step(kFrame);
  const PointerState p = Input::GamePointer();
  EXPECT_TRUE(p.down && p.held && !p.up);
  EXPECT_TRUE(p.position == (Vec2{20, 20}));
}

}  // namespace
}  // namespace sluice

// The primary pointer: SDL mouse and touch events merged into one pointer read frame by frame, and
// the scripted pointer that drives it in tests and `sim`.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/world.h"

namespace sluice {
namespace {

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The pointer as a frame sees it: "D" pressed, "U" released, "H" held, then the position.
std::string Seen(World& world) {
  world.Step(1.0f / 60);
  std::string s;
  if (Input::PointerDown()) s += "D";
  if (Input::PointerUp()) s += "U";
  if (Input::PointerHeld()) s += "H";
  const Vec2 p = Input::PointerPosition();
  return s + " " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { input = &Input::Ensure(world); }
  void Feed(const SDL_Event& e) { input->HandleEvent(e); }
  World world;
  Input* input = nullptr;
};

TEST_F(InputTest, MouseButtonIsThePointer) {
  EXPECT_EQ(Seen(world), " 0,0");
  Feed(MouseMotion(10, 20));
  EXPECT_EQ(Seen(world), " 10,20") << "hovering moves it";
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  EXPECT_EQ(Seen(world), "DH 100,200");
  Feed(MouseMotion(150, 250));
  EXPECT_EQ(Seen(world), "H 150,250");
  EXPECT_EQ(Seen(world), "H 150,250") << "pressed and released hold for one frame only";
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_RIGHT));
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_RIGHT));
  EXPECT_EQ(Seen(world), "H 150,250") << "other buttons are not the pointer";
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 160, 260));
  EXPECT_EQ(Seen(world), "U 160,260");
  EXPECT_EQ(Seen(world), " 160,260") << "the position stays where it was last seen";
  // A click between two frames: pressed and released in the same frame.
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 6));
  Feed(MouseButton(SDL_MOUSEBUTTONUP, 5, 6));
  EXPECT_EQ(Seen(world), "DU 5,6");
}

TEST_F(InputTest, FirstFingerIsThePointerAndTouchCoordinatesAreScaledToTheScreen) {
  Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  // The mouse events SDL makes from touches, and a second finger, are ignored.
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  Feed(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
  EXPECT_EQ(Seen(world), "DH 540,480");
  Feed(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
  Feed(MouseMotion(3, 3, SDL_TOUCH_MOUSEID));
  Feed(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
  EXPECT_EQ(Seen(world), "H 540,960");
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1));  // a real mouse while a finger holds the pointer
  Feed(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  EXPECT_EQ(Seen(world), "H 540,960");
  Feed(Finger(SDL_FINGERUP, 7, 1, 1));
  EXPECT_EQ(Seen(world), "U 1080,1920");
  // Once it is lifted the next finger down is the pointer.
  Feed(Finger(SDL_FINGERDOWN, 9, 0, 0));
  EXPECT_EQ(Seen(world), "DH 0,0");
  // Touch events SDL makes from the mouse are ignored.
  Feed(Finger(SDL_FINGERUP, 9, 0, 0, SDL_MOUSE_TOUCHID));
  EXPECT_EQ(Seen(world), "H 0,0");
}

TEST_F(InputTest, ScriptedPointerFeedsTheSameInterfaceFrameByFrame) {
  input->Script().Press({100, 100}).Drag({200, 300}, 4).Release().Wait(2).Tap({7, 8}).Wait(1).MoveTo({9, 9});
  std::vector<std::string> frames;
  while (!input->Script().Done() && frames.size() < 20) frames.push_back(Seen(world));
  EXPECT_EQ(frames, (std::vector<std::string>{
                        "DH 100,100",  // pressed where it was put down
                        "H 125,150", "H 150,200", "H 175,250",
                        "U 200,300",   // the last move and the release
                        " 200,300",
                        "DU 7,8",      // two frames later: a tap
                        " 9,9",        // and a move one frame after it
                    }));
  // With no window the same state can be fed raw.
  input->Press({1, 2});
  EXPECT_EQ(Seen(world), "DH 1,2");
  input->Release();
  input->Release();
  EXPECT_EQ(Seen(world), "U 1,2");
}

// Escape and the phone's back button press the back key for the one frame after they went down; key
// repeats and other keys do not, and the pointer is left alone.
TEST_F(InputTest, TheBackKeyIsPressedForOneFrame) {
  auto key = [](SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  };
  std::vector<bool> seen;
  const SDL_Event feeds[] = {key(SDL_SCANCODE_ESCAPE), key(SDL_SCANCODE_ESCAPE, 1), key(SDL_SCANCODE_AC_BACK),
                             key(SDL_SCANCODE_A)};
  for (const SDL_Event& e : feeds) {
    Feed(e);
    EXPECT_EQ(Seen(world), " 0,0");
    seen.push_back(Input::BackPressed());
  }
  Seen(world);
  seen.push_back(Input::BackPressed());
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(InputTest, AWorldWithoutInputReadsNothing) {
  World bare;
  EXPECT_FALSE(Input::BackPressed());
  EXPECT_FALSE(Input::PointerDown());
  EXPECT_FALSE(Input::PointerHeld());
  EXPECT_EQ(Input::PointerPosition(), (Vec2{}));
  EXPECT_FALSE(Input::BackPressed());
  world.MakeCurrent();
}

}  // namespace
}  // namespace sluice

/*
 * Collects mouse, touch, back-key and scripted input in pending fields, then publishes it as one
 * fixed state per frame. HandleEvent filters SDL events by the source that owns the current press
 * and hands pixel positions to Press, Move and Release, the same calls the script player uses.
 * BeginFrame runs the scripts, copies the pending fields and clears the one-frame edges. The
 * static readers fall back to false or the origin when the current world has no Input.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include "engine/camera.h"
#include "engine/input/pointer_script.h"

namespace sluice {

namespace {

// Mouse positions come in window points; the screen is measured in drawable pixels.
Vec2 MousePixels(Uint32 windowId, int x, int y) {
  // The scale stays 1 when the window is not found or a size is zero, so nothing divides by zero.
  // A window 800 points wide with 1600 drawable pixels gives sx = 2, and x = 100 becomes 200.
  float sx = 1, sy = 1;
  if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
      sx = static_cast<float>(dw) / static_cast<float>(ww);
      sy = static_cast<float>(dh) / static_cast<float>(wh);
    }
  }
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// SDL gives finger coordinates as fractions of the window, so x = 0.5 on a screen 1080 wide
// becomes 540.
Vec2 TouchPixels(float x, float y) {
  return {x * static_cast<float>(Screen::Width()), y * static_cast<float>(Screen::Height())};
}

}  // namespace

Input* Input::Get() {
  World* w = World::Current();
  return w ? w->GetSystem<Input>() : nullptr;
}

Input& Input::Ensure(World& world) {
  if (Input* i = world.GetSystem<Input>()) return *i;
  return *world.AddSystem<Input>();
}

bool Input::PointerDown() {
  Input* i = Get();
  return i && i->down_;
}

bool Input::PointerUp() {
  Input* i = Get();
  return i && i->up_;
}

bool Input::PointerHeld() {
  Input* i = Get();
  return i && i->held_;
}

Vec2 Input::PointerPosition() {
  Input* i = Get();
  return i ? i->position_ : Vec2{};
}

bool Input::BackPressed() {
  Input* i = Get();
  return i && i->back_;
}

PointerState Input::GamePointer() {
  Input* i = Get();
  return i ? i->Game() : PointerState{};
}

PointerState Input::Game() const {
  if (!uiClaimed_) return Pointer();
  return {false, false, false, position_};
}

void Input::ClaimForUi() {
  if (down_) uiClaimed_ = true;
}

void Input::Press(Vec2 pixels) {
  pendingDown_ = true;
  pendingHeld_ = true;
  pendingPosition_ = pixels;
}

void Input::Move(Vec2 pixels) { pendingPosition_ = pixels; }

void Input::Release() {
  // Without a held press there is no up edge, so a stray "up" in a script releases nothing.
  if (!pendingHeld_) return;
  pendingUp_ = true;
  pendingHeld_ = false;
}

bool Input::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also send mouse events made from touches; skipping them keeps one tap from being
      // handled twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || source_ != Source::None)
        return false;
      source_ = Source::Mouse;
      Press(MousePixels(e.button.windowID, e.button.x, e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Touch) return false;
      Move(MousePixels(e.motion.windowID, e.motion.x, e.motion.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || source_ != Source::Mouse)
        return false;
      source_ = Source::None;
      // The move comes before the release so that the frame reporting the release also has its
      // final position.
      Move(MousePixels(e.button.windowID, e.button.x, e.button.y));
      Release();
      return true;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || source_ != Source::None) return false;
      source_ = Source::Touch;
      finger_ = e.tfinger.fingerId;
      Press(TouchPixels(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      if (source_ != Source::Touch || e.tfinger.fingerId != finger_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID)
        return false;
      Move(TouchPixels(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERUP:
      if (source_ != Source::Touch || e.tfinger.fingerId != finger_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID)
        return false;
      source_ = Source::None;
      Move(TouchPixels(e.tfinger.x, e.tfinger.y));
      Release();
      return true;
    case SDL_KEYDOWN:
      if (e.key.repeat ||
          (e.key.keysym.scancode != SDL_SCANCODE_ESCAPE && e.key.keysym.scancode != SDL_SCANCODE_AC_BACK))
        return false;
      PressBack();
      return true;
    default:
      return false;
  }
}

Input::Input() = default;
Input::~Input() = default;

void Input::Play(PointerScript script, double origin) {
  player_ = std::make_unique<PointerScriptPlayer>(std::move(script), origin);
}

void Input::BeginFrame(World& world) {
  // Scripts feed the pending fields before they are copied below, so their input shows in this
  // same frame.
  script_.Advance(*this);
  if (player_) player_->Advance(*this, world, world.GetTime().time);
  // A claim lasts through the frame that reads its release; a new press starts unclaimed.
  if (!held_ || pendingDown_) uiClaimed_ = false;
  down_ = pendingDown_;
  up_ = pendingUp_;
  held_ = pendingHeld_;
  position_ = pendingPosition_;
  back_ = pendingBack_;
  // pendingHeld_ and pendingPosition_ are kept, so a hold lasts until Release. A tap between two
  // frames gives down and up true with held false.
  pendingDown_ = pendingUp_ = pendingBack_ = false;
}

}  // namespace sluice

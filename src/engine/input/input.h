#pragma once
// Input: the primary pointer, the one the game reads. It is the first finger down on a touch screen,
// else the left mouse button; while it is held, other fingers and buttons are ignored. The window
// loop hands SDL events to HandleEvent between frames; the ScriptedPointer (Script()), a timed
// pointer script (Play(), pointer_script.h) and the raw feeds (Press, Move, Release) drive the same
// state without SDL.
//
// At the start of each frame (BeginFrame) what arrived since the last frame becomes the frame's
// pointer state: pressed this frame, released this frame (both when a tap came and went between two
// frames), held, and the position in screen pixels (origin top-left, y down). The position stays
// where the pointer was last seen after a release; a mouse hovering with no button moves it too.
//
// The back key: Escape on a keyboard, the phone's back button (SDL_SCANCODE_AC_BACK), or a script's
// "back" event. BackPressed() is true in the one frame after it went down (key repeats do not count).
//
// One pointer, two readers. Right after BeginFrame the UI takes the pointer first (UiSystem's
// DispatchPointer): a press that lands on a touchable UI object is claimed (ClaimForUi) and stays the
// UI's until its release. The game reads GamePointer(), which reports neither a claimed press, nor
// its hold, nor its release; its position is always the pointer's. PointerDown() and the other
// statics report the whole pointer, claimed presses included, for the UI and for tools.
//
//   world.AddSystem<Input>();                        // once, before the first frame
//   if (Input::GamePointer().down) ...               // in a game component's Update
//
// Main thread only.

#include <memory>

#include "engine/input/scripted_pointer.h"
#include "engine/math.h"
#include "engine/world.h"

union SDL_Event;

namespace sluice {

struct PointerScript;
class PointerScriptPlayer;

// One frame's pointer: pressed this frame, released this frame, held now, position in screen pixels.
struct PointerState {
  bool down = false;
  bool up = false;
  bool held = false;
  Vec2 position;
};

class Input final : public EngineSystem {
 public:
  // The current world's input system, or nullptr.
  static Input* Get();
  // The world's input system, added when missing.
  static Input& Ensure(World& world);

  // The current world's pointer this frame (false / the origin when the world has no Input).
  static bool PointerDown();
  static bool PointerUp();
  static bool PointerHeld();
  static Vec2 PointerPosition();
  // The current world's pointer as the game sees it: a press the UI claimed, its hold and its release
  // read false. All false / the origin when the world has no Input.
  static PointerState GamePointer();
  // The current world's back key went down since the last frame (Escape or SDL_SCANCODE_AC_BACK);
  // false when the world has no Input.
  static bool BackPressed();

  bool Down() const { return down_; }
  bool Up() const { return up_; }
  bool Held() const { return held_; }
  Vec2 Position() const { return position_; }
  PointerState Pointer() const { return {down_, up_, held_, position_}; }
  PointerState Game() const;
  bool Back() const { return back_; }

  // Claims this frame's press for the UI, until its release has been read (the frame after the
  // release, a new press is the game's again unless claimed). Only a frame with Down() can claim;
  // elsewhere this does nothing.
  void ClaimForUi();
  // The press being held (or released this frame) belongs to the UI.
  bool UiOwnsPointer() const { return uiClaimed_; }

  // Takes mouse and touch events, and the back key's key-down (other events are ignored); true when
  // the event changed the pointer or the back key.
  // Touch coordinates are scaled by Screen's size; mouse coordinates by the window's pixel density.
  bool HandleEvent(const SDL_Event& event);

  // Raw feeds, as events would: take effect at the next frame's start.
  void Press(Vec2 pixels);
  void Move(Vec2 pixels);
  void Release();
  // The back key went down.
  void PressBack() { pendingBack_ = true; }
  // Where the pointer will be at the next frame's start.
  Vec2 PendingPosition() const { return pendingPosition_; }

  ScriptedPointer& Script() { return script_; }
  // Plays a timed pointer script from now on, after the ScriptedPointer's steps each frame; its event
  // times count from `origin`, a world game time (Time::time) in seconds. Replaces any script playing.
  void Play(PointerScript script, double origin);
  // The script playing, or nullptr when none was given; it stays after its last event.
  const PointerScriptPlayer* Playing() const { return player_.get(); }

  Input();
  ~Input() override;

  void BeginFrame(World& world) override;

 private:
  enum class Source { None, Mouse, Touch };
  Source source_ = Source::None;
  long long finger_ = 0;

  bool pendingDown_ = false, pendingUp_ = false, pendingHeld_ = false;
  Vec2 pendingPosition_;
  bool down_ = false, up_ = false, held_ = false;
  bool pendingBack_ = false, back_ = false;
  Vec2 position_;
  bool uiClaimed_ = false;
  ScriptedPointer script_;
  std::unique_ptr<PointerScriptPlayer> player_;

};

}  // namespace sluice

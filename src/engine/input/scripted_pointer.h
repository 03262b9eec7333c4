#pragma once
// ScriptedPointer: a queue of pointer steps that feeds Input as a finger would, for tests and
// `sluice sim`. Steps run in order at the start of frames (before the frame reads the pointer):
//
//   input.Script().Press(a).Drag(b, 10).Release();   // press at a; b reached 10 frames later; lift
//
// Press, MoveTo, Release and Tap happen in the frame in which they are reached, together with the
// steps after them up to the next Wait or Drag. Wait(n) puts the steps after it n frames later.
// Drag(to, n) moves in n equal steps, one per frame, starting with the next frame; the steps after
// it run in the frame of its last move. Positions are screen pixels, y down.

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace sluice {

class Input;

class ScriptedPointer {
 public:
  ScriptedPointer& Press(Vec2 pixels);
  ScriptedPointer& MoveTo(Vec2 pixels);
  ScriptedPointer& Release();
  // Press and release in the same frame.
  ScriptedPointer& Tap(Vec2 pixels);
  ScriptedPointer& Wait(int frames);
  ScriptedPointer& Drag(Vec2 to, int frames);

  // No step left to run.
  bool Done() const { return head_ >= steps_.size() && waitLeft_ == 0; }
  void Clear();

  // Runs the steps due this frame; Input calls it at the start of every frame.
  void Advance(Input& input);

 private:
  enum class Kind { Press, Move, Release, Tap, Wait, Drag };
  struct Step {
    Kind kind = Kind::Press;
    Vec2 position;
    int frames = 0;
    int done = 0;
    bool started = false;
    Vec2 from;
  };
  static Step Make(Kind kind, Vec2 position, int frames = 0);
  ScriptedPointer& Add(Step s);
  std::vector<Step> steps_;
  size_t head_ = 0;
  int waitLeft_ = 0;
};

}  // namespace sluice

/*
 * Queues pointer steps and feeds them to Input over frames. The chaining methods only append;
 * Advance, called once a frame, runs steps from head_ until a wait or drag makes it stop.
 * waitLeft_ then counts the frames until it goes on.
 */
#include "engine/input/scripted_pointer.h"

#include "engine/input/input.h"

namespace sluice {

ScriptedPointer::Step ScriptedPointer::Make(Kind kind, Vec2 position, int frames) {
  Step s;
  s.kind = kind;
  s.position = position;
  s.frames = frames;
  return s;
}

ScriptedPointer& ScriptedPointer::Add(Step s) {
  if (head_ >= steps_.size()) {  // everything before has run: reuse the storage
    steps_.clear();
    head_ = 0;
  }
  steps_.push_back(s);
  return *this;
}

ScriptedPointer& ScriptedPointer::Press(Vec2 pixels) { return Add(Make(Kind::Press, pixels)); }
ScriptedPointer& ScriptedPointer::MoveTo(Vec2 pixels) { return Add(Make(Kind::Move, pixels)); }
ScriptedPointer& ScriptedPointer::Release() { return Add(Make(Kind::Release, {})); }
ScriptedPointer& ScriptedPointer::Tap(Vec2 pixels) { return Add(Make(Kind::Tap, pixels)); }
ScriptedPointer& ScriptedPointer::Wait(int frames) { return Add(Make(Kind::Wait, {}, frames)); }
ScriptedPointer& ScriptedPointer::Drag(Vec2 to, int frames) { return Add(Make(Kind::Drag, to, frames)); }

void ScriptedPointer::Clear() {
  steps_.clear();
  head_ = 0;
  waitLeft_ = 0;
}

void ScriptedPointer::Advance(Input& input) {
  // Wait(2) reached in frame 0 sets the count to 2: frame 1 lowers it to 1 and returns, frame 2
  // lowers it to 0 and runs the next steps.
  if (waitLeft_ > 0 && --waitLeft_ > 0) return;
  while (head_ < steps_.size()) {
    Step& s = steps_[head_];
    switch (s.kind) {
      case Kind::Press: input.Press(s.position); break;
      case Kind::Move: input.Move(s.position); break;
      case Kind::Release: input.Release(); break;
      case Kind::Tap:
        input.Press(s.position);
        input.Release();
        break;
      case Kind::Wait:
        // This case leaves by return or continue, both of which skip the increment below the
        // switch.
        ++head_;
        if (s.frames > 0) {
          waitLeft_ = s.frames;
          return;
        }
        continue;
      case Kind::Drag:
        if (s.frames <= 0) {
          input.Move(s.position);
          break;
        }
        if (!s.started) {
          s.started = true;
          // Read only now, so the drag starts from wherever the earlier steps left the pointer.
          s.from = input.PendingPosition();
          waitLeft_ = 1;
          return;
        }
        ++s.done;
        // The last move uses the target itself, free of rounding; Drag(to, 4) goes 1/4, 2/4, 3/4,
        // then exactly there.
        input.Move(s.done >= s.frames ? s.position
                                      : Vec2::Lerp(s.from, s.position, static_cast<float>(s.done) / s.frames));
        if (s.done < s.frames) {
          waitLeft_ = 1;
          return;
        }
        break;
    }
    ++head_;
  }
}

}  // namespace sluice

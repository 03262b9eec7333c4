#pragma once
// Pointer scripts: a timed list of pointer events as a JSON document, played into Input frame by
// frame (`sluice sim --input`, `sluice shot --input`) and written from the real pointer
// (`sluice play --record`).
//
//   {"input": [{"t": 0.50, "down": [1.2, -3.0]},
//              {"t": 0.80, "move": [2.0, -1.5]},
//              {"t": 1.10, "up": {"px": [540, 1500]}},
//              {"t": 2.00, "down": {"ui": "UI/MainMenu/Panel/btn_Play"}},
//              {"t": 2.00, "up": {"ui": "UI/MainMenu/Panel/btn_Play"}},
//              {"t": 3.00, "back": true}]}
//
// `t` is in game seconds from an origin the caller chooses (the level load, or the scene load); times
// never decrease, and events of equal time happen in the same frame, in order (a "down" and an "up"
// at one time are a tap). A point is world units `[x, y]`, mapped to the screen through the main
// camera (Camera::Main) in the frame the point is used, screen pixels `{"px": [x, y]}` (origin
// top-left, y down), or the centre of a UI object's rect `{"ui": "Root/Child/Widget"}` (a path of
// object names from a scene root, resolved in the frame the point is used, on the screen of that
// frame; an object that is missing, inactive or outside every UiRoot then is a fault, logged with the
// file and the event's place, and the script stops there). A "back" event presses the back key
// for one frame (Input::BackPressed) and leaves the pointer alone. Between a "down" or "move" and the next event the pointer glides linearly,
// frame by frame, so a drag is two events; after an "up" it stays where it was lifted. An event is
// fed in the first frame whose time has reached it; a frame that carries a "down" presses exactly
// at the down's point (it glides from the next frame on).
//
// Everything read is bounded (size, nesting, event count, time and coordinate ranges); a fault is a
// line "FILE: JSON-POINTER: reason" and the whole script is refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sluice {

class Camera;
class Input;
class World;
struct PointerState;

// Limits of a script.
constexpr size_t kMaxPointerScriptBytes = 8u << 20;     // a file larger than this is refused
constexpr size_t kMaxPointerScriptEvents = 100000;      // about half an hour of recorded dragging
constexpr int kMaxPointerScriptDepth = 8;               // nesting of arrays and objects (a good script has 5)
constexpr double kMaxPointerScriptSeconds = 24 * 3600;  // latest event time
constexpr float kMaxPointerScriptCoordinate = 1e6f;     // largest |x| or |y|, world units or pixels
constexpr size_t kMaxPointerScriptPathBytes = 1024;     // longest UI object path

enum class PointerEventKind { Down, Move, Up, Back };

struct PointerEvent {
  double t = 0;  // seconds from the script's origin
  PointerEventKind kind = PointerEventKind::Move;
  Vec2 point;           // world units, or screen pixels when `pixels` (unused for Back and UI points)
  bool pixels = false;
  std::string ui = {};  // a UI object's path: the point is its rect's centre (empty: `point` applies)

  bool HasPoint() const { return kind != PointerEventKind::Back; }

  bool operator==(const PointerEvent&) const = default;
};

struct PointerScript {
  std::string file;  // the name its faults give
  std::vector<PointerEvent> events;
};

struct PointerScriptResult {
  PointerScript script;             // empty when there are faults
  std::vector<std::string> faults;  // "FILE: JSON-POINTER: reason", in document order
  bool Ok() const { return faults.empty(); }
};

// Parses script text; `file` is the name the faults give. Never throws, whatever the text.
PointerScriptResult ParsePointerScript(std::string_view text, const std::string& file);
// Reads and parses a file (a regular file of at most kMaxPointerScriptBytes); faults name `path`.
PointerScriptResult LoadPointerScriptFile(const std::string& path);
// The document of these events, one event a line; ParsePointerScript reads it back to the same events
// (times to the microsecond, coordinates exactly).
std::string WritePointerScript(const std::vector<PointerEvent>& events);

// Plays a script into an Input: Input::Play makes one and advances it at the start of every frame,
// before the frame reads the pointer.
class PointerScriptPlayer {
 public:
  // Event times count from `origin`, a world game time (Time::time) in seconds.
  PointerScriptPlayer(PointerScript script, double origin);

  // Feeds `input` what the script does up to game time `now`: every event due (t <= now - origin),
  // in order, then the glide towards the next event.
  // UI points are resolved in `world`.
  void Advance(Input& input, World& world, double now);
  // Every event has been fed.
  bool Done() const { return next_ >= script_.events.size(); }
  size_t EventsFed() const { return next_; }
  size_t EventCount() const { return script_.events.size(); }
  // A UI point that did not resolve stopped the script: its fault line "FILE: /input/N/KIND/ui: reason"
  // (also logged at error level); empty while the script plays on.
  const std::string& Fault() const { return fault_; }

 private:
  // The event's point in screen pixels; false when a world point has no main camera (logged once)
  // or a UI point does not resolve (for an event that is `due`, a fault that stops the script).
  bool ScreenPoint(size_t index, World& world, Vec2& px, bool due);

  PointerScript script_;
  double origin_;
  size_t next_ = 0;
  bool warnedNoCamera_ = false;
  std::string fault_;
};

// Builds a script from the pointer as frames see it: a "down" when it is pressed, a "move" each frame
// it is held somewhere new, an "up" when it is released, each at the frame's time and at the world
// point under the pointer through the given camera (screen pixels when there is none), and a "back"
// in each frame the back key went down (after that frame's pointer events). Stops at
// kMaxPointerScriptEvents.
class PointerRecorder {
 public:
  // One frame's pointer (and whether the back key went down in it) at `t` seconds from the script's
  // origin.
  void Observe(const PointerState& pointer, double t, const Camera* camera, bool back = false);
  const std::vector<PointerEvent>& Events() const { return events_; }
  bool Full() const { return events_.size() >= kMaxPointerScriptEvents; }
  std::string Text() const { return WritePointerScript(events_); }

 private:
  void Add(double t, PointerEventKind kind, Vec2 screenPx, const Camera* camera);
  std::vector<PointerEvent> events_;
  Vec2 last_;
};

}  // namespace sluice

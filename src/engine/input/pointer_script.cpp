/*
 * Turns JSON text into a checked list of timed pointer events, plays such a list into Input, and
 * records live pointer states back into the same format. Parsing goes through BoundedSax for
 * syntax and depth, then ScriptReader for meaning; both report faults with a JSON pointer, and one
 * fault empties the event list. PointerScriptPlayer keeps an index of the next event, feeds those
 * that are due on each Advance, then glides towards the following one. PointerRecorder compares
 * successive frames to decide which events to add, and WritePointerScript prints them.
 */
#include "engine/input/pointer_script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/json_value.h"
#include "engine/log.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {
namespace {

using Json = nlohmann::ordered_json;

// Two events closer in time than this are due in the same frame; well below any frame time, and
// above the drift of a game clock summed from float frame times.
constexpr double kTimeEpsilon = 1e-4;

// These names must match the keys ReadEvent accepts, since WritePointerScript uses them as keys
// and the player's fault lines use them as JSON pointer parts.
const char* KindName(PointerEventKind k) {
  switch (k) {
    case PointerEventKind::Down: return "down";
    case PointerEventKind::Move: return "move";
    case PointerEventKind::Up: return "up";
    case PointerEventKind::Back: return "back";
  }
  return "move";
}

// First pass over the text: syntax errors and nesting deeper than the limit, each with the JSON
// pointer of where it stopped. The document is only built once this pass has accepted it, so a
// deeply nested value never reaches the (recursive) destructor of a JSON value.
class BoundedSax : public nlohmann::json_sax<Json> {
 public:
  // Both strings are filled when the pass stops, and ParsePointerScript joins them into its fault
  // line.
  std::string pointer;
  std::string reason;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  // Keeps the key being read in the innermost frame, so a stop inside its value can be reported by
  // name.
  bool key(string_t& k) override {
    stack_.back().key = k;
    return true;
  }
  // The frame is popped first, so that Value() counts the finished object as an element of the
  // array around it, not of itself.
  bool end_object() override {
    stack_.pop_back();
    return Value();
  }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override {
    stack_.pop_back();
    return Value();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    pointer = Pointer();
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error while ..."
    std::string what = e.what();
    if (size_t at = what.find("at line "); at != std::string::npos) reason = what.substr(at + 3);
    else if (size_t close = what.find("] "); close != std::string::npos) reason = what.substr(close + 2);
    else reason = what;
    return false;
  }

 private:
  struct Frame {
    bool array;
    size_t index;
    std::string key;
  };
  bool Open(bool array) {
    // The check comes before the push, so with a limit of 8 the eighth level opens and the ninth
    // is refused. The reported pointer is the place of the refused container.
    if (static_cast<int>(stack_.size()) >= kMaxPointerScriptDepth) {
      pointer = Pointer();
      reason = "nested deeper than " + std::to_string(kMaxPointerScriptDepth) + " levels";
      return false;
    }
    stack_.push_back({array, 0, {}});
    return true;
  }
  // The index moves on after a value is complete, so it names the element now being read: after
  // two finished events in "input" it is 2, and a stop there reads /input/2.
  bool Value() {
    if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
    return true;
  }
  std::string Pointer() const {
    std::string p;
    for (const Frame& f : stack_) {
      p += '/';
      p += f.array ? std::to_string(f.index) : JsonPointerToken(f.key);
    }
    return p;
  }
  std::vector<Frame> stack_;
};

// Checks the parsed document against the script format. Most faults do not end the reading, so one
// run can list several of them. It holds references to the file name and the fault list, which
// must outlive it.
class ScriptReader {
 public:
  ScriptReader(const std::string& file, std::vector<std::string>& faults) : file_(file), faults_(faults) {}

  void Read(const Json& top, std::vector<PointerEvent>& events) {
    if (!top.is_object()) return Fault("", "a pointer script is an object {\"input\": [...]}");
    for (auto& [key, value] : top.items())
      if (key != "input") Fault("/" + JsonPointerToken(key), "unknown key (a script has only \"input\")");
    auto input = top.find("input");
    if (input == top.end()) return Fault("/input", "missing");
    if (!input->is_array()) return Fault("/input", "not an array of events");
    if (input->size() > kMaxPointerScriptEvents)
      return Fault("/input", "more than " + std::to_string(kMaxPointerScriptEvents) + " events");
    // Time of the last event that read without faults. Equal times pass. It is updated even after
    // a step back: times 5, 3, 4 give one fault, for 3 against 5, because 4 is then compared with
    // 3.
    double previous = 0;
    for (size_t i = 0; i < input->size(); ++i) {
      PointerEvent e;
      const std::string at = "/input/" + std::to_string(i);
      if (ReadEvent((*input)[i], at, e)) {
        if (!events.empty() && e.t < previous)
          Fault(at + "/t", "time " + Number(e.t) + " comes before the previous event's " + Number(previous));
        previous = e.t;
        events.push_back(e);
      }
    }
  }

 private:
  void Fault(const std::string& pointer, const std::string& reason) {
    faults_.push_back(file_ + ": " + pointer + ": " + reason);
  }
  // Six significant digits are enough for messages; the coordinate limit prints as 1e+06.
  static std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

  // The limit applies to the size of the number, so negative values pass here; ReadEvent rejects
  // negative times itself.
  bool ReadNumber(const Json& v, const std::string& at, double limit, double& out) {
    if (!v.is_number()) {
      Fault(at, "not a number");
      return false;
    }
    out = v.get<double>();
    if (!std::isfinite(out) || std::fabs(out) > limit) {
      Fault(at, "out of range (at most " + Number(limit) + " in size)");
      return false;
    }
    return true;
  }

  bool ReadPair(const Json& v, const std::string& at, Vec2& out) {
    if (!v.is_array() || v.size() != 2) {
      Fault(at, "not a pair of numbers [x, y]");
      return false;
    }
    double x = 0, y = 0;
    // A single & runs both reads even when one fails, so a pair with two bad numbers gets two
    // faults.
    const bool ok = ReadNumber(v[0], at + "/0", kMaxPointerScriptCoordinate, x) &
                    ReadNumber(v[1], at + "/1", kMaxPointerScriptCoordinate, y);
    out = {static_cast<float>(x), static_cast<float>(y)};
    return ok;
  }

  // Accepts the three forms of a point and records the choice in the event: `ui` set for an object
  // path, `pixels` true for screen pixels, neither for world units.
  bool ReadPoint(const Json& v, const std::string& at, PointerEvent& e) {
    if (v.is_object()) {
      bool ok = true;
      for (auto& [key, value] : v.items())
        if (key != "px" && key != "ui") {
          Fault(at + "/" + JsonPointerToken(key),
                "unknown key (a point is [x, y], {\"px\": [x, y]} or {\"ui\": \"path\"})");
          ok = false;
        }
      auto px = v.find("px");
      auto ui = v.find("ui");
      if (px != v.end() && ui != v.end()) {
        Fault(at, "a point is either {\"px\": [x, y]} or {\"ui\": \"path\"}, not both");
        return false;
      }
      // The read stands before `ok`, so its own faults are still listed when an unknown key has
      // already spoiled the point.
      if (ui != v.end()) return ReadUiPath(*ui, at + "/ui", e) && ok;
      if (px == v.end()) {
        Fault(at + "/px", "missing");
        return false;
      }
      e.pixels = true;
      return ReadPair(*px, at + "/px", e.point) && ok;
    }
    if (!v.is_array()) {
      Fault(at, "not a point ([x, y] in world units, {\"px\": [x, y]} in screen pixels or {\"ui\": \"path\"})");
      return false;
    }
    return ReadPair(v, at, e.point);
  }

  bool ReadUiPath(const Json& v, const std::string& at, PointerEvent& e) {
    if (!v.is_string()) {
      Fault(at, "not a text (a path of object names, \"UI/MainMenu/Panel/btn_Play\")");
      return false;
    }
    const std::string& path = v.get_ref<const std::string&>();
    if (path.size() > kMaxPointerScriptPathBytes) {
      Fault(at, "longer than " + std::to_string(kMaxPointerScriptPathBytes) + " bytes");
      return false;
    }
    // The empty test must come first, because front() and back() need a character. It also keeps
    // the rule that an empty `ui` means `point` applies. "/A", "A/" and "A//B" are all refused.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos) {
      Fault(at, "not a path of object names separated by '/'");
      return false;
    }
    e.ui = path;
    return true;
  }

  bool ReadEvent(const Json& v, const std::string& at, PointerEvent& e) {
    if (!v.is_object()) {
      Fault(at, "an event is an object {\"t\": seconds, \"down\" | \"move\" | \"up\": point} or {\"t\": seconds, \"back\": true}");
      return false;
    }
    bool ok = true;
    // Points at the value of the first kind key found. It doubles as the flag that a kind was
    // seen, so a second kind in the same event is a fault and the first one stays.
    const Json* point = nullptr;
    std::string kindKey;
    for (auto& [key, value] : v.items()) {
      if (key == "t") continue;
      PointerEventKind kind;
      if (key == "down") kind = PointerEventKind::Down;
      else if (key == "move") kind = PointerEventKind::Move;
      else if (key == "up") kind = PointerEventKind::Up;
      else if (key == "back") kind = PointerEventKind::Back;
      else {
        Fault(at + "/" + JsonPointerToken(key), "unknown key (an event has \"t\" and one of down, move, up, back)");
        ok = false;
        continue;
      }
      if (point) {
        Fault(at, "two kinds in one event (" + kindKey + " and " + key + ")");
        ok = false;
        continue;
      }
      point = &value;
      kindKey = key;
      e.kind = kind;
    }
    auto t = v.find("t");
    if (t == v.end()) {
      Fault(at + "/t", "missing");
      ok = false;
    } else if (ReadNumber(*t, at + "/t", kMaxPointerScriptSeconds, e.t)) {
      if (e.t < 0) {
        Fault(at + "/t", "negative time");
        ok = false;
      }
    } else {
      ok = false;
    }
    if (!point) {
      Fault(at, "no event kind (down, move, up or back)");
      return false;
    }
    if (e.kind == PointerEventKind::Back) {
      if (!point->is_boolean() || !point->get<bool>()) {
        Fault(at + "/back", "not true (a back event is {\"t\": seconds, \"back\": true})");
        return false;
      }
      return ok;
    }
    // The point is read even if the time or a key was bad, so its faults are reported in the same
    // run.
    return ReadPoint(*point, at + "/" + kindKey, e) && ok;
  }

  const std::string& file_;
  std::vector<std::string>& faults_;
};

}  // namespace

PointerScriptResult ParsePointerScript(std::string_view text, const std::string& file) {
  PointerScriptResult result;
  result.script.file = file;
  if (text.size() > kMaxPointerScriptBytes) {
    // The empty part between the colons is the JSON pointer of the whole document.
    result.faults.push_back(file + ": : larger than " + std::to_string(kMaxPointerScriptBytes) + " bytes");
    return result;
  }
  BoundedSax sax;
  if (!Json::sax_parse(text.begin(), text.end(), &sax)) {
    result.faults.push_back(file + ": " + sax.pointer + ": " + sax.reason);
    return result;
  }
  Json top = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (top.is_discarded()) {  // the first pass accepted the text, so this does not happen
    result.faults.push_back(file + ": : not valid JSON");
    return result;
  }
  ScriptReader(file, result.faults).Read(top, result.script.events);
  // A script is played whole or not at all, so events that read well are dropped as soon as one
  // fault exists.
  if (!result.faults.empty()) result.script.events.clear();
  return result;
}

PointerScriptResult LoadPointerScriptFile(const std::string& path) {
  PointerScriptResult result;
  result.script.file = path;
  // stat first: opening a FIFO for reading would block.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    result.faults.push_back(path + ": : cannot read the file");
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.faults.push_back(path + ": : not a regular file");
    return result;
  }
  if (static_cast<uintmax_t>(st.st_size) > kMaxPointerScriptBytes) {
    result.faults.push_back(path + ": : larger than " + std::to_string(kMaxPointerScriptBytes) + " bytes");
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.faults.push_back(path + ": : cannot read the file");
    return result;
  }
  // Read at most one byte past the limit: the file may have grown since stat.
  std::string text(kMaxPointerScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A shorter file ends the read early, and gcount() gives the bytes actually read. If the file
  // did grow past the limit, the extra byte stays in the text and ParsePointerScript refuses it by
  // size.
  text.resize(static_cast<size_t>(in.gcount()));
  return ParsePointerScript(text, path);
}

// Builds the text one event at a time. For a UI point the formatted part stops after "ui": and the
// path is added separately, since a path may be far longer than `buf`.
std::string WritePointerScript(const std::vector<PointerEvent>& events) {
  std::string out = "{\"input\": [";
  char buf[160];
  for (size_t i = 0; i < events.size(); ++i) {
    const PointerEvent& e = events[i];
    // %.9g keeps a float exact; times to the microsecond are far finer than frames.
    if (e.kind == PointerEventKind::Back)
      std::snprintf(buf, sizeof buf, "{\"t\": %.6f, \"back\": true}", e.t);
    else if (!e.ui.empty())
      std::snprintf(buf, sizeof buf, "{\"t\": %.6f, \"%s\": {\"ui\": ", e.t, KindName(e.kind));
    else if (e.pixels)
      std::snprintf(buf, sizeof buf, "{\"t\": %.6f, \"%s\": {\"px\": [%.9g, %.9g]}}", e.t, KindName(e.kind),
                    static_cast<double>(e.point.x), static_cast<double>(e.point.y));
    else
      std::snprintf(buf, sizeof buf, "{\"t\": %.6f, \"%s\": [%.9g, %.9g]}", e.t, KindName(e.kind),
                    static_cast<double>(e.point.x), static_cast<double>(e.point.y));
    out += i ? ",\n  " : "\n  ";
    out += buf;
    // Dumping the path as JSON adds the quotes and escapes. The replace handler substitutes
    // invalid UTF-8 instead of throwing. The two braces close the point and the event.
    if (e.kind != PointerEventKind::Back && !e.ui.empty()) out += Json(e.ui).dump(-1, ' ', false, Json::error_handler_t::replace) + "}}";
  }
  out += events.empty() ? "]}\n" : "\n]}\n";
  return out;
}

// ---- playing ----

PointerScriptPlayer::PointerScriptPlayer(PointerScript script, double origin)
    : script_(std::move(script)), origin_(origin) {}

// On a missing camera `px` is left untouched, which Advance relies on. A UI failure becomes a
// fault for a due event; when merely looking ahead for the glide it just returns false.
bool PointerScriptPlayer::ScreenPoint(size_t index, World& world, Vec2& px, bool due) {
  const PointerEvent& e = script_.events[index];
  if (!e.ui.empty()) {
    std::string why;
    if (UiSystem::ScreenCenterOf(world, e.ui, px, why)) return true;
    if (due && fault_.empty()) {
      fault_ = script_.file + ": /input/" + std::to_string(index) + "/" + KindName(e.kind) + "/ui: " + why;
      Log::Error(fault_);
    }
    return false;
  }
  if (e.pixels) {
    px = e.point;
    return true;
  }
  if (const Camera* cam = Camera::Main()) {
    px = cam->WorldToScreenPoint({e.point.x, e.point.y, 0}).xy();
    return true;
  }
  if (!warnedNoCamera_) {
    warnedNoCamera_ = true;
    Log::Error(script_.file + ": /input/" + std::to_string(index) + "/" + KindName(e.kind) +
               ": no main camera to map a world point to the screen");
  }
  return false;
}

void PointerScriptPlayer::Advance(Input& input, World& world, double now) {
  if (!fault_.empty()) return;
  // Script time. With origin 10 and now 10.5, s is 0.5, so events up to t = 0.5 plus the epsilon
  // are due. A long frame may feed several events in this loop.
  const double s = now - origin_;
  const std::vector<PointerEvent>& ev = script_.events;
  bool pressed = false;
  while (next_ < ev.size() && ev[next_].t <= s + kTimeEpsilon) {
    const PointerEvent& e = ev[next_];
    if (e.kind == PointerEventKind::Back) {
      input.PressBack();
      ++next_;
      continue;
    }
    // Starts from the pointer's pending place, so when no camera can map a world point the event
    // still happens, where the pointer already is.
    Vec2 px = input.PendingPosition();
    if (!ScreenPoint(next_, world, px, true) && !fault_.empty()) return;  // the script stops at its fault
    switch (e.kind) {
      case PointerEventKind::Down:
        input.Press(px);
        pressed = true;
        break;
      case PointerEventKind::Move: input.Move(px); break;
      case PointerEventKind::Up:
        input.Move(px);
        input.Release();
        break;
      case PointerEventKind::Back: break;
    }
    ++next_;
  }
  // A press lands exactly on its point, whenever the frame that carries it falls.
  if (pressed || next_ >= ev.size()) return;
  // The glide runs between the last pointer event fed and the next one; back events in between
  // leave it alone.
  size_t from = next_, to = next_;
  while (from > 0 && !ev[from - 1].HasPoint()) --from;
  while (to < ev.size() && !ev[to].HasPoint()) ++to;
  // No glide before the first pointer event has been fed, or when no further one follows.
  if (from == 0 || to >= ev.size()) return;
  const PointerEvent& a = ev[from - 1];
  const PointerEvent& b = ev[to];
  // After an "up" the pointer rests. The time test also covers an event fed slightly early through
  // the epsilon, where s - a.t could be zero or negative.
  if (a.kind == PointerEventKind::Up || s <= a.t + kTimeEpsilon) return;
  Vec2 pa, pb;
  // A UI point not due yet may not exist yet: then the pointer waits where it is.
  if (!ScreenPoint(from - 1, world, pa, false) || !ScreenPoint(to, world, pb, false)) return;
  // `b` is not due, so b.t > s > a.t: the span is never zero.
  const double f = (s - a.t) / (b.t - a.t);
  input.Move(Vec2::Lerp(pa, pb, static_cast<float>(std::clamp(f, 0.0, 1.0))));
}

// ---- recording ----

void PointerRecorder::Add(double t, PointerEventKind kind, Vec2 screenPx, const Camera* camera) {
  if (Full()) return;
  PointerEvent e;
  e.t = t;
  e.kind = kind;
  if (camera) {
    // World points are stored so that playback can map them through the main camera of its own
    // run; without a camera the pixels are stored and marked as such.
    e.point = camera->ScreenToWorldPoint({screenPx.x, screenPx.y, 0}).xy();
  } else {
    e.point = screenPx;
    e.pixels = true;
  }
  events_.push_back(e);
}

void PointerRecorder::Observe(const PointerState& p, double t, const Camera* camera, bool back) {
  // A press takes the place of a move in its frame, as the "down" already carries the position. A
  // tap within one frame gives a "down" and an "up" with the same time, which plays back as a tap.
  if (p.down) Add(t, PointerEventKind::Down, p.position, camera);
  else if (p.held && !(p.position == last_)) Add(t, PointerEventKind::Move, p.position, camera);
  if (p.up) Add(t, PointerEventKind::Up, p.position, camera);
  // Back events are built here without Add, since they have no point, so the limit has to be
  // tested again.
  if (back && !Full()) {
    PointerEvent e;
    e.t = t;
    e.kind = PointerEventKind::Back;
    events_.push_back(e);
  }
  // Updated in every frame, held or not, so the first frame after a press is compared with the
  // press position and a still pointer adds no "move".
  last_ = p.position;
}

}  // namespace sluice

/*
 * Reads skeleton documents into bones, slots and animation clips, and samples the clips' keys at a
 * given time. Bones are parsed first, then slots, then animations, because the later parts name
 * the earlier ones and store their indexes. The first fault ends the parse and drops everything
 * read so far, so a caller gets either complete data or an error with the source and, for a fault
 * inside the document, the place. Load adds a cache by name on top of this.
 */
#include "engine/anim/skeleton_data.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/json_value.h"
#include "engine/log.h"

namespace sluice {

using nlohmann::json;

// Gives the position in bones, or -1. During parsing it sees only the bones read so far, which is
// what forces parents to come first.
int SkeletonData::FindBone(std::string_view bone) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == bone) return static_cast<int>(i);
  return -1;
}

int SkeletonData::FindSlot(std::string_view slot) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == slot) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the animations vector, so it lasts only as long as this data does;
// SkeletonAnimation holds the shared data next to its clip for that reason.
const AnimationClip* SkeletonData::FindAnimation(std::string_view animation) const {
  for (auto& a : animations)
    if (a.name == animation) return &a;
  return nullptr;
}

// ---- sampling ----

namespace {

// Holds the first value before the first key and the last value after the last one, and blends in
// between. With value 0 at time 0 and 10 at time 2, t = 0.5 gives a factor of 0.25 and the value
// 2.5; if the first key is stepped, the result stays 0 until t reaches 2. Keys must be in time
// order for the binary search.
template <class V, class Lerp>
V Sample(const std::vector<Keyframe<V>>& keys, float t, V fallback, Lerp lerp) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // First key after t; the one before it starts the segment.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe<V>& k) { return v < k.time; });
  // The two tests above leave t strictly between the first and last key times, so the search
  // result is neither begin nor end and both neighbours exist.
  const Keyframe<V>& b = *it;
  const Keyframe<V>& a = *(it - 1);
  // A segment takes its curve from the key at its start.
  if (a.curve == KeyCurve::Stepped || b.time <= a.time) return a.value;
  return lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

}  // namespace

Vec2 SampleKeys(const std::vector<Keyframe<Vec2>>& keys, float t, Vec2 fallback) {
  return Sample(keys, t, fallback, [](Vec2 a, Vec2 b, float f) { return Vec2::Lerp(a, b, f); });
}

float SampleKeys(const std::vector<Keyframe<float>>& keys, float t, float fallback) {
  return Sample(keys, t, fallback, [](float a, float b, float f) { return Lerp(a, b, f); });
}

Color SampleKeys(const std::vector<Keyframe<Color>>& keys, float t, Color fallback) {
  return Sample(keys, t, fallback, [](Color a, Color b, float f) {
    return Color{Lerp(a.r, b.r, f), Lerp(a.g, b.g, f), Lerp(a.b, b.b, f), Lerp(a.a, b.a, f)};
  });
}

// Sprite names cannot be blended, so the last key at or before t holds, and of two keys at the
// same time the later one wins. Null means that t lies before the first key and the slot keeps its
// sprite, unlike a pointer to an empty name, which makes the slot draw nothing.
const std::string* SampleSpriteKeys(const std::vector<Keyframe<std::string>>& keys, float t) {
  const std::string* out = nullptr;
  for (auto& k : keys) {
    if (k.time > t) break;
    out = &k.value;
  }
  return out;
}

// ---- parsing ----

namespace {

// Walks the document keeping the JSON pointer of the current value; the first error wins.
struct Parser {
  std::string source;
  std::string error;

  // Returns false so that a caller can report and leave in one statement. With source "a.json" and
  // pointer "/bones/2/name", the message starts "a.json: /bones/2/name: ". An empty pointer stands
  // for the whole document and is shown as "/".
  bool Fail(const std::string& pointer, const std::string& reason) {
    if (error.empty()) error = source + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason;
    return false;
  }
  // Bone, slot and animation names come from the document and may hold "/" or "~", which have a
  // meaning in a JSON pointer; an index needs no such treatment.
  static std::string At(const std::string& p, const std::string& key) { return p + "/" + JsonPointerToken(key); }
  static std::string At(const std::string& p, size_t i) { return p + "/" + std::to_string(i); }

  // An absent optional key succeeds and leaves `out` untouched, so the caller's initial value
  // serves as the default. A key that is present with another type, null included, fails even when
  // it is optional.
  bool Number(const json& o, const std::string& p, const char* key, float& out, bool required = false) {
    auto it = o.find(key);
    if (it == o.end()) return required ? Fail(At(p, key), "missing number") : true;
    if (!it->is_number()) return Fail(At(p, key), "expected a number");
    out = it->get<float>();
    return true;
  }
  // Follows the same rules as Number: absent and optional keeps `out`, a wrong type fails.
  bool String(const json& o, const std::string& p, const char* key, std::string& out, bool required = false) {
    auto it = o.find(key);
    if (it == o.end()) return required ? Fail(At(p, key), "missing string") : true;
    if (!it->is_string()) return Fail(At(p, key), "expected a string");
    out = it->get<std::string>();
    return true;
  }
  bool ColorValue(const json& v, const std::string& p, Color& out) {
    if (!v.is_string()) return Fail(p, "expected a colour string RRGGBB or RRGGBBAA");
    const std::string s = v.get<std::string>();
    if (s.size() != 6 && s.size() != 8) return Fail(p, "expected a colour string RRGGBB or RRGGBBAA");
    unsigned long x = 0;
    for (char c : s) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return Fail(p, "bad hexadecimal digit in colour \"" + s + "\"");
      x = x * 16 + static_cast<unsigned long>(d);
    }
    // Six digits carry no alpha, so full opacity is appended: FF8000 becomes FF8000FF, which gives
    // red 1, green 128/255 (about 0.502), blue 0 and alpha 1. Eight digits fill exactly 32 bits,
    // which unsigned long can hold on every platform.
    if (s.size() == 6) x = (x << 8) | 0xFF;
    out = {((x >> 24) & 0xFF) / 255.0f, ((x >> 16) & 0xFF) / 255.0f, ((x >> 8) & 0xFF) / 255.0f, (x & 0xFF) / 255.0f};
    return true;
  }
  bool Object(const json& v, const std::string& p) { return v.is_object() ? true : Fail(p, "expected an object"); }

  // Reads the keys of one timeline; `value` reads a key's value.
  template <class V, class ReadValue>
  bool Keys(const json& arr, const std::string& p, std::vector<Keyframe<V>>& out, float& lastTime, ReadValue value) {
    if (!arr.is_array()) return Fail(p, "expected an array of keys");
    // Below every accepted time, so the first key passes the order test. Only a smaller time
    // fails: 0, 0.5, 0.5 is accepted, 0.5, 0.2 is not. Sampling depends on this order.
    float previous = -1;
    for (size_t i = 0; i < arr.size(); ++i) {
      const json& k = arr[i];
      const std::string kp = At(p, i);
      if (!Object(k, kp)) return false;
      Keyframe<V> key;
      if (!Number(k, kp, "time", key.time, true)) return false;
      if (key.time < 0) return Fail(At(kp, "time"), "negative time");
      if (key.time < previous) return Fail(At(kp, "time"), "keys out of time order");
      previous = key.time;
      if (auto c = k.find("curve"); c != k.end()) {
        if (*c == "stepped") key.curve = KeyCurve::Stepped;
        else if (*c == "linear") key.curve = KeyCurve::Linear;
        else return Fail(At(kp, "curve"), "expected \"linear\" or \"stepped\"");
      }
      if (!value(k, kp, key.value)) return false;
      // Shared by all timelines of one clip, so it ends up as the latest key time among them.
      lastTime = std::max(lastTime, key.time);
      out.push_back(std::move(key));
    }
    return true;
  }

  bool Bones(const json& doc, SkeletonData& d) {
    auto it = doc.find("bones");
    if (it == doc.end() || !it->is_array() || it->empty()) return Fail("/bones", "expected a non-empty array of bones");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& b = (*it)[i];
      const std::string p = At("/bones", i);
      if (!Object(b, p)) return false;
      BoneData bone;
      if (!String(b, p, "name", bone.name, true)) return false;
      if (bone.name.empty()) return Fail(At(p, "name"), "empty bone name");
      // Names must be unique because parents, slots, timelines and the scene objects are all
      // matched to bones by name.
      if (d.FindBone(bone.name) >= 0) return Fail(At(p, "name"), "duplicate bone \"" + bone.name + "\"");
      std::string parent;
      if (!String(b, p, "parent", parent)) return false;
      if (!parent.empty()) {
        // The bone is added to the list only at the end of its turn, so it cannot name itself or a
        // later bone. Parent indexes are therefore smaller than the child's, no cycle can arise,
        // and Skeleton::SetData can create the objects in one pass.
        bone.parent = d.FindBone(parent);
        if (bone.parent < 0) return Fail(At(p, "parent"), "unknown bone \"" + parent + "\" (parents come first)");
      }
      if (!Number(b, p, "x", bone.position.x) || !Number(b, p, "y", bone.position.y) ||
          !Number(b, p, "rotation", bone.rotation) || !Number(b, p, "scaleX", bone.scale.x) ||
          !Number(b, p, "scaleY", bone.scale.y))
        return false;
      d.bones.push_back(std::move(bone));
    }
    return true;
  }

  // A document without slots is valid. The array order is kept, and it becomes the drawing order.
  bool Slots(const json& doc, SkeletonData& d) {
    auto it = doc.find("slots");
    if (it == doc.end()) return true;
    if (!it->is_array()) return Fail("/slots", "expected an array of slots");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      const std::string p = At("/slots", i);
      if (!Object(s, p)) return false;
      SlotData slot;
      std::string bone;
      if (!String(s, p, "name", slot.name, true) || !String(s, p, "bone", bone, true)) return false;
      if (d.FindSlot(slot.name) >= 0) return Fail(At(p, "name"), "duplicate slot \"" + slot.name + "\"");
      slot.bone = d.FindBone(bone);
      if (slot.bone < 0) return Fail(At(p, "bone"), "unknown bone \"" + bone + "\"");
      if (!String(s, p, "sprite", slot.sprite) || !Number(s, p, "x", slot.offset.x) ||
          !Number(s, p, "y", slot.offset.y) || !Number(s, p, "rotation", slot.rotation) ||
          !Number(s, p, "width", slot.size.x) || !Number(s, p, "height", slot.size.y))
        return false;
      // The colour is optional, but one that is present has to be well formed.
      if (auto c = s.find("color"); c != s.end() && !ColorValue(*c, At(p, "color"), slot.color)) return false;
      d.slots.push_back(std::move(slot));
    }
    return true;
  }

  // Both axes are preset so that a key may name just one: an x of 2 alone gives (2, 0) with
  // default 0 and (2, 1) with default 1.
  bool Vec2Value(const json& k, const std::string& p, Vec2& v, float dflt) {
    v = {dflt, dflt};
    return Number(k, p, "x", v.x) && Number(k, p, "y", v.y);
  }

  // Resolves bone and slot names to indexes once, so playback works without name lookups; a name
  // the skeleton lacks rejects the document. `last` collects the latest key or event time for the
  // duration.
  bool Animation(const std::string& name, const json& a, const std::string& p, const SkeletonData& d,
                 AnimationClip& clip) {
    if (!Object(a, p)) return false;
    clip.name = name;
    float last = 0;
    if (auto bones = a.find("bones"); bones != a.end()) {
      const std::string bp = At(p, "bones");
      if (!Object(*bones, bp)) return false;
      for (auto& [boneName, tl] : bones->items()) {
        const std::string tp = At(bp, boneName);
        BoneTimeline t;
        t.bone = d.FindBone(boneName);
        if (t.bone < 0) return Fail(tp, "unknown bone \"" + boneName + "\"");
        if (!Object(tl, tp)) return false;
        for (auto& [kind, keys] : tl.items()) {
          const std::string kp = At(tp, kind);
          bool ok;
          // Each kind passes the value that changes nothing for an axis left out: 0 for translate,
          // which PoseBone adds, and 1 for scale, which it multiplies. A rotate key has a single
          // value, so its angle is required.
          if (kind == "translate")
            ok = Keys<Vec2>(keys, kp, t.translate, last, [&](const json& k, const std::string& q, Vec2& v) { return Vec2Value(k, q, v, 0); });
          else if (kind == "scale")
            ok = Keys<Vec2>(keys, kp, t.scale, last, [&](const json& k, const std::string& q, Vec2& v) { return Vec2Value(k, q, v, 1); });
          else if (kind == "rotate")
            ok = Keys<float>(keys, kp, t.rotate, last, [&](const json& k, const std::string& q, float& v) { return Number(k, q, "angle", v, true); });
          else
            return Fail(kp, "unknown timeline (expected translate, rotate or scale)");
          if (!ok) return false;
        }
        clip.bones.push_back(std::move(t));
      }
    }
    if (auto slots = a.find("slots"); slots != a.end()) {
      const std::string sp = At(p, "slots");
      if (!Object(*slots, sp)) return false;
      for (auto& [slotName, tl] : slots->items()) {
        const std::string tp = At(sp, slotName);
        SlotTimeline t;
        t.slot = d.FindSlot(slotName);
        if (t.slot < 0) return Fail(tp, "unknown slot \"" + slotName + "\"");
        if (!Object(tl, tp)) return false;
        for (auto& [kind, keys] : tl.items()) {
          const std::string kp = At(tp, kind);
          bool ok;
          if (kind == "sprite")
            ok = Keys<std::string>(keys, kp, t.sprite, last, [&](const json& k, const std::string& q, std::string& v) {
              auto n = k.find("name");
              // A missing or null name clears the sprite, so from this key on the slot is not
              // drawn. Other types that are not strings are reported by String below.
              if (n == k.end() || n->is_null()) { v.clear(); return true; }
              return String(k, q, "name", v);
            });
          else if (kind == "color")
            ok = Keys<Color>(keys, kp, t.color, last, [&](const json& k, const std::string& q, Color& v) {
              // A colour key replaces the slot's colour instead of changing it, so the key has to
              // state one.
              auto c = k.find("color");
              if (c == k.end()) return Fail(At(q, "color"), "missing colour");
              return ColorValue(*c, At(q, "color"), v);
            });
          else
            return Fail(kp, "unknown timeline (expected sprite or color)");
          if (!ok) return false;
        }
        clip.slots.push_back(std::move(t));
      }
    }
    if (auto events = a.find("events"); events != a.end()) {
      const std::string ep = At(p, "events");
      if (!events->is_array()) return Fail(ep, "expected an array of events");
      // Events follow the same order rule as keys, because SkeletonAnimation::Fire stops at the
      // first event beyond its range and would miss an earlier one placed after it. Events at
      // equal times fire in array order.
      float previous = -1;
      for (size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        const std::string q = At(ep, i);
        if (!Object(e, q)) return false;
        AnimationEvent ev;
        if (!Number(e, q, "time", ev.time, true) || !String(e, q, "name", ev.name, true)) return false;
        if (ev.time < 0) return Fail(At(q, "time"), "negative time");
        if (ev.time < previous) return Fail(At(q, "time"), "events out of time order");
        previous = ev.time;
        last = std::max(last, ev.time);
        clip.events.push_back(std::move(ev));
      }
    }
    // The duration defaults to the latest key or event, and a stated one may only be longer: with
    // the last key at 1.2, a duration of 2 holds the final pose for 0.8 seconds, while 1 is
    // rejected, since playback would end before reaching that key. A clip without keys, events or
    // a stated duration lasts 0 seconds.
    clip.duration = last;
    if (a.contains("duration")) {
      if (!Number(a, p, "duration", clip.duration)) return false;
      if (clip.duration < last) return Fail(At(p, "duration"), "shorter than the last key or event");
    }
    return true;
  }
};

}  // namespace

namespace {

std::shared_ptr<SkeletonData> ParseDocument(std::string_view text, const std::string& source, std::string& error) {
  Parser ps{source, {}};
  // The last argument turns parse exceptions off; a syntax error yields a discarded value instead,
  // which the next line tests.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) { error = source + ": not valid JSON"; return nullptr; }
  if (!doc.is_object()) { error = source + ": /: expected an object"; return nullptr; }
  auto d = std::make_shared<SkeletonData>();
  d->name = source;
  bool ok = true;
  if (doc.contains("scale")) {
    // Fail returns false, so the right side of the "or" both records the message and makes the
    // result false. An absent scale keeps the default of SkeletonData.
    ok = ps.Number(doc, "", "scale", d->scale) && (d->scale > 0 || ps.Fail("/scale", "must be positive"));
  }
  // Slots look up bones, so the bones must be complete first; the short circuit stops at the first
  // part that fails.
  ok = ok && ps.Bones(doc, *d) && ps.Slots(doc, *d);
  if (ok) {
    if (auto anims = doc.find("animations"); anims != doc.end()) {
      if (!anims->is_object()) ok = ps.Fail("/animations", "expected an object");
      else
        for (auto& [name, a] : anims->items()) {
          AnimationClip clip;
          // The clip joins the list only after it was read completely, and a failure ends the loop
          // so that no further animation is parsed.
          if (!ps.Animation(name, a, Parser::At("/animations", name), *d, clip)) { ok = false; break; }
          d->animations.push_back(std::move(clip));
        }
    }
  }
  if (!ok) { error = ps.error; return nullptr; }
  return d;
}

// Binary mode passes the bytes on without newline translation. The path doubles as the source
// name, so read errors and parse errors both begin with it.
std::shared_ptr<SkeletonData> ReadDocument(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) { error = path + ": cannot be read"; return nullptr; }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseDocument(ss.str(), path, error);
}

}  // namespace

// Bypasses the cache, as LoadFile does. Failure shows as null data with the reason in `error`, and
// nothing is logged.
SkeletonLoadResult SkeletonData::Parse(std::string_view text, const std::string& source) {
  SkeletonLoadResult r;
  r.data = ParseDocument(text, source, r.error);
  return r;
}

SkeletonLoadResult SkeletonData::LoadFile(const std::string& path) {
  SkeletonLoadResult r;
  r.data = ReadDocument(path, r.error);
  return r;
}

namespace {
// Created on first use, so it is ready even for a caller that runs during static initialisation.
std::string& DirectoryRef() {
  static std::string dir = std::string(SLUICE_ASSET_DIR) + "/anims";
  return dir;
}
std::map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const SkeletonData>> cache;  // null entries: failed once
  return cache;
}
}  // namespace

const std::string& SkeletonData::Directory() { return DirectoryRef(); }

// Cached entries belong to the old directory, so all are forgotten, names that failed there
// included. A skeleton already using such data keeps it alive through its own shared pointer.
void SkeletonData::SetDirectory(std::string directory) {
  DirectoryRef() = std::move(directory);
  Cache().clear();
}

// A failed load is stored as null too, so its error is logged once and the file is not tried again
// until SetDirectory empties the cache.
std::shared_ptr<const SkeletonData> SkeletonData::Load(const std::string& name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string error;
  std::shared_ptr<SkeletonData> d = ReadDocument(Directory() + "/" + name + ".json", error);
  // Parsing used the path as the name; it is replaced by the short name here, while the data can
  // still be changed.
  if (d) d->name = name;
  else Log::Error(error);
  cache[name] = d;
  return d;
}

}  // namespace sluice

/*
 * Checks numbers against a range and logs those that break it. Clamp and Place return a usable
 * replacement, Within only answers yes or no, and Refuse logs the caller's own reason. All of them
 * end in Report, whose shared memory of object and field silences repeats, whichever function
 * found the fault.
 */
#include "engine/physics/physics_guard.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"

namespace sluice::physics_guard {

namespace {

// (object instance id, field) pairs already reported. Bounded: a scene that keeps making new
// faulty objects gets its lines again after a reset rather than growing the set without end.
constexpr size_t kMaxRemembered = 4096;
// Holds strings, not views, because a Field's views need not outlive the call.
std::set<std::pair<uint64_t, std::string>> g_reported;

std::string Number(float v) {
  // Gives NaN one spelling; printf may add a sign to it.
  if (std::isnan(v)) return "nan";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string Vector(Vec2 v) { return "[" + Number(v.x) + ", " + Number(v.y) + "]"; }

void Report(const Field& field, const std::string& text) {
  std::string name(field.component);
  if (!name.empty()) name += ".";
  name += field.name;
  if (field.who) {
    // Emptied before the insert, so the current pair is remembered even right after a reset.
    if (g_reported.size() >= kMaxRemembered) g_reported.clear();
    if (!g_reported.emplace(field.who->InstanceId(), name).second) return;
  }
  std::string line = "Physics: ";
  if (field.who) line += "'" + field.who->Name() + "' ";
  line += name + ": " + text;
  Log::Error(line);
}

float ClampAxis(float v, float lo, float hi, float fallback) {
  // NaN fails both comparisons below and would pass through unchanged.
  if (std::isnan(v)) return fallback;
  return v < lo ? lo : (v > hi ? hi : v);
}

// Unlike ClampAxis, sends infinity to the fallback: with limit 100, 250 becomes 100 but infinity
// becomes `fallback`.
float PlaceAxis(float v, float limit, float fallback) {
  return std::isfinite(v) ? ClampAxis(v, -limit, limit, fallback) : fallback;
}

}  // namespace

float Clamp(const Field& field, float v, float lo, float hi, float fallback) {
  // Written as an in-range test so that NaN, which fails every comparison, falls through to the
  // repair.
  if (v >= lo && v <= hi) return v;
  const float out = ClampAxis(v, lo, hi, fallback);
  Report(field, Number(v) + " is outside [" + Number(lo) + ", " + Number(hi) + "]; using " + Number(out));
  return out;
}

float Place(const Field& field, float v, float limit, float fallback) {
  if (std::fabs(v) <= limit) return v;
  const float out = PlaceAxis(v, limit, fallback);
  Report(field, Number(v) + " is outside [-" + Number(limit) + ", " + Number(limit) + "]; using " + Number(out));
  return out;
}

Vec2 Place(const Field& field, Vec2 v, float limit, Vec2 fallback) {
  if (std::fabs(v.x) <= limit && std::fabs(v.y) <= limit) return v;
  // Axes are repaired separately: {5, inf} with fallback {1, 2} becomes {5, 2}.
  const Vec2 out{PlaceAxis(v.x, limit, fallback.x), PlaceAxis(v.y, limit, fallback.y)};
  Report(field, Vector(v) + " is outside [-" + Number(limit) + ", " + Number(limit) + "]; using " + Vector(out));
  return out;
}

bool Within(const Field& field, float v, float limit) {
  if (std::fabs(v) <= limit) return true;
  Report(field, Number(v) + " is outside [-" + Number(limit) + ", " + Number(limit) + "]; it is left out");
  return false;
}

bool Within(const Field& field, Vec2 v, float limit) {
  if (std::fabs(v.x) <= limit && std::fabs(v.y) <= limit) return true;
  Report(field, Vector(v) + " is outside [-" + Number(limit) + ", " + Number(limit) + "]; it is left out");
  return false;
}

void Refuse(const Field& field, std::string_view reason) {
  Report(field, std::string(reason));
}

}  // namespace sluice::physics_guard

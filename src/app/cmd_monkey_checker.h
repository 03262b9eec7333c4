#pragma once
// MonkeyChecker: the invariants `sluice monkey` checks after every frame of the live level
// (docs/monkey.md). Each check names the first broken invariant it finds as one line,
// "CHECK: reason", with the objects named by their paths under the level's root:
//
//   "mouth link": while a pipe end E is plugged into a fixed mouth F, F.connectingMouth is E, F is in
//     E.connectWaterMouth and E is in F.connectWaterMouth; no mouth lists a pipe end it is not
//     plugged to (other than the pipe's own partner end); a fixed mouth joined to another fixed mouth
//     holds one of the one-way joins the level made at build, never a new one;
//   "pipe limits": an elastic pipe with exactly one end plugged keeps its free end within
//     [Game.minDistance, Game.maxDistance] of the anchor and within [Game.minAngle, Game.maxAngle]
//     of the anchor's body direction (held or not: the late step applies the limits in both cases);
//   "droplet bounds": no active droplet lies outside the camera's view grown by kBoundsMargin;
//   "outcome": Game's winCount + loseCount grew by at most one since the level was loaded.
//
// Any check can be skipped by its name (MonkeyCheck, CheckName), to look past a known fault.
//
// The checker also counts the player's plugs and unplugs, as pipe-end connections that appear or go
// between two checks. Main thread only; it keeps pointers to the level's mouths only between
// BeginLevel and the next BeginLevel, so call BeginLevel for every new level load before Check.

#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace sluice {

class Camera;
class Game;
class Map;
class WaterMouth;
class WaterPool;

// The checks, in the order Check runs them.
enum class MonkeyCheck { MouthLink, PipeLimits, DropletBounds, Outcome };
constexpr int kMonkeyCheckCount = 4;

class MonkeyChecker {
 public:
  // Slack (world units, degrees) allowed on the pipe limits for float rounding.
  static constexpr float kDistanceEpsilon = 1e-3f;
  static constexpr float kAngleEpsilon = 0.05f;
  // World units added on every side of the camera's view to make the level's bounds.
  static constexpr float kBoundsMargin = 6.0f;

  // A new level load: remembers the fixed-mouth joins of its build, its pipe-end connections (not
  // counted as plugs) and the game's outcome counts.
  void BeginLevel(Map& map, const Game& game);

  // The check's name on the command line ("mouth-link", "pipe-limits", "droplet-bounds", "outcome").
  static const char* CheckName(MonkeyCheck check);
  // The check of that name; false for any other text.
  static bool CheckFromName(const std::string& name, MonkeyCheck& check);
  // Check no longer runs `check`.
  void Skip(MonkeyCheck check) { skipped_ |= 1u << static_cast<unsigned>(check); }
  bool Skipped(MonkeyCheck check) const { return (skipped_ >> static_cast<unsigned>(check)) & 1u; }

  // The checks not skipped on `map` after a frame; empty when every invariant holds, else the first
  // fault line.
  // `camera` gives the bounds (no droplet check without one); `pool` the droplets (none: no check).
  std::string Check(Map& map, const Game& game, const Camera* camera, const WaterPool* pool);

  // The single checks, as Check runs them.
  std::string MouthLinkFault(Map& map) const;
  static std::string PipeLimitFault(Map& map, const Game& game);
  static std::string DropletFault(const Camera& camera, const WaterPool& pool);
  std::string OutcomeFault(const Game& game) const;

  int plugs() const { return plugs_; }
  int unplugs() const { return unplugs_; }

 private:
  using Link = std::pair<const WaterMouth*, const WaterMouth*>;
  // (pipe end, fixed mouth) for every plugged pipe end, sorted.
  static std::vector<Link> PipeEndLinks(Map& map);
  // (fixed mouth, fixed mouth) for every fixed mouth whose connectingMouth is a fixed mouth, sorted.
  static std::vector<Link> FixedJoins(Map& map);
  void CountPlugs(Map& map);

  std::vector<Link> buildJoins_;
  std::vector<Link> lastLinks_;
  int outcomesAtLoad_ = 0;
  int plugs_ = 0;
  int unplugs_ = 0;
  unsigned skipped_ = 0;  // bit i: MonkeyCheck i is skipped
};

}  // namespace sluice

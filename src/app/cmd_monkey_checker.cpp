/*
 * Tests a running level for broken rules and returns the first one found as a line of text, with
 * an empty string meaning none. BeginLevel stores baselines: the joins between fixed mouths, the
 * plugged pipe ends and the sum of wins and losses. Check then compares the current state with
 * them, so it needs a BeginLevel first; without one, joins made by the build would be reported as
 * new. Links are kept as sorted vectors of pointer pairs, which the set differences and binary
 * searches here depend on.
 */
#include "app/cmd_monkey_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/game.h"
#include "core/map.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "liquid/giot_nuoc.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_pool.h"
#include "pipes/moveable_pipe.h"
#include "pipes/pipe_geometry.h"

namespace sluice {
namespace {

// `object`'s path below the level's root ("ElasticPipe1/Head"), or its name outside the level.
std::string PathIn(const Map& map, const GameObject& object) {
  std::string path = object.Name();
  // Names are put in front while climbing, so Head under ElasticPipe1 becomes "ElasticPipe1/Head".
  // The climb ends below the level's root, or at an object without a parent.
  for (const GameObject* up = object.Parent(); up && up != &map.Owner(); up = up->Parent())
    path = up->Name() + "/" + path;
  return path;
}

std::string Name(const Map& map, const WaterMouth* mouth) {
  // Null is expected here: the messages pass a connectingMouth that may be empty.
  return mouth ? PathIn(map, mouth->Owner()) : std::string("none");
}

std::string Number(float v) {
  char text[32];
  // The size limit cuts a huge value to 31 characters instead of overrunning the buffer.
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

bool Lists(const WaterMouth& mouth, const WaterMouth* member) {
  return WaterMouth::ListContains(mouth.connectWaterMouth, member);
}

// The object, or one above it, is to be destroyed at the end of the frame.
bool Going(const GameObject& object) {
  // Starts at the object itself and climbs, because a request made on a parent takes its children
  // along.
  for (const GameObject* o = &object; o; o = o->Parent())
    if (o->IsDestroyRequested()) return true;
  return false;
}

}  // namespace

std::vector<MonkeyChecker::Link> MonkeyChecker::PipeEndLinks(Map& map) {
  std::vector<Link> links;
  for (MoveAbleMouth* end : map.Owner().GetComponentsInChildren<MoveAbleMouth>(true))
    if (const WaterMouth* to = end->connectingMouth.Get()) links.emplace_back(end, to);
  // CountPlugs runs set_difference over this list, which needs both inputs in the same order.
  std::sort(links.begin(), links.end());
  return links;
}

std::vector<MonkeyChecker::Link> MonkeyChecker::FixedJoins(Map& map) {
  std::vector<Link> joins;
  for (ImMoveAbleMouth* fixed : map.Owner().GetComponentsInChildren<ImMoveAbleMouth>(true)) {
    const WaterMouth* to = fixed->connectingMouth.Get();
    // The cast gives null for an unjoined mouth as well as for a pipe end, so both are left out. A
    // join is recorded from the side that holds the pointer.
    if (dynamic_cast<const ImMoveAbleMouth*>(to)) joins.emplace_back(fixed, to);
  }
  std::sort(joins.begin(), joins.end());
  return joins;
}

void MonkeyChecker::BeginLevel(Map& map, const Game& game) {
  // Only the baselines are replaced; the plug and unplug totals and the skipped checks carry over
  // from level to level.
  buildJoins_ = FixedJoins(map);
  lastLinks_ = PipeEndLinks(map);
  outcomesAtLoad_ = game.winCount + game.loseCount;
}

void MonkeyChecker::CountPlugs(Map& map) {
  std::vector<Link> links = PipeEndLinks(map);
  std::vector<Link> changed;
  // Links present now but not at the last look are plugs; the reverse difference below gives the
  // unplugs. An end moved from F to G between two looks counts as one of each, while one pulled
  // out and put back into F in that time counts as neither.
  std::set_difference(links.begin(), links.end(), lastLinks_.begin(), lastLinks_.end(), std::back_inserter(changed));
  plugs_ += static_cast<int>(changed.size());
  changed.clear();
  std::set_difference(lastLinks_.begin(), lastLinks_.end(), links.begin(), links.end(), std::back_inserter(changed));
  unplugs_ += static_cast<int>(changed.size());
  lastLinks_ = std::move(links);
}

const char* MonkeyChecker::CheckName(MonkeyCheck check) {
  switch (check) {
    case MonkeyCheck::MouthLink: return "mouth-link";
    case MonkeyCheck::PipeLimits: return "pipe-limits";
    case MonkeyCheck::DropletBounds: return "droplet-bounds";
    case MonkeyCheck::Outcome: return "outcome";
  }
  return "";
}

bool MonkeyChecker::CheckFromName(const std::string& name, MonkeyCheck& check) {
  // Relies on the enumerators running from 0 to kMonkeyCheckCount - 1 without gaps. `check` is
  // left untouched when no name matches.
  for (int i = 0; i < kMonkeyCheckCount; ++i)
    if (name == CheckName(static_cast<MonkeyCheck>(i))) {
      check = static_cast<MonkeyCheck>(i);
      return true;
    }
  return false;
}

std::string MonkeyChecker::Check(Map& map, const Game& game, const Camera* camera, const WaterPool* pool) {
  // Runs even when the mouth-link check is skipped, so that the totals and the baseline keep up
  // with the level.
  CountPlugs(map);
  std::string fault;
  if (!Skipped(MonkeyCheck::MouthLink)) fault = MouthLinkFault(map);
  // From here on a check runs only while no fault has been found, so the earliest in the order
  // wins.
  if (fault.empty() && !Skipped(MonkeyCheck::PipeLimits)) fault = PipeLimitFault(map, game);
  if (fault.empty() && !Skipped(MonkeyCheck::DropletBounds) && camera && pool) fault = DropletFault(*camera, *pool);
  if (fault.empty() && !Skipped(MonkeyCheck::Outcome)) fault = OutcomeFault(game);
  return fault;
}

std::string MonkeyChecker::MouthLinkFault(Map& map) const {
  const std::string kCheck = "mouth link: ";
  for (MoveAbleMouth* end : map.Owner().GetComponentsInChildren<MoveAbleMouth>(true)) {
    const MoveablePipe* pipe = end->moveablePipe.Get();
    // The pipe's own other end may stand in the list without being plugged in, so it is exempted
    // below.
    const WaterMouth* partner = pipe ? pipe->GetFriendMouth(end) : nullptr;
    WaterMouth* to = end->connectingMouth.Get();
    if (to) {
      if (!dynamic_cast<ImMoveAbleMouth*>(to))
        return kCheck + Name(map, end) + " is plugged into " + Name(map, to) + ", which is not a fixed mouth";
      // The link must hold from both sides: first the pointer back, then the entry in both lists.
      if (to->connectingMouth.Get() != end)
        return kCheck + Name(map, end) + " is plugged into " + Name(map, to) + ", whose connectingMouth is " +
               Name(map, to->connectingMouth.Get());
      if (!Lists(*end, to))
        return kCheck + Name(map, end) + " is plugged into " + Name(map, to) + " but does not list it in connectWaterMouth";
      if (!Lists(*to, end))
        return kCheck + Name(map, to) + " has " + Name(map, end) + " plugged in but does not list it in connectWaterMouth";
    }
    for (const Ref<WaterMouth>& listed : end->connectWaterMouth) {
      const WaterMouth* m = listed.Get();
      // Empty entries are ignored. For an unplugged end `to` is null, so the partner is the only
      // mouth it may list.
      if (m && m != partner && m != to)
        return kCheck + Name(map, end) + " lists " + Name(map, m) + " in connectWaterMouth but is not plugged into it";
    }
  }
  const std::vector<Link> joins = FixedJoins(map);
  for (ImMoveAbleMouth* fixed : map.Owner().GetComponentsInChildren<ImMoveAbleMouth>(true)) {
    const WaterMouth* to = fixed->connectingMouth.Get();
    if (dynamic_cast<const ImMoveAbleMouth*>(to)) {
      // The one-way join of touching fixed mouths: made once at build, kept for the level's life.
      if (!std::binary_search(buildJoins_.begin(), buildJoins_.end(), Link{fixed, to}))
        return kCheck + Name(map, fixed) + " is joined to the fixed mouth " + Name(map, to) + ", a join the build did not make";
      if (!Lists(*fixed, to))
        return kCheck + Name(map, fixed) + " is joined to " + Name(map, to) + " but does not list it in connectWaterMouth";
    } else if (to && to->connectingMouth.Get() != fixed) {
      // Here `to` is not a fixed mouth, so the pointer back is required, unlike in the one-way
      // joins above.
      return kCheck + Name(map, fixed) + " has " + Name(map, to) + " plugged in, whose connectingMouth is " +
             Name(map, to->connectingMouth.Get());
    }
    for (const Ref<WaterMouth>& listed : fixed->connectWaterMouth) {
      const WaterMouth* m = listed.Get();
      // Only pipe ends are tested; other fixed mouths in the list are let through.
      if (dynamic_cast<const MoveAbleMouth*>(m) && m != to)
        return kCheck + Name(map, fixed) + " lists the pipe end " + Name(map, m) + " in connectWaterMouth but it is not plugged in";
    }
  }
  // A broken glass tank takes its feed pipes with it: their joins go with their mouths (the pointers of
  // a join whose mouth has gone are compared, never followed).
  std::vector<const WaterMouth*> live;
  for (ImMoveAbleMouth* fixed : map.Owner().GetComponentsInChildren<ImMoveAbleMouth>(true))
    if (!Going(fixed->Owner())) live.push_back(fixed);
  // Sorted for the binary search in `gone`.
  std::sort(live.begin(), live.end());
  auto gone = [&](const WaterMouth* m) { return !std::binary_search(live.begin(), live.end(), m); };
  for (const Link& join : buildJoins_)
    if (!gone(join.first) && !gone(join.second) && !std::binary_search(joins.begin(), joins.end(), join))
      return kCheck + Name(map, join.first) + " lost its build join to " + Name(map, join.second);
  return "";
}

std::string MonkeyChecker::PipeLimitFault(Map& map, const Game& game) {
  const std::string kCheck = "pipe limits: ";
  for (MoveablePipe* pipe : map.Owner().GetComponentsInChildren<MoveablePipe>()) {
    const PIPE_STATUS status = pipe->pipeStatus();
    // The limits apply with exactly one end plugged, as that end serves as the anchor; pipes in
    // other states are passed over.
    if (status != PIPE_STATUS::dau_ong_connect && status != PIPE_STATUS::duoi_ong_connect) continue;
    const bool headAnchors = status == PIPE_STATUS::dau_ong_connect;
    const MoveAbleMouth* anchor = headAnchors ? pipe->dauOng.Get() : pipe->duoiOng.Get();
    const MoveAbleMouth* free = headAnchors ? pipe->duoiOng.Get() : pipe->dauOng.Get();
    if (!anchor || !free) continue;
    const Vec3 origin = anchor->Owner().Position();
    const Vec3 offset = free->Owner().Position() - origin;
    const float distance = offset.Length();
    const std::string held = pipe->isMoving ? " (held)" : "";
    // The slack widens both ends of the range: with a maximum of 5, a distance of 5.0005 passes
    // and 5.002 is reported.
    if (distance < game.minDistance - kDistanceEpsilon || distance > game.maxDistance + kDistanceEpsilon)
      return kCheck + PathIn(map, free->Owner()) + held + " lies " + Number(distance) + " from its anchor " +
             PathIn(map, anchor->Owner()) + ", outside [" + Number(game.minDistance) + ", " +
             Number(game.maxDistance) + "]";
    // Measured from the reverse of the anchor's right axis. The angle is signed, so the minimum
    // and maximum bound the two turning directions separately.
    const float angle = pipe_geometry::SignedAngle(-anchor->Owner().Right(), offset);
    if (angle < game.minAngle - kAngleEpsilon || angle > game.maxAngle + kAngleEpsilon)
      return kCheck + PathIn(map, free->Owner()) + held + " lies at " + Number(angle) +
             " degrees from the body direction of its anchor " + PathIn(map, anchor->Owner()) + ", outside [" +
             Number(game.minAngle) + ", " + Number(game.maxAngle) + "]";
  }
  return "";
}

std::string MonkeyChecker::DropletFault(const Camera& camera, const WaterPool& pool) {
  const Vec3 centre = camera.Owner().Position();
  const float halfWidth = camera.HalfWidth() + kBoundsMargin;
  // With an orthographicSize of 5 and the margin of 6 this is 11, so a camera at y = 2 allows
  // droplets from -9 to 13.
  const float halfHeight = camera.orthographicSize + kBoundsMargin;
  for (const GiotNuoc* drop : pool.Owner().GetComponentsInChildren<GiotNuoc>()) {
    const Vec3 p = drop->Owner().Position();
    // Being inside is what skips a droplet, so a NaN or infinite coordinate falls through to the
    // report. Depth is not looked at.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x - centre.x) <= halfWidth &&
        std::fabs(p.y - centre.y) <= halfHeight)
      continue;
    return "droplet bounds: droplet " + drop->Owner().Name() + " at (" + Number(p.x) + ", " + Number(p.y) +
           ") is outside the view grown by " + Number(kBoundsMargin) + " (x " + Number(centre.x - halfWidth) + " to " +
           Number(centre.x + halfWidth) + ", y " + Number(centre.y - halfHeight) + " to " +
           Number(centre.y + halfHeight) + ")";
  }
  return "";
}

std::string MonkeyChecker::OutcomeFault(const Game& game) const {
  // The game's counts run on across levels, hence the subtraction: with 4 outcomes at load, a
  // total of 5 gives 1 and passes, while 6 gives 2 and is reported.
  const int outcomes = game.winCount + game.loseCount - outcomesAtLoad_;
  if (outcomes <= 1) return "";
  return "outcome: " + std::to_string(outcomes) + " outcomes in one level load (wins " + std::to_string(game.winCount) +
         ", losses " + std::to_string(game.loseCount) + " since start-up)";
}

}  // namespace sluice

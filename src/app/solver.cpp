#include "app/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "liquid/move_able_mouth.h"
#include "pipes/pipe_geometry.h"

namespace sluice {
namespace {

// A reach test this much looser than the exact figures absorbs float rounding, so that a move on the
// edge is left to the trial rather than pruned.
constexpr float kReachTolerance = 1e-3f;
// The replay of a plan runs this long past the win its trial saw.
constexpr double kReplayMarginSeconds = 1.0;
// Distinct reasons of broken-down trials kept for the report.
constexpr size_t kMaxReportedErrors = 20;

Vec3 V3(Vec2 v) { return Vec3(v, 0); }

// The key of a position: which mouth each end is in, and the state that the plugs do not tell.
std::string StateKey(const std::vector<int>& plugs, const std::string& extra) {
  std::string key;
  for (int p : plugs) key += std::to_string(p) + ",";
  return key + "|" + extra;
}

// A search node: a position reached by `moves`, as it stood once the last one settled.
struct Node {
  std::vector<SolverMove> moves;
  std::vector<std::vector<int>> expected;  // the plug state after each move
  SolverSnapshot snapshot;
};

}  // namespace

std::vector<int> PlugState(const SolverSnapshot& s) {
  std::vector<int> plugs;
  for (const PipeState& p : s.pipes) {
    plugs.push_back(p.ends[0].plugged);
    plugs.push_back(p.ends[1].plugged);
  }
  return plugs;
}

Vec2 NearestReach(Vec2 anchor, Vec2 body, Vec2 target, const SolverSnapshot& limits) {
  const Vec3 b = V3(body);
  const Vec3 v = V3(target - anchor);
  const float angle = pipe_geometry::SignedAngle(b, v);
  if (angle >= limits.minAngle && angle <= limits.maxAngle) {
    const Vec3 direction = v.Length() > 0 ? v.Normalized() : b;
    return anchor + (direction * Clamp(v.Length(), limits.minDistance, limits.maxDistance)).xy();
  }
  // Outside the sector the nearest point lies on one of its two edges.
  Vec2 best;
  float bestDistance = -1;
  for (float edge : {limits.minAngle, limits.maxAngle}) {
    const Vec3 u = pipe_geometry::Rotate(b, edge);
    const Vec2 p = anchor + (u * Clamp(Vec3::Dot(v, u), limits.minDistance, limits.maxDistance)).xy();
    const float d = Vec2::Distance(p, target);
    if (bestDistance < 0 || d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<SolverMove> PossibleMoves(const SolverSnapshot& s, double start) {
  std::vector<SolverMove> moves;
  for (size_t pi = 0; pi < s.pipes.size(); ++pi) {
    const PipeState& pipe = s.pipes[pi];
    // A trial reports plugs by index into its own mouth list; one outside it counts as no plug.
    auto in = [&](const EndState& e) { return e.plugged >= 0 && static_cast<size_t>(e.plugged) < s.mouths.size(); };
    const bool headIn = in(pipe.ends[0]), tailIn = in(pipe.ends[1]);
    if (headIn && tailIn) {
      // A locked pipe: a tap on either grabbable end unplugs it.
      for (int e = 0; e < 2; ++e) {
        const EndState& end = pipe.ends[e];
        if (!end.canMove) continue;
        SolverMove m{MoveKind::Unplug, static_cast<int>(pi), e, end.plugged, end.path,
                     s.mouths[static_cast<size_t>(end.plugged)].path, {}};
        m.events.push_back({start, PointerEventKind::Down, end.position, false});
        m.events.push_back({start, PointerEventKind::Up, end.position, false});
        moves.push_back(std::move(m));
      }
      continue;
    }
    if (headIn == tailIn) continue;  // no end plugged in: nothing moves the pipe
    const int freeIndex = headIn ? 1 : 0;
    const EndState& free = pipe.ends[freeIndex];
    const EndState& anchor = pipe.ends[1 - freeIndex];
    if (!free.canMove) continue;
    const FixedMouthState& anchorMouth = s.mouths[static_cast<size_t>(anchor.plugged)];
    for (size_t mi = 0; mi < s.mouths.size(); ++mi) {
      const FixedMouthState& target = s.mouths[mi];
      if (!target.free || !target.canConnect) continue;
      const Vec3 fromAnchor = V3(target.position - anchorMouth.position).Normalized();
      if (pipe_geometry::Angle(fromAnchor, -V3(target.right)) >= MoveAbleMouth::kMaxOfferAngle) continue;
      const Vec2 drop = NearestReach(anchor.position, -anchor.right, target.position, s);
      if (target.reach >= 0 &&
          Vec2::Distance(drop, target.position) >= MoveAbleMouth::kCandidateRadius + target.reach + kReachTolerance)
        continue;
      SolverMove m{MoveKind::Plug, static_cast<int>(pi), freeIndex, static_cast<int>(mi), free.path, target.path, {}};
      m.events.push_back({start, PointerEventKind::Down, free.position, false});
      m.events.push_back({start + kDragSeconds, PointerEventKind::Move, drop, false});
      m.events.push_back({start + kDragSeconds + kDropHoldSeconds, PointerEventKind::Up, drop, false});
      moves.push_back(std::move(m));
    }
  }
  return moves;
}

std::vector<PointerEvent> PlanEvents(const std::vector<SolverMove>& moves) {
  std::vector<PointerEvent> events;
  for (const SolverMove& m : moves) events.insert(events.end(), m.events.begin(), m.events.end());
  return events;
}

SolveResult Solve(const SolveOptions& options) {
  const auto began = std::chrono::steady_clock::now();
  SolveResult result;
  auto finish = [&] {
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
  };

  // The level as it starts: no moves.
  std::vector<TrialResult> first = RunTrials(options, {{}}, {{}});
  ++result.positions;
  TrialResult& start = first[0];
  if (!start.ran) {
    result.errors = start.errors;
    return finish();
  }
  result.loaded = true;
  if (start.outcome == "lose") ++result.losses;
  if (start.outcome == "win") {
    result.solved = true;
    result.win = start;
  }

  std::set<std::string> seen;
  std::vector<Node> frontier;
  // A trial's position as its last move left it, and, when the play that followed changed what the
  // plugs do not tell (a figure died, a tank changed kind), the position after that play as well:
  // the next move may be made at once or once the level has played on.
  auto keep = [&](Node node, const TrialResult& t, std::vector<Node>& into) {
    if (seen.insert(StateKey(PlugState(t.snapshot), t.snapshot.extra)).second) {
      node.snapshot = t.snapshot;
      into.push_back(node);
    }
    if (t.playedOn && seen.insert(StateKey(PlugState(t.after), t.after.extra)).second) {
      if (!node.expected.empty()) node.expected.back() = PlugState(t.after);
      node.snapshot = t.after;
      into.push_back(std::move(node));
    }
  };
  keep({}, start, frontier);
  bool limited = false;
  for (int depth = 1; depth <= options.maxDepth && !result.solved && !frontier.empty(); ++depth) {
    // Every child of the frontier whose expected position is new.
    std::vector<Node> children;
    for (const Node& node : frontier)
      for (SolverMove& move : PossibleMoves(node.snapshot, node.snapshot.time + kMoveGapSeconds)) {
        std::vector<int> plugs = PlugState(node.snapshot);
        const size_t endSlot = static_cast<size_t>(move.pipe * 2 + move.end);
        plugs[endSlot] = move.kind == MoveKind::Plug ? move.mouth : -1;
        if (seen.count(StateKey(plugs, node.snapshot.extra))) continue;
        Node child{node.moves, node.expected, {}};
        child.moves.push_back(std::move(move));
        child.expected.push_back(std::move(plugs));
        children.push_back(std::move(child));
      }
    if (children.empty()) break;
    if (result.positions + static_cast<int>(children.size()) > options.maxPositions) {
      children.resize(static_cast<size_t>(std::max(0, options.maxPositions - result.positions)));
      limited = true;
    }
    std::vector<std::vector<SolverMove>> plans;
    std::vector<std::vector<std::vector<int>>> expected;
    for (const Node& c : children) {
      plans.push_back(c.moves);
      expected.push_back(c.expected);
    }
    std::vector<TrialResult> trials = RunTrials(options, plans, expected);
    result.positions += static_cast<int>(trials.size());
    result.depthReached = depth;

    std::vector<Node> next;
    for (size_t i = 0; i < trials.size(); ++i) {
      TrialResult& t = trials[i];
      if (!t.ran) {
        // A trial that broke down says nothing about its position; its reason goes into the report.
        for (std::string& e : t.errors)
          if (result.errors.size() < kMaxReportedErrors &&
              std::find(result.errors.begin(), result.errors.end(), e) == result.errors.end())
            result.errors.push_back(std::move(e));
        continue;
      }
      if (t.reached && (t.lostEarly || t.outcome == "lose")) ++result.losses;
      if (!t.reached || t.lostEarly) continue;
      if (t.outcome == "win") {
        // Breadth first: the first winner of the shallowest depth, in move order.
        result.solved = true;
        result.moves = children[i].moves;
        result.win = std::move(t);
        break;
      }
      keep(std::move(children[i]), t, next);
    }
    frontier = std::move(next);
    if (limited) break;
  }
  result.exhausted = !result.solved && !limited && (frontier.empty() || result.depthReached < options.maxDepth);

  if (result.solved) {
    // The plan counts once its script alone, replayed by `sluice sim --input` from a fresh load, wins.
    std::string why;
    result.verified = ReplayInSim(options, PlanEvents(result.moves), result.win.outcomeTime + kReplayMarginSeconds, why);
    if (!result.verified) result.errors.push_back(why);
  }
  return finish();
}

}  // namespace sluice

#pragma once
// The level solver behind `sluice solve` (docs/solver.md): a breadth-first search over the plug
// states of a level's elastic pipe ends for the shortest list of plugs and unplugs that wins.
//
// Every position is evaluated by a trial: a fresh world loads the level, plays the pointer script of
// the position's moves through Input (exactly as `sluice sim --input` does), checks after every move
// that the pipes are plugged as the move meant, notes where everything sits once the last move has
// settled, and runs on until the level is won or lost or the trial's time is up. Trials run in
// child processes (the engine keeps one current world per process), several at once.
//
// Geometry is world units in the x-y plane; angles are degrees, counter-clockwise positive; times
// are game seconds since the level load (the clock of a pointer script).

#include <cstdint>
#include <string>
#include <vector>

#include "app/level_start.h"
#include "engine/input/pointer_script.h"
#include "engine/math.h"
#include "hints/hint_parameter.h"

namespace sluice {

// Default limits of a search.
constexpr int kSolveDefaultDepth = 6;            // moves in a plan
constexpr int kSolveMaxDepth = 32;
constexpr int kSolveDefaultPositions = 400;      // trials in a search
constexpr int kSolveMaxPositions = 100000;
constexpr double kSolveDefaultTrialSeconds = 12; // game seconds a trial runs on after its last move
constexpr int kSolveMaxJobs = 64;                // trials at once

// Timing of the gestures a plan is made of (game seconds).
constexpr double kMoveGapSeconds = 0.1;     // from the previous move's settling to the next press
constexpr double kDragSeconds = 0.4;        // the pointer's glide from the end to the target mouth
constexpr double kDropHoldSeconds = 0.15;   // held still over the target before the release
constexpr double kMaxSettleSeconds = 3.0;   // longest wait for a move to settle
constexpr float kSettleDistance = 0.01f;    // a free end this close to its idle spot has settled

struct SolveOptions {
  LevelChoice level;
  std::string assetDir;  // empty: the default asset root
  uint64_t seed = 1;
  int maxDepth = kSolveDefaultDepth;
  int maxPositions = kSolveDefaultPositions;
  double trialSeconds = kSolveDefaultTrialSeconds;
  int jobs = 1;
  int width = 1080, height = 1920;  // the screen that pointer points map through
};

// One end of an elastic pipe as a trial saw it.
struct EndState {
  std::string path;     // from the level's root
  Vec2 position, right;
  float angle = 0;      // world Euler z
  bool canMove = false; // the end's canMove
  int plugged = -1;     // index into SolverSnapshot::mouths of the fixed mouth it is in, or -1
};

struct PipeState {
  std::string path;
  EndState ends[2];  // head (dauOng), tail (duoiOng)
};

// A fixed mouth (the level's imMouths, in order).
struct FixedMouthState {
  std::string path;
  Vec2 position, right;
  bool free = true;        // nothing is plugged or joined into it
  bool canConnect = true;
  float reach = -1;        // how far its collider reaches from its centre; < 0: unknown (never pruned)
};

// Where a level stands once a move has settled.
struct SolverSnapshot {
  double time = 0;
  std::vector<PipeState> pipes;
  std::vector<FixedMouthState> mouths;
  float minDistance = 0, maxDistance = 0, minAngle = 0, maxAngle = 0;  // the game's pipe limits
  std::string extra;  // what else the state key holds: the tanks' kinds, the figures dead or buffed
};

enum class MoveKind { Plug, Unplug };

struct SolverMove {
  MoveKind kind = MoveKind::Plug;
  int pipe = 0, end = 0;  // end 0: head, 1: tail
  int mouth = -1;         // Plug: the fixed mouth; Unplug: the one it leaves
  std::string endPath, mouthPath;  // their paths from the level's root
  std::vector<PointerEvent> events;
};

// The plug state of every end, two per pipe (head, tail): a fixed mouth's index or -1.
std::vector<int> PlugState(const SolverSnapshot& s);

// The point nearest `target` that a free end can be held at: within the length band
// [minDistance, maxDistance] of `anchor` and the bend sector [minAngle, maxAngle] around the
// anchor's body direction `body` (the negated right axis), the region the game's limits keep it in.
Vec2 NearestReach(Vec2 anchor, Vec2 body, Vec2 target, const SolverSnapshot& limits);

// The moves the input controller can make from `s`, each with its gesture starting at `start`:
// a tap unplugs a grabbable plugged end of a locked pipe; a drag plugs the free end of a half-plugged
// pipe into every free fixed mouth that accepts it (canConnect, faces the anchor by less than the
// offer angle) and that the end can be brought near enough, within its limits, for the candidate
// search to find. The drag ends at the NearestReach point of the mouth.
std::vector<SolverMove> PossibleMoves(const SolverSnapshot& s, double start);

// What a trial found.
struct TrialResult {
  bool ran = false;        // the level loaded and the trial finished
  bool reached = false;    // every move left the pipes plugged as it meant to
  bool lostEarly = false;  // the level was decided against the player before the last move settled
  std::string outcome = "none";  // "win", "lose" or "none" at the end of the trial
  double outcomeTime = 0;  // when Game::Win or Game::Lose ran
  int connectCount = 0;
  SolverSnapshot snapshot; // after the last move settled (after the start step with no moves)
  // Playing on undecided, the level changed what the plugs do not tell (a figure died, a tank
  // changed kind); `after` is the position once the last such change had settled.
  bool playedOn = false;
  SolverSnapshot after;
  std::vector<PipeParameter> hints;  // every elastic pipe's pose once the last move settled
  std::vector<std::string> errors;
};

// Runs one trial in this process (a fresh world). Main thread; it makes its own world current.
// `expected` holds the plug state each move should leave (PlugState order); a shorter list checks
// only the first moves.
TrialResult RunTrial(const SolveOptions& options, const std::vector<SolverMove>& moves,
                     const std::vector<std::vector<int>>& expected);

// Runs the trials in child processes, at most `jobs` at once; a child that fails gives a result with
// ran = false and its reason.
std::vector<TrialResult> RunTrials(const SolveOptions& options, const std::vector<std::vector<SolverMove>>& plans,
                                   const std::vector<std::vector<std::vector<int>>>& expected);

// Replays `events` as a pointer script through this executable's `sluice sim --input` (a fresh
// process and load, the options' level, seed, screen and assets) for `seconds`; true when its report's
// outcome is "win". Otherwise `why` says what happened.
bool ReplayInSim(const SolveOptions& options, const std::vector<PointerEvent>& events, double seconds,
                 std::string& why);

struct SolveResult {
  bool loaded = false;
  bool solved = false;     // a trial won (the empty plan when the level wins by itself)
  bool verified = false;   // the plan's script, replayed by `sluice sim --input`, wins
  std::vector<SolverMove> moves;
  TrialResult win;         // the winning trial
  int positions = 0;       // trials run
  int losses = 0;          // trials whose level was lost (a stream reached the player's figure)
  int depthReached = 0;
  bool exhausted = false;  // every reachable position within the depth was examined
  double wallSeconds = 0;
  std::vector<std::string> errors;
};

// Searches the level breadth first within the options' limits (docs/solver.md, "The search").
// Its trials run in child processes forked from this one (fork: call it while no other thread runs).
SolveResult Solve(const SolveOptions& options);

// Every event of the moves, in order.
std::vector<PointerEvent> PlanEvents(const std::vector<SolverMove>& moves);

}  // namespace sluice

// `sluice solve --level N` / `--template FILE`: searches the player's plugs and unplugs for the
// shortest plan that wins the level and prints it as JSON (app/solver.h, docs/solver.md).
// Exit code 0 with a plan whose pointer script wins on replay, 1 when the level did not load or no
// plan wins within the limits, 2 for a bad command line.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "app/command.h"
#include "app/options.h"
#include "app/solver.h"
#include "engine/json_value.h"

namespace sluice {
namespace {

// Times are rounded to the microsecond, as in `sim`'s report.
constexpr double kTicksPerSecond = 1e6;
double Seconds(double t) { return std::round(t * kTicksPerSecond) / kTicksPerSecond; }

// Hint poses are rounded to 1 / kPlacesPerUnit world units (and degrees), so that they read as
// authored; +0.0 turns a negative zero into a plain one.
constexpr double kPlacesPerUnit = 1e4;

JsonValue Triple(Vec3 v) {
  JsonValue a = JsonValue::Array();
  for (float c : {v.x, v.y, v.z}) a.Push(std::round(static_cast<double>(c) * kPlacesPerUnit) / kPlacesPerUnit + 0.0);
  return a;
}

// The report on stdout (docs/solver.md, "The report"). A plan that did not replay to a win is shown
// with its moves but not as solved.
JsonValue SolveReport(const SolveOptions& options, const SolveResult& result) {
  JsonValue r = JsonValue::Object();
  r["level"] = options.level.level > 0 ? JsonValue(options.level.level) : JsonValue();
  r["template"] = options.level.levelTemplate.empty() ? JsonValue() : JsonValue(options.level.levelTemplate);
  r["loaded"] = result.loaded;
  r["solved"] = result.solved && result.verified;
  JsonValue moves = JsonValue::Array();
  for (const SolverMove& m : result.moves) {
    JsonValue j = JsonValue::Object();
    j["move"] = m.kind == MoveKind::Plug ? "plug" : "unplug";
    j["end"] = m.endPath;
    j["mouth"] = m.mouthPath;
    j["t"] = Seconds(m.events.front().t);
    moves.Push(std::move(j));
  }
  r["moves"] = std::move(moves);
  std::optional<JsonValue> script = JsonValue::Parse(WritePointerScript(PlanEvents(result.moves)));
  r["script"] = result.solved && script ? std::move(*script) : JsonValue();
  JsonValue hints = JsonValue::Array();
  if (result.solved)
    for (const PipeParameter& p : result.win.hints) {
      JsonValue h = JsonValue::Object();
      h["duoiOngPos"] = Triple(p.duoiOngPos);
      h["duoiOngAngle"] = Triple(p.duoiOngAngle);
      h["dauOngPos"] = Triple(p.dauOngPos);
      h["dauOngAngle"] = Triple(p.dauOngAngle);
      hints.Push(std::move(h));
    }
  r["hints"] = std::move(hints);
  r["connections"] = result.solved ? JsonValue(result.win.connectCount) : JsonValue();
  r["winTime"] = result.solved ? JsonValue(Seconds(result.win.outcomeTime)) : JsonValue();
  r["verified"] = result.verified;
  r["positions"] = result.positions;
  r["losses"] = result.losses;
  r["depth"] = result.depthReached;
  r["exhausted"] = result.exhausted;
  r["wallSeconds"] = Seconds(result.wallSeconds);
  JsonValue limits = JsonValue::Object();
  limits["depth"] = options.maxDepth;
  limits["positions"] = options.maxPositions;
  limits["trialSeconds"] = options.trialSeconds;
  limits["jobs"] = options.jobs;
  limits["seed"] = options.seed;
  r["limits"] = std::move(limits);
  r["errors"] = JsonValue::Strings(result.errors);
  return r;
}


AppCommand solve{"solve", "Search a level for the shortest winning plan", [](CLI::App& cmd) {
  auto options = std::make_shared<SolveOptions>();
  auto* level = cmd.add_option("--level", options->level.level, "Catalogued level to solve")->check(LevelNumber());
  auto* levelTemplate = cmd.add_option("--template", options->level.levelTemplate,
                                       "Level document (a file outside the catalogue) to solve")
                            ->check(NotAFolder());
  level->excludes(levelTemplate);
  cmd.add_option("--depth", options->maxDepth, "Most moves in a plan")
      ->capture_default_str()
      ->check(WholeNumber(1, kSolveMaxDepth));
  cmd.add_option("--positions", options->maxPositions, "Most positions to examine")
      ->capture_default_str()
      ->check(WholeNumber(1, kSolveMaxPositions));
  cmd.add_option("--trial-seconds", options->trialSeconds, "Game seconds a position plays on after its last move")
      ->capture_default_str()
      ->check(RunSeconds());
  const unsigned cores = std::thread::hardware_concurrency();
  options->jobs = static_cast<int>(cores == 0 ? 1 : std::min<unsigned>(cores, kSolveMaxJobs));
  cmd.add_option("--jobs", options->jobs, "Positions examined at once (each in its own process)")
      ->capture_default_str()
      ->check(WholeNumber(1, kSolveMaxJobs));
  cmd.add_option("--assets", options->assetDir, "Asset root folder (default: the repository's assets/)")
      ->check(ExistingFolder());
  auto size = std::make_shared<std::string>("1080x1920");
  cmd.add_option("--size", *size, "Screen size WIDTHxHEIGHT in pixels")->capture_default_str()->check(SizeText());
  return [options, size] {
    if (!options->level.Wanted()) {
      std::fputs("solve: --level or --template is required\n", stderr);
      return kExitUsage;
    }
    if (!Common().dataDir.empty()) {
      std::fputs("solve: --data-dir is not used: every trial keeps the preference store in memory\n", stderr);
      return kExitUsage;
    }
    ParseScreenSize(*size, options->width, options->height);
    if (Common().seed) options->seed = *Common().seed;
    const SolveResult result = Solve(*options);
    std::fputs((SolveReport(*options, result).Dump(2) + "\n").c_str(), stdout);
    return result.solved && result.verified ? kExitDone : kExitFailed;
  };
}};

}  // namespace
}  // namespace sluice

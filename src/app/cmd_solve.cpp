// `sluice solve --level N` / `--template FILE`: searches the player's plugs and unplugs for the
// shortest plan that wins the level and prints it as JSON (app/solver.h, docs/solver.md).
// Exit code 0 with a plan whose pointer script wins on replay, 1 when the level did not load or no
// plan wins within the limits, 2 for a bad command line.

#include <cstdio>
#include <memory>
#include <thread>

#include "app/command.h"
#include "app/options.h"
#include "app/solver.h"

namespace sluice {
namespace {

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
    ParseScreenSize(*size, options->width, options->height);
    if (Common().seed) options->seed = *Common().seed;
    const SolveResult result = Solve(*options);
    std::fputs((SolveReport(*options, result).Dump(2) + "\n").c_str(), stdout);
    return result.solved && result.verified ? kExitDone : kExitFailed;
  };
}};

}  // namespace
}  // namespace sluice

// `sluice sim --scene FILE --frames N [--seed S] [--data-dir DIR] [--assets DIR]`: loads a scene
// document headless, runs N frames of 1/60 s and prints the report of app/sim_report.h on stdout.
// `--seconds S` runs S seconds instead; `--level N` / `--template FILE` play a level in the game scene
// (app/sim_level.cpp, through the start steps of sim_report.h).
// Exit code 0 when the scene loaded, 1 when it did not (the report says why).

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/command.h"
#include "app/sim_report.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/world.h"

namespace sluice {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

int RunSim(const SimOptions& options) {
  // stdout carries the report only; every log line goes into it instead.
  Log::SetConsoleEnabled(false);
  LogCapture capture;

  std::unique_ptr<PrefStore> store =
      options.dataDir.empty() ? PrefStore::InMemory() : PrefStore::Open(options.dataDir);
  if (options.seed >= 0) Random::Seed(static_cast<uint64_t>(options.seed));

  AssetLibrary library(options.assetDir.empty() ? AssetLibrary::DefaultRoot() : std::filesystem::path(options.assetDir));
  World world;  // the store and the library become current in it
  store->MakeCurrent();
  library.MakeCurrent();

  std::vector<std::string> faults;
  std::shared_ptr<const Template> scene;
  std::error_code ec;
  if (std::filesystem::is_regular_file(options.scene, ec)) scene = library.LoadTemplateFile(options.scene, faults);
  else scene = library.LoadTemplate(options.scene, faults);
  for (auto& f : faults) Log::Error(f);

  SimRun run{options, world, capture};
  run.loaded = scene && library.LoadScene(scene, &world);
  if (run.loaded)
    for (auto& step : SimStartSteps())
      if (!step(run)) {
        run.failed = true;
        break;
      }
  const int frames = options.seconds >= 0 ? static_cast<int>(std::llround(options.seconds / kFrameSeconds)) : options.frames;
  if (run.loaded && !run.failed)
    for (; run.framesRun < frames; ++run.framesRun) world.Step(kFrameSeconds);
  run.objects = world.ObjectCount();
  world.Quit();

  JsonValue report = BuildSimReport(run);
  std::fputs((report.Dump(2) + "\n").c_str(), stdout);
  return run.loaded && !run.failed ? 0 : 1;
}

AppCommand sim{"sim", "Run a scene headless and print a JSON report", [](CLI::App& cmd) {
  auto options = std::make_shared<SimOptions>();
  cmd.add_option("--scene", options->scene,
                 "Scene document (a file, or a resource name under the asset root; with --level or --template "
                 "the default is scenes/GamePlay)");
  auto* frames = cmd.add_option("--frames", options->frames, "Frames of 1/60 s to run")->check(CLI::NonNegativeNumber);
  auto* seconds = cmd.add_option("--seconds", options->seconds, "Seconds to run (frames of 1/60 s)")
                      ->check(CLI::NonNegativeNumber);
  frames->excludes(seconds);
  auto* level = cmd.add_option("--level", options->level, "Catalogued level to play in the game scene")
                    ->check(CLI::PositiveNumber);
  auto* levelTemplate = cmd.add_option("--template", options->levelTemplate,
                                       "Level document (a file outside the catalogue) to play in the game scene");
  level->excludes(levelTemplate);
  cmd.add_option("--assets", options->assetDir, "Asset root folder (default: the repository's assets/)");
  return [options, frames, seconds] {
    options->dataDir = Common().dataDir;
    options->seed = Common().seed;
    const bool level = options->level > 0 || !options->levelTemplate.empty();
    if (options->scene.empty() && level) options->scene = "scenes/GamePlay";
    if (options->scene.empty() || (frames->count() == 0 && seconds->count() == 0)) {
      std::fputs("sim: --scene (or --level / --template) and --frames or --seconds are required\n", stderr);
      return 2;
    }
    return RunSim(*options);
  };
}};

}  // namespace
}  // namespace sluice

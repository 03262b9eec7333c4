// `sluice sim --scene FILE --frames N [--seed S] [--data-dir DIR] [--assets DIR]`: loads a scene
// document headless, runs N frames of 1/60 s and prints the report of app/sim_report.h on stdout.
// `--seconds S` runs S seconds instead; `--level N` / `--template FILE` play a level in the game scene
// (app/sim_level.cpp, through the start steps of sim_report.h).
// `--input FILE` plays a pointer script (engine/input/pointer_script.h) from the end of the start
// steps; `--size WxH` sets the screen the cameras and the UI map through.
// `--pref KEY=VALUE` presets the store. Ads come from tool_services.h's instant provider.
// Exit code 0 when the scene loaded and ran, 1 when it did not or the pointer script stopped at a UI
// point that did not resolve (the report says why).

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/command.h"
#include "app/options.h"
#include "app/sim_report.h"
#include "app/tool_services.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/input/pointer_script.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/world.h"
#include "services/ads_manager.h"

namespace sluice {
namespace {

constexpr float kFrameSeconds = 1.0f / kFramesPerSecond;

int RunSim(const SimOptions& options) {
  // stdout carries the report only; every log line goes into it instead.
  Log::SetConsoleEnabled(false);
  LogCapture capture;

  std::unique_ptr<PrefStore> store =
      options.dataDir.empty() ? PrefStore::InMemory() : PrefStore::Open(options.dataDir);
  SeedRandom(options.seed);

  AssetLibrary library(options.assetDir.empty() ? AssetLibrary::DefaultRoot() : std::filesystem::path(options.assetDir));
  // A scene that loads another (the loading scene) gets it on the same frame on every machine.
  library.SetWaitForReads(true);
  World world;  // the store and the library become current in it
  store->MakeCurrent();
  library.MakeCurrent();
  ApplyPrefs(options.prefs);
  SimRun run{options, world, capture};
  UseToolServices();
  AdsManager::SetShowObserver(
      [&run, &world](AdKind kind) { run.ads.push_back({AdKindName(kind), world.GetTime().time}); });
  PointerScriptResult input;
  if (!options.input.empty()) input = LoadPointerScriptFile(options.input);
  for (auto& f : input.faults) Log::Error(f);
  Input::Ensure(world);
  // Any scene may come to load a level (the first start's tutorial does), as the game's would.
  PhysicsWorld::Ensure(world);
  Screen::SetSize(options.width, options.height);

  std::vector<std::string> faults;
  std::shared_ptr<const Template> scene;
  std::error_code ec;
  if (std::filesystem::is_regular_file(options.scene, ec)) scene = library.LoadTemplateFile(options.scene, faults);
  else scene = library.LoadTemplate(options.scene, faults);
  for (auto& f : faults) Log::Error(f);

  run.loaded = scene && library.LoadScene(scene, &world);
  run.failed = !input.Ok();
  if (run.loaded && !run.failed)
    for (auto& step : SimStartSteps())
      if (!step(run)) {
        run.failed = true;
        break;
      }
  run.loadTime = world.GetTime().time;
  if (run.loaded && !run.failed && !options.input.empty())
    Input::Ensure(world).Play(std::move(input.script), run.loadTime);
  const int frames = options.seconds >= 0 ? static_cast<int>(std::llround(options.seconds / kFrameSeconds)) : options.frames;
  if (run.loaded && !run.failed)
    for (; run.framesRun < frames; ++run.framesRun) world.Step(kFrameSeconds);
  if (const PointerScriptPlayer* player = Input::Ensure(world).Playing()) run.inputFault = player->Fault();
  run.objects = world.ObjectCount();
  world.Quit();

  JsonValue report = BuildSimReport(run);
  std::fputs((report.Dump(2) + "\n").c_str(), stdout);
  return run.loaded && !run.failed && run.inputFault.empty() ? kExitDone : kExitFailed;
}

AppCommand sim{"sim", "Run a scene headless and print a JSON report", [](CLI::App& cmd) {
  auto options = std::make_shared<SimOptions>();
  cmd.add_option("--scene", options->scene,
                 "Scene document (a file, or a resource name under the asset root; with --level or --template "
                 "the default is scenes/GamePlay)")
      ->check(NotAFolder());
  auto* frames = cmd.add_option("--frames", options->frames, "Frames of 1/60 s to run")
                     ->check(WholeNumber(0, kMaxRunFrames));
  auto* seconds = cmd.add_option("--seconds", options->seconds, "Seconds to run (frames of 1/60 s)")
                      ->check(RunSeconds());
  frames->excludes(seconds);
  auto* level = cmd.add_option("--level", options->level, "Catalogued level to play in the game scene")
                    ->check(LevelNumber());
  auto* levelTemplate = cmd.add_option("--template", options->levelTemplate,
                                       "Level document (a file outside the catalogue) to play in the game scene")
                            ->check(NotAFolder());
  level->excludes(levelTemplate);
  cmd.add_option("--assets", options->assetDir, "Asset root folder (default: the repository's assets/)")
      ->check(ExistingFolder());
  cmd.add_option("--input", options->input, "Pointer script to play from the level (or scene) load");
  cmd.add_option("--pref", options->prefs, "Store value KEY=VALUE (an int or a float) set before the scene loads")
      ->allow_extra_args(false)
      ->check(PrefText());
  auto size = std::make_shared<std::string>("1080x1920");
  cmd.add_option("--size", *size, "Screen size WIDTHxHEIGHT in pixels")->capture_default_str()->check(SizeText());
  return [options, frames, seconds, size] {
    ParseScreenSize(*size, options->width, options->height);
    options->dataDir = Common().dataDir;
    options->seed = Common().seed;
    const bool level = options->level > 0 || !options->levelTemplate.empty();
    if (options->scene.empty() && level) options->scene = "scenes/GamePlay";
    if (options->scene.empty() || (frames->count() == 0 && seconds->count() == 0)) {
      std::fputs("sim: --scene (or --level / --template) and --frames or --seconds are required\n", stderr);
      return kExitUsage;
    }
    return RunSim(*options);
  };
}};

}  // namespace
}  // namespace sluice

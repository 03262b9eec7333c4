#pragma once
// The report of `sluice sim`: one JSON object printed on stdout after a headless run (docs/sim.md).
// BuildSimReport writes the base keys, then every registered section adds its own, in registration
// order; a later feature (a level's outcome, deaths, liquids per mouth, stars, store writes) adds a
// section in its own file instead of editing the base:
//
//   static SimReportSection stars{"stars", [](const SimRun& run, JsonValue& report) {
//     report["stars"] = CountStars(run.world);
//   }};

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json_value.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

// The command line of one run.
struct SimOptions {
  std::string scene;     // --scene: a scene document file, or a resource name under the asset root
  int frames = 0;        // --frames: frames of 1/60 s to run
  std::string assetDir;  // --assets: the asset root (empty: the default)
  std::string dataDir;   // --data-dir: where the preference store lives (empty: a store in memory)
  std::optional<uint64_t> seed;  // --seed: seeds the shared random generator when given
  double seconds = -1;   // --seconds: run this long instead of --frames (frames of 1/60 s, rounded)
  int level = 0;         // --level: a catalogued level to load into the game scene (app/sim_level.cpp)
  std::string levelTemplate;  // --template: a level document outside the catalogue
  std::string input;          // --input: a pointer script played from the level (or scene) load
  int width = 1080, height = 1920;  // --size: the screen size in pixels (cameras and the UI map through it)
  std::vector<std::string> prefs;   // --pref KEY=VALUE: store values set before the scene loads
};

// An ad the game showed during a run.
struct ShownAd {
  std::string kind;  // "interstitial" or "rewarded"
  double time = 0;   // game time (Time::time), seconds
};

// A finished run, as the report sections see it.
struct SimRun {
  const SimOptions& options;
  World& world;
  const LogCapture& log;  // every line logged during the run
  bool loaded = false;    // the scene document was good and is loaded
  int framesRun = 0;
  size_t objects = 0;     // objects in the world after the last frame
  bool failed = false;    // a start step refused the run (its reason is in the log's errors)
  // Game time (Time::time) at the end of the start steps: the level (or scene) load. A pointer script's
  // times and the report's connection times count from it.
  double loadTime = 0;
  std::vector<ShownAd> ads = {};  // every ad shown, in order
  std::string inputFault = {};  // the pointer script's fault when a UI point did not resolve (it stopped)
};

using SimReportHook = std::function<void(const SimRun& run, JsonValue& report)>;

// Registers a report section at static initialisation.
struct SimReportSection {
  SimReportSection(std::string name, SimReportHook hook);
};
// The registered sections, in registration order.
std::vector<std::pair<std::string, SimReportHook>>& SimReportSections();

// A step run once the scene has loaded, before the first frame (registered like a report section).
// Returning false fails the run: no frames run and the exit code is 1.
using SimStartHook = std::function<bool(SimRun& run)>;
struct SimStartStep {
  explicit SimStartStep(SimStartHook hook);
};
std::vector<SimStartHook>& SimStartSteps();

// The path of a level's piece from the level's root (the object with the Map), excluded:
// "Pipes/Pipe_1/dauOng". An object outside any level gives its path from its scene root.
std::string LevelPath(const GameObject& object);

// The base keys (scene, loaded, seed, frames, gameTime, realTime, objects, warnings, errors), then
// every section's.
JsonValue BuildSimReport(const SimRun& run);

}  // namespace sluice

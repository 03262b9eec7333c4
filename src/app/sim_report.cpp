/*
 * Collects start steps and report sections from static objects in other source files, then builds
 * the report by writing the base keys and running each section's hook over them.
 */
#include "app/sim_report.h"

#include "engine/random.h"

namespace sluice {

std::vector<std::pair<std::string, SimReportHook>>& SimReportSections() {
  // A local static is built on the first call, so registration works whichever file's static
  // objects are initialised first.
  static std::vector<std::pair<std::string, SimReportHook>> sections;
  return sections;
}

SimReportSection::SimReportSection(std::string name, SimReportHook hook) {
  SimReportSections().emplace_back(std::move(name), std::move(hook));
}

std::vector<SimStartHook>& SimStartSteps() {
  static std::vector<SimStartHook> steps;
  return steps;
}

SimStartStep::SimStartStep(SimStartHook hook) { SimStartSteps().push_back(std::move(hook)); }

JsonValue BuildSimReport(const SimRun& run) {
  JsonValue report = JsonValue::Object();
  Scene* scene = run.world.ActiveScene();
  report["scene"] = run.loaded && scene ? JsonValue(scene->Name()) : JsonValue();
  report["loaded"] = run.loaded;
  report["seed"] = Random::SeedValue();
  report["frames"] = run.framesRun;
  report["gameTime"] = run.world.GetTime().time;
  report["realTime"] = run.world.GetTime().realTime;
  report["objects"] = run.objects;
  report["warnings"] = JsonValue::Strings(run.log.Texts(LogLevel::Warning));
  report["errors"] = JsonValue::Strings(run.log.Texts(LogLevel::Error));
  // Sections run last and share one object, so a section that reuses a base key overwrites its
  // value.
  for (auto& [name, hook] : SimReportSections()) hook(run, report);
  return report;
}

}  // namespace sluice

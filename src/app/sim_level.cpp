// `sluice sim --level N` / `--template FILE`: plays a level in the game scene. The level starts as
// app/level_start.h says and the run goes on for --frames / --seconds. The report gains the level's keys
// (docs/sim.md).

#include <string>

#include "app/level_start.h"
#include "app/sim_report.h"
#include "characters/character.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/game_object.h"
#include "engine/store.h"
#include "engine/world.h"
#include "progress/data_player.h"
#include "services/analytics_manager.h"
#include "services/quillet_bridge.h"

namespace sluice {
namespace {

// Both the start step and the report section ask this, so a run without a level gets neither the
// probe nor the level's keys.
bool WantsLevel(const SimOptions& o) { return LevelChoice{o.level, o.levelTemplate}.Wanted(); }

// Remembers what the live level held after its start step, since a won or lost level is gone by the
// time the report is written.
class SimLevelProbe : public Component {
  SLUICE_COMPONENT(SimLevelProbe)
 public:
  std::string templateName;
  int level = 0;
  bool seen = false;
  JsonValue collections = JsonValue::Object();

  // Rebuilds the counts at every late step, so the report shows the last step at which the level
  // was live. Once the map is gone or marked for destruction the early return leaves the previous
  // counts standing.
  void LateUpdate() override {
    Game* game = Game::Instance.Get();
    Map* map = game ? game->currentPlayingMap.Get() : nullptr;
    if (!map || map->IsDestroyRequested()) return;
    seen = true;
    collections = JsonValue::Object();
    collections["waterMouths"] = map->waterMouths.size();
    collections["imMoveablePipes"] = map->imMoveablePipes.size();
    collections["moveablePipes"] = map->moveablePipes.size();
    collections["imMouths"] = map->imMouths.size();
    collections["triggerTanks"] = map->triggerTanks.size();
    collections["player"] = map->player ? 1 : 0;
    collections["enemys"] = map->enemys.size();
    collections["startMouths"] = map->startMouths.size();
  }
};

// Stays empty when no level was started, so the report section has to test it before each use.
Ref<SimLevelProbe> g_probe;

// Returns true when no level was asked for, because false from a start step fails the whole run.
bool StartLevel(SimRun& run) {
  if (!WantsLevel(run.options)) return true;
  StartedLevel started;
  const bool ok =
      StartLevelInGameScene(run.world, {run.options.level, run.options.levelTemplate}, "sim", started);
  // Tests the template name and not ok, so a start that fails after naming its template still
  // leaves the report a level and a template.
  if (!started.templateName.empty()) {
    SimLevelProbe* probe = run.world.CreateObject("(Sim)LevelProbe")->AddComponent<SimLevelProbe>();
    probe->templateName = started.templateName;
    probe->level = started.mapOrder;
    g_probe = probe;
  }
  return ok;
}

SimStartStep start{StartLevel};

SimReportSection section{"level", [](const SimRun& run, JsonValue& report) {
  if (!WantsLevel(run.options)) return;
  SimLevelProbe* probe = g_probe.Get();
  Game* game = Game::Instance.Get();
  // The probe holds the order the level really started with; with --template alone the option is
  // still 0.
  const int level = probe ? probe->level : run.options.level;
  report["level"] = level;
  report["template"] = probe ? JsonValue(probe->templateName) : JsonValue();
  std::string outcome = "none";
  // A win takes precedence: with winCount 1 and loseCount 1 the outcome is "win".
  if (game && game->winCount > 0) outcome = "win";
  else if (game && game->loseCount > 0) outcome = "lose";
  report["outcome"] = outcome;
  report["realTimePlay"] = game ? game->realTimePlay : 0;
  report["connectCount"] = game ? game->connectCount : 0;
  report["stars"] = DataPlayer::GetStarOfLevel(level);
  // Null, not an object of zeros, when no late step ever saw a live map.
  report["collections"] = probe && probe->seen ? probe->collections : JsonValue();

  JsonValue store = JsonValue::Object();
  if (PrefStore* prefs = PrefStore::Current())
    for (const PrefWrite& w : prefs->Journal()) {
      // A later write to the same key replaces the earlier one, so SetInt 1 and then SetInt 2 is
      // reported as 2. Writes of other kinds are left out.
      if (w.op == PrefWrite::Op::SetInt) store[w.key] = w.intValue;
      else if (w.op == PrefWrite::Op::SetFloat) store[w.key] = w.floatValue;
    }
  report["store"] = std::move(store);

  JsonValue events = JsonValue::Array();
  if (QuilletBridge* services = QuilletBridge::instance.Get())
    if (AnalyticsManager* analytics = services->analytics.Get())
      for (const std::string& e : analytics->Events()) events.Push(e);
  report["analytics"] = std::move(events);
}};

}  // namespace
}  // namespace sluice

// The report keys of a `sluice sim --scene` run that plays the game through its menus (the first
// start from the loading scene, a pointer script walking from level to level): how many levels the
// player won and lost on the way, the level being played at the end, and whether the game asked to
// close (the back key on the menu) (docs/sim.md). A level run reports its own `level` and `outcome`
// instead.

#include "app/level_start.h"
#include "app/sim_report.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/platform.h"

namespace sluice {
namespace {

SimReportSection session{"session", [](const SimRun& run, JsonValue& report) {
  if (LevelChoice{run.options.level, run.options.levelTemplate}.Wanted()) return;
  Game* game = Game::Instance.Get();
  if (!game) return;
  report["wins"] = game->winCount;
  report["losses"] = game->loseCount;
  const Map* map = game->currentPlayingMap.Get();
  report["quitRequested"] = Platform::QuitRequested();
  report["playing"] = map && !map->IsDestroyRequested() ? JsonValue(game->currentPlayingMapOrder) : JsonValue();
}};

}  // namespace
}  // namespace sluice

// The report keys of every `sluice sim` run about the player's side of the game: the screen on top
// at the end, the coins and hints the store holds, and the ads shown (docs/sim.md).

#include <string>

#include "app/sim_report.h"
#include "engine/world.h"
#include "progress/data_player.h"
#include "ui/game_ui.h"

namespace sluice {
namespace {

SimReportSection screens{"screens", [](const SimRun& run, JsonValue& report) {
  const GameUI* top = run.loaded ? GameUI::TopmostShown(run.world, true) : nullptr;
  report["screen"] = top ? JsonValue(std::string(top->TypeName())) : JsonValue();
  report["coins"] = static_cast<double>(DataPlayer::Coin());
  report["hints"] = DataPlayer::Hint();
  JsonValue ads = JsonValue::Array();
  for (const ShownAd& ad : run.ads) {
    JsonValue a = JsonValue::Object();
    a["kind"] = ad.kind;
    a["time"] = ad.time;
    ads.Push(std::move(a));
  }
  report["ads"] = std::move(ads);
}};

}  // namespace
}  // namespace sluice

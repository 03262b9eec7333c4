// The report keys of every `sluice sim` run about the player's side of the game: the screen on top
// at the end, the coins and hints the store holds, and the ads shown (docs/sim.md).

#include <string>

#include "app/sim_report.h"
#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "progress/data_player.h"
#include "ui/game_ui.h"

namespace sluice {
namespace {

// The topmost screen shown: of the screens whose panel's object is active, the one whose panel is
// drawn last (roots by sortingOrder, then hierarchy order beneath a root); nullptr when none is.
const GameUI* TopScreen(World& world) {
  std::vector<std::pair<const GameObject*, const GameUI*>> shown;
  for (const GameUI* screen : world.FindObjectsOfType<GameUI>()) {
    const Panel* panel = screen->panel.Get();
    if (panel && panel->Owner().IsActiveInHierarchy()) shown.emplace_back(&panel->Owner(), screen);
  }
  if (shown.empty()) return nullptr;
  UiSystem* ui = world.GetSystem<UiSystem>();
  if (!ui) return nullptr;
  const GameUI* top = nullptr;
  const Vec2 screenPx = ui->ScreenSize();
  for (UiRoot* root : ui->SortedRoots())
    VisitUi(*root, screenPx, [&](const UiNode& n) {
      for (auto& [object, screen] : shown)
        if (object == n.object) top = screen;
      return true;
    });
  return top;
}

SimReportSection screens{"screens", [](const SimRun& run, JsonValue& report) {
  const GameUI* top = run.loaded ? TopScreen(run.world) : nullptr;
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

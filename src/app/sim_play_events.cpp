// `sluice sim`: what the player did during the run: the report's "input" (the pointer script, with
// --input) and, for a level, "statusChanges" (raises of the input controller's OnStatusChange) and
// "connections" (each connection the game counted, in order, with its time). docs/sim.md has the
// format.

#include <cmath>
#include <string>
#include <vector>

#include "app/level_start.h"
#include "app/sim_report.h"
#include "core/game.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/input/pointer_script.h"
#include "engine/world.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"
#include "pipes/gameplay_controller.h"

namespace sluice {
namespace {

// Times are rounded to the microsecond, far finer than a frame.
constexpr double kTicksPerSecond = 1e6;

// Subscribes to the notifications it counts as soon as their owners exist, and stays subscribed
// while they live.
class SimPlayProbe : public Component {
  SLUICE_COMPONENT(SimPlayProbe)
 public:
  struct Connection {
    double time;        // game time (Time::time)
    int count;          // Game::connectCount after it
    std::string end;    // the pipe end held when it was made, and the mouth it went into; empty: unknown
    std::string mouth;
  };
  int statusChanges = 0;
  std::vector<Connection> connections;

  void Update() override { Subscribe(); }
  void LateUpdate() override { Subscribe(); }
  void OnDestroy() override {
    if (GameplayController* c = controller_.Get()) c->OnStatusChange.Unsubscribe(statusToken_);
    if (Game* g = game_.Get()) g->onConnectPipe.Unsubscribe(connectToken_);
  }

  void Subscribe() {
    if (!controller_) {
      if (auto* c = GetWorld().FindObjectOfType<GameplayController>(true)) {
        controller_ = c;
        statusToken_ = c->OnStatusChange.Subscribe([this] { ++statusChanges; });
      }
    }
    if (!game_) {
      if (Game* g = Game::Instance.Get()) {
        game_ = g;
        connectToken_ = g->onConnectPipe.Subscribe([this] { OnConnect(); });
      }
    }
  }

 private:
  void OnConnect() {
    Connection c{GetWorld().GetTime().time, game_ ? game_->connectCount : 0, {}, {}};
    // The controller plugs the held end in before it tells the game (Connect), so both are known here.
    if (const GameplayController* ctl = controller_.Get())
      if (const MoveAbleMouth* end = ctl->hitMoveableMouth.Get()) {
        c.end = LevelPath(end->Owner());
        if (const WaterMouth* into = end->connectingMouth.Get()) c.mouth = LevelPath(into->Owner());
      }
    connections.push_back(std::move(c));
  }

  Ref<GameplayController> controller_;
  Ref<Game> game_;
  Notification<>::Token statusToken_ = 0, connectToken_ = 0;
};

Ref<SimPlayProbe> g_play;

JsonValue PathOrNull(const std::string& path) { return path.empty() ? JsonValue() : JsonValue(path); }

bool WantsLevel(const SimOptions& o) { return LevelChoice{o.level, o.levelTemplate}.Wanted(); }

SimStartStep start{[](SimRun& run) {
  if (!WantsLevel(run.options)) return true;
  SimPlayProbe* probe = run.world.CreateObject("(Sim)PlayProbe")->AddComponent<SimPlayProbe>();
  probe->Subscribe();  // before the start steps that follow load a level
  g_play = probe;
  return true;
}};

SimReportSection section{"play", [](const SimRun& run, JsonValue& report) {
  if (!run.options.input.empty()) {
    JsonValue input = JsonValue::Object();
    input["file"] = run.options.input;
    const Input* in = run.world.GetSystem<Input>();
    const PointerScriptPlayer* player = in ? in->Playing() : nullptr;
    input["events"] = player ? player->EventCount() : 0;
    input["eventsFed"] = player ? player->EventsFed() : 0;
    report["input"] = std::move(input);
  }
  if (!WantsLevel(run.options)) return;
  const SimPlayProbe* probe = g_play.Get();
  report["statusChanges"] = probe ? probe->statusChanges : 0;
  JsonValue connections = JsonValue::Array();
  if (probe)
    for (const SimPlayProbe::Connection& c : probe->connections) {
      JsonValue j = JsonValue::Object();
      j["t"] = std::round((c.time - run.loadTime) * kTicksPerSecond) / kTicksPerSecond;
      j["connectCount"] = c.count;
      j["end"] = PathOrNull(c.end);
      j["mouth"] = PathOrNull(c.mouth);
      connections.Push(std::move(j));
    }
  report["connections"] = std::move(connections);
}};

}  // namespace
}  // namespace sluice

// `sluice sim --level N` / `--template FILE`: what became of the level's figures: the report's
// "deaths" and "buffs" (each figure once, in the order it happened, with its kind and game time) and
// "outcomeTime" (when Game::Win or Game::Lose ran). docs/sim.md has the format.

#include <cmath>
#include <string>
#include <vector>

#include "app/level_start.h"
#include "app/sim_report.h"
#include "characters/character.h"
#include "characters/enemy.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Times are rounded to the microsecond, far finer than a frame.
constexpr double kTicksPerSecond = 1e6;

struct FigureEvent {
  std::string figure;     // the figure's object name
  std::string kind;       // "Player" or "Enemy"
  std::string enemyType;  // "normal" or "iron" for an enemy, else empty
  double time = 0;        // game time (Time::time)
};

FigureEvent Describe(const Character& c, double time) {
  FigureEvent e{c.Owner().Name(), "Player", {}, time};
  if (const auto* enemy = dynamic_cast<const Enemy*>(&c)) {
    e.kind = "Enemy";
    e.enemyType = enemy->type == Enemy_Type::iron ? "iron" : "normal";
  }
  return e;
}

// Watches the live level's figures: deaths through their OnCharacterDie (so several in one frame
// keep the order in which they were announced), buffs and the outcome by looking each step.
class SimFiguresProbe : public Component {
  SLUICE_COMPONENT(SimFiguresProbe)
 public:
  std::vector<FigureEvent> deaths, buffs;
  double outcomeTime = -1;  // < 0: no outcome yet

  void Update() override { Look(); }
  void LateUpdate() override { Look(); }
  void OnDestroy() override { Unsubscribe(); }

 private:
  struct Watched {
    Ref<Character> figure;
    Notification<Vec3>::Token token = 0;
    bool buffSeen = false;
  };

  void Look() {
    Game* game = Game::Instance.Get();
    Map* map = game ? game->currentPlayingMap.Get() : nullptr;
    if (map && map != map_.Get()) Watch(*map);
    const double now = GetWorld().GetTime().time;
    for (Watched& w : watched_)
      if (Character* c = w.figure.Get(); c && c->isBuff && !w.buffSeen) {
        w.buffSeen = true;
        buffs.push_back(Describe(*c, now));
      }
    if (outcomeTime < 0 && game && (game->winCount > 0 || game->loseCount > 0)) outcomeTime = now;
  }

  void Watch(Map& map) {
    Unsubscribe();
    map_ = &map;
    std::vector<Character*> figures;
    if (Player* p = map.player.Get()) figures.push_back(p);
    for (auto& e : map.enemys)
      if (Enemy* enemy = e.Get()) figures.push_back(enemy);
    for (Character* c : figures) {
      Watched w;
      w.figure = c;
      w.token = c->OnCharacterDie.Subscribe([this, c](Vec3) { deaths.push_back(Describe(*c, GetWorld().GetTime().time)); });
      watched_.push_back(std::move(w));
    }
  }

  void Unsubscribe() {
    for (Watched& w : watched_)
      if (Character* c = w.figure.Get()) c->OnCharacterDie.Unsubscribe(w.token);
    watched_.clear();
  }

  Ref<Map> map_;
  std::vector<Watched> watched_;
};

Ref<SimFiguresProbe> g_figures;

bool WantsLevel(const SimOptions& o) { return LevelChoice{o.level, o.levelTemplate}.Wanted(); }

double Since(double time, const SimRun& run) {
  return std::round((time - run.loadTime) * kTicksPerSecond) / kTicksPerSecond;
}

JsonValue Events(const std::vector<FigureEvent>& events, const SimRun& run) {
  JsonValue list = JsonValue::Array();
  for (const FigureEvent& e : events) {
    JsonValue j = JsonValue::Object();
    j["figure"] = e.figure;
    j["kind"] = e.kind;
    if (!e.enemyType.empty()) j["enemyType"] = e.enemyType;
    j["t"] = Since(e.time, run);
    list.Push(std::move(j));
  }
  return list;
}

SimStartStep start{[](SimRun& run) {
  if (WantsLevel(run.options))
    g_figures = run.world.CreateObject("(Sim)FiguresProbe")->AddComponent<SimFiguresProbe>();
  return true;
}};

SimReportSection section{"figures", [](const SimRun& run, JsonValue& report) {
  if (!WantsLevel(run.options)) return;
  const SimFiguresProbe* probe = g_figures.Get();
  report["deaths"] = probe ? Events(probe->deaths, run) : JsonValue::Array();
  report["buffs"] = probe ? Events(probe->buffs, run) : JsonValue::Array();
  report["outcomeTime"] = probe && probe->outcomeTime >= 0 ? JsonValue(Since(probe->outcomeTime, run)) : JsonValue();
}};

}  // namespace
}  // namespace sluice

// `sluice sim --level N`: the report's "mouths" and "pipes", so that a pointer script's author can aim
// at the mouths and see where the pipes ended up (docs/sim.md).
//
// A probe watches the live level at every late step: it notes every mouth's place once, after the
// level's start step, and keeps the latest liquid of each mouth and the latest state of each elastic
// pipe, since a won or lost level is gone by the time the report is written.

#include <cmath>
#include <string>
#include <vector>

#include "app/level_start.h"
#include "app/sim_report.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "liquid/spray_status.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

std::string LevelPath(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* o = object.Parent(); o && !o->GetComponent<Map>(); o = o->Parent()) path = o->Name() + "/" + path;
  return path;
}

namespace {

// Places are rounded to 1 / kPlacesPerUnit world units so that the report reads as authored.
constexpr double kPlacesPerUnit = 1e4;

// +0.0 turns a negative zero into a plain one.
double Rounded(float v) { return std::round(static_cast<double>(v) * kPlacesPerUnit) / kPlacesPerUnit + 0.0; }

JsonValue Pair(Vec3 v) {
  JsonValue a = JsonValue::Array();
  a.Push(Rounded(v.x));
  a.Push(Rounded(v.y));
  return a;
}

template <class E>
JsonValue EnumName(E value) {
  const char* name = EnumTraits<E>::Info().NameOf(static_cast<long long>(value));
  return name ? JsonValue(name) : JsonValue(static_cast<long long>(value));
}

std::string PluggedInto(const MoveAbleMouth* end) {
  const WaterMouth* other = end ? end->connectingMouth.Get() : nullptr;
  return other ? LevelPath(other->Owner()) : std::string();
}

JsonValue PathOrNull(const std::string& path) { return path.empty() ? JsonValue() : JsonValue(path); }

class SimPiecesProbe : public Component {
  SLUICE_COMPONENT(SimPiecesProbe)
 public:
  struct Mouth {
    std::string path;
    const char* kind;
    Vec3 position, right;       // after the level's start step
    SprayStatus spray{};        // the latest ranked liquid
  };
  struct Pipe {
    std::string path;
    PIPE_STATUS status{};
    std::string head, tail;     // paths of the mouths the ends are plugged into; empty: none
  };
  bool seen = false;
  std::vector<Mouth> mouths;
  std::vector<Pipe> pipes;

  void LateUpdate() override {
    Game* game = Game::Instance.Get();
    Map* map = game ? game->currentPlayingMap.Get() : nullptr;
    if (!map || map->IsDestroyRequested()) return;
    if (map != level_.Get()) {  // a new level (the first load, or the next one): note where its mouths are
      level_ = map;
      seen = true;
      mouths.clear();
      for (const Ref<WaterMouth>& ref : map->waterMouths)
        if (const WaterMouth* m = ref.Get())
          mouths.push_back({LevelPath(m->Owner()), m->TypeName(), m->Owner().Position(), m->Owner().Right(), {}});
    }
    size_t i = 0;
    for (const Ref<WaterMouth>& ref : map->waterMouths)
      if (const WaterMouth* m = ref.Get(); m && i < mouths.size()) mouths[i++].spray = m->GetSprayStatus();
    pipes.clear();
    for (const Ref<MoveablePipe>& ref : map->moveablePipes)
      if (const MoveablePipe* p = ref.Get())
        pipes.push_back({LevelPath(p->Owner()), p->pipeStatus(), PluggedInto(p->dauOng.Get()), PluggedInto(p->duoiOng.Get())});
  }

  JsonValue MouthsJson() const {
    JsonValue out = JsonValue::Array();
    for (const Mouth& m : mouths) {
      JsonValue j = JsonValue::Object();
      j["path"] = m.path;
      j["kind"] = m.kind;
      j["position"] = Pair(m.position);
      j["right"] = Pair(m.right);
      j["spray"] = EnumName(m.spray);
      out.Push(std::move(j));
    }
    return out;
  }
  JsonValue PipesJson() const {
    JsonValue out = JsonValue::Array();
    for (const Pipe& p : pipes) {
      JsonValue j = JsonValue::Object();
      j["path"] = p.path;
      j["status"] = EnumName(p.status);
      j["dauOng"] = PathOrNull(p.head);
      j["duoiOng"] = PathOrNull(p.tail);
      out.Push(std::move(j));
    }
    return out;
  }

 private:
  Ref<Map> level_;
};

Ref<SimPiecesProbe> g_pieces;

SimStartStep start{[](SimRun& run) {
  if (LevelChoice{run.options.level, run.options.levelTemplate}.Wanted())
    g_pieces = run.world.CreateObject("(Sim)PiecesProbe")->AddComponent<SimPiecesProbe>();
  return true;
}};

SimReportSection section{"pieces", [](const SimRun& run, JsonValue& report) {
  if (!LevelChoice{run.options.level, run.options.levelTemplate}.Wanted()) return;
  const SimPiecesProbe* probe = g_pieces.Get();
  const bool seen = probe && probe->seen;
  report["mouths"] = seen ? probe->MouthsJson() : JsonValue();
  report["pipes"] = seen ? probe->PipesJson() : JsonValue();
}};

}  // namespace
}  // namespace sluice

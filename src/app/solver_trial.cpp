// One trial of the level solver (app/solver.h): a fresh world plays a position's pointer script and
// reports where the level stands.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sim_report.h"
#include "app/solver.h"
#include "characters/character.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/liquid_tank.h"
#include "liquid/move_able_mouth.h"
#include "pipes/gameplay_controller.h"
#include "pipes/moveable_pipe.h"

namespace sluice {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr const char* kGameScene = "scenes/GamePlay";

// Null when there is no game, no current map, or a map already marked for destruction. A step can
// change this, so callers fetch the map again after stepping instead of keeping the pointer.
Map* LiveMap() {
  Game* game = Game::Instance.Get();
  Map* map = game ? game->currentPlayingMap.Get() : nullptr;
  return map && !map->IsDestroyRequested() ? map : nullptr;
}

// Compares by identity. The check for null keeps an unplugged end from matching an emptied
// reference in the list; it gives -1, as does a mouth outside imMouths.
int MouthIndex(const Map& map, const WaterMouth* mouth) {
  for (size_t i = 0; i < map.imMouths.size(); ++i)
    if (mouth && map.imMouths[i].Get() == mouth) return static_cast<int>(i);
  return -1;
}

// How far a fixed mouth's collider reaches from the mouth's centre; -1 for shapes not measured here.
float ColliderReach(const GameObject& object) {
  const auto* circle = object.GetComponent<CircleCollider>();
  if (!circle) return -1;
  const Vec3 scale = object.LossyScale();
  // Takes the larger axis scale and adds the full offset whatever its direction. With radius 0.5,
  // offset (0.3, 0.4) and scale 2, the reach is (0.5 + 0.5) * 2 = 2.
  const float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
  return (circle->Radius() + circle->Offset().Length()) * s;
}

// A missing end gives the defaults: not movable and plugged into nothing.
EndState End(const Map& map, const MoveAbleMouth* end) {
  EndState e;
  if (!end) return e;
  e.path = LevelPath(end->Owner());
  e.position = end->Owner().Position().xy();
  e.right = end->Owner().Right().xy();
  e.angle = end->Owner().EulerAngles().z;
  e.canMove = end->canMove;
  e.plugged = MouthIndex(map, end->connectingMouth.Get());
  return e;
}

// Tanks keep a kind they changed to, and figures stay dead or buffed: positions that differ there
// differ, whatever their plugs.
std::string Extra(const Map& map) {
  // Tanks come first, then figures, compared later as plain text. A tank of type 2, a living
  // buffed figure and a dead one give "t2abd".
  std::string extra;
  for (const LiquidTank* tank : map.Owner().GetComponentsInChildren<LiquidTank>())
    extra += "t" + std::to_string(static_cast<int>(tank->type));
  for (const Character* c : map.Owner().GetComponentsInChildren<Character>())
    extra += std::string(c->isDie ? "d" : "a") + (c->isBuff ? "b" : "");
  return extra;
}

SolverSnapshot Snapshot(const Map& map, const Game& game, double time) {
  SolverSnapshot s;
  s.time = time;
  s.minDistance = game.minDistance;
  s.maxDistance = game.maxDistance;
  s.minAngle = game.minAngle;
  s.maxAngle = game.maxAngle;
  // The ends are listed head first, as PipeState::ends expects.
  for (const Ref<MoveablePipe>& ref : map.moveablePipes)
    if (const MoveablePipe* p = ref.Get())
      s.pipes.push_back({LevelPath(p->Owner()), {End(map, p->dauOng.Get()), End(map, p->duoiOng.Get())}});
  for (const Ref<ImMoveAbleMouth>& ref : map.imMouths) {
    FixedMouthState f;
    if (const ImMoveAbleMouth* m = ref.Get()) {
      f.path = LevelPath(m->Owner());
      f.position = m->Owner().Position().xy();
      f.right = m->Owner().Right().xy();
      f.free = !m->isConnect();
      f.canConnect = m->canConnect;
      f.reach = ColliderReach(m->Owner());
    } else {
      // A mouth that is gone still takes its slot, marked as not free, so that the indices stored
      // in `plugged` keep pointing at the right entries.
      f.free = false;
    }
    s.mouths.push_back(f);
  }
  s.extra = Extra(map);
  return s;
}

// Poses are given tail first, the order PipeParameter takes. A pipe lacking either end is left
// out.
std::vector<PipeParameter> Hints(const Map& map) {
  std::vector<PipeParameter> hints;
  for (const Ref<MoveablePipe>& ref : map.moveablePipes) {
    const MoveablePipe* p = ref.Get();
    const MoveAbleMouth* head = p ? p->dauOng.Get() : nullptr;
    const MoveAbleMouth* tail = p ? p->duoiOng.Get() : nullptr;
    if (!head || !tail) continue;
    hints.emplace_back(tail->Owner().Position(), tail->Owner().EulerAngles(), head->Owner().Position(),
                       head->Owner().EulerAngles());
  }
  return hints;
}

// Nothing is held, input is on, and every free end has sprung back to its idle spot.
bool Settled(World& world, const Map& map) {
  // While the controller has control switched off or its Flag set, nothing counts as settled,
  // wherever the ends are.
  const GameplayController* controller = world.FindObjectOfType<GameplayController>(true);
  if (controller && (!controller->canControl || controller->Flag)) return false;
  for (const Ref<MoveablePipe>& ref : map.moveablePipes) {
    const MoveablePipe* p = ref.Get();
    if (!p || !p->dauOng || !p->duoiOng) continue;
    // The status names the end that is plugged, so the distance is measured at the other one: with
    // the tail connected, the head must be within kSettleDistance of its idle position. Any other
    // status sets no condition.
    const PIPE_STATUS status = p->pipeStatus();
    if (status == PIPE_STATUS::duoi_ong_connect &&
        Vec3::Distance(p->dauOng->Owner().Position(), p->GetIdlePositionDauOng()) > kSettleDistance)
      return false;
    if (status == PIPE_STATUS::dau_ong_connect &&
        Vec3::Distance(p->duoiOng->Owner().Position(), p->GetIdlePositionDuoiOng()) > kSettleDistance)
      return false;
  }
  return true;
}

// Two entries per pipe, head then tail, with -1 for an end that is unplugged or missing. The
// layout has to match the `expected` lists, since the two are compared as whole vectors.
std::vector<int> Plugs(const Map& map) {
  std::vector<int> plugs;
  for (const Ref<MoveablePipe>& ref : map.moveablePipes) {
    const MoveablePipe* p = ref.Get();
    plugs.push_back(p && p->dauOng ? MouthIndex(map, p->dauOng->connectingMouth.Get()) : -1);
    plugs.push_back(p && p->duoiOng ? MouthIndex(map, p->duoiOng->connectingMouth.Get()) : -1);
  }
  return plugs;
}

}  // namespace

TrialResult RunTrial(const SolveOptions& options, const std::vector<SolverMove>& moves,
                     const std::vector<std::vector<int>>& expected) {
  TrialResult r;
  Log::SetConsoleEnabled(false);
  LogCapture capture;
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  // Seeded before the scene loads, so trials sharing a seed start from the same random sequence.
  Random::Seed(options.seed);
  AssetLibrary library(options.assetDir.empty() ? AssetLibrary::DefaultRoot()
                                                : std::filesystem::path(options.assetDir));
  // Declared after the store and the library, so it is destroyed before them and they outlive
  // everything in the world.
  World world;
  store->MakeCurrent();
  library.MakeCurrent();
  Input::Ensure(world);
  Screen::SetSize(options.width, options.height);
  StartedLevel started;
  const bool ok = library.LoadScene(kGameScene, &world) &&
                  StartLevelInGameScene(world, options.level, "solve", started);
  if (!ok) {
    r.errors = capture.Texts(LogLevel::Error);
    return r;
  }
  const double loadTime = world.GetTime().time;
  std::vector<PointerEvent> events = PlanEvents(moves);
  // Read before `events` is moved into the script on the next statement.
  const double lastEvent = events.empty() ? 0.0 : events.back().t;
  Input::Ensure(world).Play(PointerScript{"plan", std::move(events)}, loadTime);
  Game* game = Game::Instance.Get();
  auto now = [&] { return world.GetTime().time - loadTime; };
  // Latches the first outcome with its time and connect count; later calls change nothing. If both
  // counters are set by then, the win is the one recorded.
  auto decided = [&] {
    if (r.outcome == "none" && game) {
      if (game->winCount > 0) r.outcome = "win";
      else if (game->loseCount > 0) r.outcome = "lose";
      if (r.outcome != "none") {
        r.outcomeTime = now();
        r.connectCount = game->connectCount;
      }
    }
    return r.outcome != "none";
  };

  // The moves, each checked just before the next one starts.
  r.reached = true;
  // `next` is the move about to start, so the check concerns move next - 1. The last move has no
  // successor and is checked after the settling loop.
  size_t next = 1;
  while (now() < lastEvent && !decided()) {
    // Half the gap before the next press: with a press at 2.0 s, the check falls on the first
    // frame from 1.95 s, when the previous move has settled and the new one has not begun. Each
    // move needs at least one event.
    if (next < moves.size() && now() >= moves[next].events.front().t - kMoveGapSeconds / 2) {
      const Map* map = LiveMap();
      // A level that has gone counts as a miss. Moves beyond the end of `expected` go unchecked.
      if (next - 1 < expected.size() && (!map || Plugs(*map) != expected[next - 1])) r.reached = false;
      ++next;
      if (!r.reached) break;
    }
    world.Step(kFrameSeconds);
  }
  // The last move settles.
  while (r.reached && !decided() && now() < lastEvent + kMaxSettleSeconds) {
    const Map* map = LiveMap();
    // Waits at least one frame past the last event, since before that the ends may still sit as
    // they did before the release took effect.
    if (now() >= lastEvent + kFrameSeconds && map && Settled(world, *map)) break;
    world.Step(kFrameSeconds);
  }
  if (const Map* map = LiveMap(); map && game) {
    // The final plugs are compared only if `expected` covers every move.
    if (r.reached && !moves.empty() && expected.size() == moves.size() && Plugs(*map) != expected.back())
      r.reached = false;
    r.snapshot = Snapshot(*map, *game, now());
    r.hints = Hints(*map);
  }
  const Map* settled = LiveMap();
  // Evaluated before the level plays on, so a later loss does not count. A level that has ended
  // with its player dead counts even if no loss has been recorded yet.
  r.lostEarly = r.outcome == "lose" || (settled && settled->isEndGame && settled->player && settled->player->isDie);
  // And the level plays on. Whenever that changes what the plugs do not tell, the position is noted
  // again as soon as it has settled, so that the next move can wait for it.
  const double end = now() + options.trialSeconds;
  // The baseline is the settled position, so changes made during the moves themselves do not count
  // as playing on.
  std::string extra = r.snapshot.extra;
  bool changed = false;
  while (r.reached && !decided() && now() < end) {
    world.Step(kFrameSeconds);
    const Map* map = LiveMap();
    if (!map || !game) continue;
    if (std::string e = Extra(*map); e != extra) {
      extra = std::move(e);
      changed = true;
    }
    // Each later change overwrites `after`, leaving the last settled one. A change that has not
    // settled when the time runs out is not noted.
    if (changed && Settled(world, *map)) {
      r.after = Snapshot(*map, *game, now());
      r.playedOn = true;
      changed = false;
    }
  }
  // A decided level offers no position to go on from.
  if (r.outcome != "none") r.playedOn = false;
  r.ran = true;
  // Collected before Quit, so messages logged while shutting down stay out of the result.
  r.errors = capture.Texts(LogLevel::Error);
  world.Quit();
  return r;
}

}  // namespace sluice

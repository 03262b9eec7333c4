// `sluice monkey --level N --events E [--seed S]`: loads level N headless as `sluice sim --level` does
// (app/level_start.h), then throws E random pointer events at it through the scripted pointer: drags
// (a press, moves over a few frames, a release), presses held into the next events, moves of a held
// pointer, taps, and releases, aimed mostly near the level's pipe ends and fixed mouths and sometimes
// anywhere on the screen, every draw from the shared random generator (same seed, same run). After
// every frame the invariants of app/cmd_monkey_checker.h are checked. A level that ends (won or lost,
// then torn down) is loaded again, as the end screen's replay would.
//
// Output: one line. On the first broken invariant "monkey: FAIL level N seed S frame F event K: CHECK:
// reason" and exit 1; otherwise a summary of events, frames, plugs, unplugs and outcomes and exit 0.
// Exit 1 too when the level cannot be started (not in the catalogue, or faulty: the fault lines go to
// stderr); exit 2 for a bad command line. docs/monkey.md has the details.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cmd_monkey_checker.h"
#include "app/command.h"
#include "app/level_start.h"
#include "app/options.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_pool.h"
#include "pipes/gameplay_controller.h"
#include "ui/end_game_ui.h"
#include "ui/game_ui.h"

namespace sluice {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
// Largest event count one run takes (a run of this size takes hours).
constexpr long long kMaxEvents = 100'000'000;

// Share (percent) of aimed points that go anywhere on the screen instead of near a piece.
constexpr int kAnywherePercent = 15;
// Half the side (world units) of the square around a piece in which an aimed point lands.
constexpr float kAimJitter = 0.5f;
// A drag that is not aimed at a piece ends this far (world units, at most, each axis) from its start.
constexpr float kDragReach = 4.0f;
// Frames a drag's moves take, and frames a press waits before its drag (both inclusive ranges).
constexpr int kDragFramesMin = 1, kDragFramesMax = 12;
constexpr int kPressWaitMax = 3;
// Frames left alone after an event: mostly a few, sometimes long enough for springs and droplets.
constexpr int kShortIdleMax = 4, kLongIdleMax = 180, kLongIdlePercent = 10;

struct MonkeyOptions {
  int level = 0;
  long long events = 0;
  std::vector<std::string> skip;  // names of checks not to run (MonkeyChecker::CheckName)
};

bool Percent(int percent) { return Random::Range(0, 100) < percent; }

// The pointer's side of the run: where the level's pieces are on the screen and what is held.
class Monkey {
 public:
  Monkey(Input& input, const Camera& camera) : input_(input), camera_(camera) {}

  // Queues one random event on the scripted pointer, followed by its idle frames.
  void QueueEvent(Map* map) {
    ScriptedPointer& script = input_.Script();
    if (held_) {
      // A finger already down either wanders on or lifts.
      if (Percent(50)) {
        script.Drag(AimNear(Random::Range(0, 2) == 0 ? fixedMouths_ : pipeEnds_), DragFrames());
      } else {
        script.Release();
        held_ = false;
      }
    } else {
      Collect(map);
      switch (Random::Range(0, 10)) {
        case 0:
        case 1:
        case 2:
        case 3: {  // a drag from a pipe end to a fixed mouth, another end, or somewhere near
          const Vec2 from = AimNear(pipeEnds_);
          script.Press(from).Wait(Random::Range(0, kPressWaitMax + 1));
          script.Drag(DragTarget(from), DragFrames()).Wait(Random::Range(0, kPressWaitMax + 1)).Release();
          break;
        }
        case 4:
        case 5:  // a press held into the next events
          script.Press(AimNear(Percent(80) ? pipeEnds_ : fixedMouths_));
          held_ = true;
          break;
        case 6:
        case 7:  // a tap
          script.Tap(AimNear(Percent(70) ? pipeEnds_ : fixedMouths_));
          break;
        default:  // a press and release where nothing is likely held
          script.Press(Anywhere()).Wait(Random::Range(0, kPressWaitMax + 1)).Release();
          break;
      }
    }
    script.Wait(Percent(kLongIdlePercent) ? Random::Range(kShortIdleMax + 1, kLongIdleMax + 1)
                                          : Random::Range(0, kShortIdleMax + 1));
  }

 private:
  // The screen positions of the live level's pipe ends and fixed mouths.
  void Collect(Map* map) {
    pipeEnds_.clear();
    fixedMouths_.clear();
    reachable_.clear();
    if (!map) return;
    for (const MoveAbleMouth* end : map->Owner().GetComponentsInChildren<MoveAbleMouth>())
      pipeEnds_.push_back(end->Owner().Position());
    const Game* game = Game::Instance.Get();
    const float reach = (game ? game->maxDistance : Game::kInitialMaxDistance) + MoveAbleMouth::kCandidateRadius;
    for (const ImMoveAbleMouth* fixed : map->Owner().GetComponentsInChildren<ImMoveAbleMouth>()) {
      const Vec3 at = fixed->Owner().Position();
      fixedMouths_.push_back(at);
      for (const Vec3& end : pipeEnds_)
        if (Vec3::Distance(end, at) <= reach) {
          reachable_.push_back(at);
          break;
        }
    }
  }

  Vec2 ToScreen(Vec3 world) const {
    const Vec3 s = camera_.WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  Vec2 Anywhere() const {
    return {Random::Range(0.0f, static_cast<float>(Screen::Width())),
            Random::Range(0.0f, static_cast<float>(Screen::Height()))};
  }

  // Near one of `pieces` (picked at random), or anywhere now and then or when there is none.
  Vec2 AimNear(const std::vector<Vec3>& pieces) const {
    if (pieces.empty() || Percent(kAnywherePercent)) return Anywhere();
    const Vec3 at = pieces[static_cast<size_t>(Random::Range(0, static_cast<int>(pieces.size())))];
    return ToScreen({at.x + Random::Range(-kAimJitter, kAimJitter), at.y + Random::Range(-kAimJitter, kAimJitter), 0});
  }

  Vec2 DragTarget(Vec2 from) const {
    const int pick = Random::Range(0, 10);
    if (pick < 3) return AimNear(reachable_.empty() ? fixedMouths_ : reachable_);
    if (pick < 5) return AimNear(fixedMouths_);
    if (pick < 7) return AimNear(pipeEnds_);
    const Vec3 start = camera_.ScreenToWorldPoint({from, 0});
    return ToScreen({start.x + Random::Range(-kDragReach, kDragReach), start.y + Random::Range(-kDragReach, kDragReach), 0});
  }

  static int DragFrames() { return Random::Range(kDragFramesMin, kDragFramesMax + 1); }

  Input& input_;
  const Camera& camera_;
  bool held_ = false;
  // Positions (world units) of the pipe ends, the fixed mouths, and the fixed mouths that some pipe
  // end could be stretched into.
  std::vector<Vec3> pipeEnds_, fixedMouths_, reachable_;
};

// The live level, or null when there is none or it is on its way out.
Map* LiveMap(const Game& game) {
  Map* map = game.currentPlayingMap.Get();
  return map && !map->IsDestroyRequested() ? map : nullptr;
}

int RunMonkey(const MonkeyOptions& options) {
  // Only errors reach the console (stderr); stdout holds the one line. (The level checks switch the
  // console back on, so its level is what keeps it quiet.)
  Log::SetConsoleEnabled(false);
  Log::SetConsoleLevel(LogLevel::Error);
  LogCapture capture;
  std::unique_ptr<PrefStore> store = Common().dataDir.empty() ? PrefStore::InMemory() : PrefStore::Open(Common().dataDir);
  SeedRandom(Common().seed);
  const unsigned long long seed = Random::SeedValue();

  AssetLibrary library(AssetLibrary::DefaultRoot());
  World world;
  store->MakeCurrent();
  library.MakeCurrent();
  std::vector<std::string> faults;
  std::shared_ptr<const Template> scene = library.LoadTemplate("scenes/GamePlay", faults);
  auto refuse = [&](const std::string& why) {
    for (const std::string& line : capture.Texts(LogLevel::Error)) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : faults) std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "monkey: %s\n", why.c_str());
  };
  if (!scene || !library.LoadScene(scene, &world)) {
    refuse("the game scene did not load");
    return kExitFailed;
  }
  Game* game = Game::Instance.Get();
  StartedLevel started;
  if (!StartLevelInGameScene(world, {options.level, ""}, "monkey", started)) {
    refuse("level " + std::to_string(options.level) + " did not start");
    return kExitFailed;
  }
  const Camera* camera = Camera::Main();
  if (!camera) {
    refuse("the game scene has no main camera");
    return kExitFailed;
  }

  Input& input = Input::Ensure(world);
  Monkey monkey(input, *camera);
  MonkeyChecker checker;
  std::string skipped;
  for (const std::string& name : options.skip) {
    MonkeyCheck check{};
    if (!MonkeyChecker::CheckFromName(name, check) || checker.Skipped(check)) continue;
    checker.Skip(check);
    skipped += (skipped.empty() ? ", skipped " : " ") + name;
  }
  const Map* lastMap = nullptr;
  int sightings = 0;  // checks that have seen lastMap
  int loads = 0;
  long long frames = 0, event = 0;
  std::string outcome = "none";

  // Notes a new level load (the first, a reload, or one the game made) and checks the live level. A
  // new level builds its links in its start step, which may come a frame after it is first seen, so
  // its checks begin at the second sighting.
  auto check = [&]() -> std::string {
    Map* map = LiveMap(*game);
    if (map != lastMap) sightings = 0;
    lastMap = map;
    if (!map || ++sightings == 1) return "";
    if (sightings == 2) {
      checker.BeginLevel(*map, *game);
      ++loads;
    }
    return checker.Check(*map, *game, camera, WaterPool::Instance());
  };
  auto fail = [&](const std::string& fault) {
    std::printf("monkey: FAIL level %d seed %llu frame %lld event %lld: %s\n", options.level, seed, frames, event,
                fault.c_str());
    return kExitFailed;
  };

  if (std::string fault = check(); !fault.empty()) return fail(fault);
  for (event = 1; event <= options.events; ++event) {
    if (!LiveMap(*game)) {
      // The level was won or lost and torn down: play it again, as the end screen's replay does.
      if (UIController* ui = game->uiController.Get())
        if (EndGameUI* end = ui->endGameUI()) end->Hide();
      game->LoadMap(options.level);
      if (!game->currentPlayingMap) {
        refuse("level " + std::to_string(options.level) + " did not load again");
        return kExitFailed;
      }
    }
    monkey.QueueEvent(LiveMap(*game));
    const int wins = game->winCount, losses = game->loseCount;
    do {
      world.Step(kFrameSeconds);
      ++frames;
      if (std::string fault = check(); !fault.empty()) return fail(fault);
    } while (!input.Script().Done());
    if (game->winCount > wins) outcome = "win";
    if (game->loseCount > losses) outcome = "lose";
    capture.Clear();  // a long run logs a line per plug; only the start's lines are wanted
  }
  world.Quit();
  std::printf("monkey: level %d seed %llu: %lld events, %lld frames, %d plugs, %d unplugs, %d loads, %d wins, "
              "%d losses, outcome %s%s\n",
              options.level, seed, options.events, frames, checker.plugs(), checker.unplugs(), loads,
              game->winCount, game->loseCount, outcome.c_str(), skipped.c_str());
  return kExitDone;
}

AppCommand monkey{"monkey", "Throw random pointer events at a level and check its invariants", [](CLI::App& cmd) {
  auto options = std::make_shared<MonkeyOptions>();
  cmd.add_option("--level", options->level, "Catalogued level to play")->check(LevelNumber())->required();
  cmd.add_option("--events", options->events, "Random pointer events to throw")
      ->check(WholeNumber(0, kMaxEvents))
      ->required();
  std::vector<std::string> names;
  for (int i = 0; i < kMonkeyCheckCount; ++i) names.push_back(MonkeyChecker::CheckName(static_cast<MonkeyCheck>(i)));
  cmd.add_option("--skip", options->skip, "A check not to run (repeatable)")->check(CLI::IsMember(names));
  return [options] { return RunMonkey(*options); };
}};

}  // namespace
}  // namespace sluice

// `sluice` / `sluice play [--level N] [--record FILE]`: opens the portrait window on the loading scene,
// which loads the game scene behind its percentage label and hands over to the main menu (or, on the
// first start, the tutorial); with `--level N` it opens the game scene at once with level N started
// the way `sluice sim --level` starts it (app/level_start.h). The world runs against the real clock.
// The window may take any shape: the cameras are framed again whenever it is resized. The game closes
// when its window is closed or when the back key (Escape) finds no screen to go back from. With
// `--record FILE` the real pointer is written to FILE as a pointer script
// (engine/input/pointer_script.h) when the window closes, for `sluice sim --input` to replay;
// `--input FILE` plays such a script into the window's pointer (the real mouse still works too).
//
// The player's progress lives in the store in --data-dir, else in the user's data folder
// (Platform::UserDataFolder, e.g. $XDG_DATA_HOME/Sluice/Sluice/), so it survives a restart; when the
// system gives no data folder it lives in memory for the session only.
//
// `--exit-when window|renderer|menu-ready|level-ready|levels-won` (with `--plans DIR` for the last)
// ends the run at a named point and prints its figures (app/play_probe.h); scripts/perf-figures uses it.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/command.h"
#include "app/level_start.h"
#include "app/options.h"
#include "app/play_probe.h"
#include "app/play_warmup.h"
#include "core/camera_controller.h"
#include "core/game.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/input/pointer_script.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/render/renderer.h"
#include "engine/store.h"
#include "engine/window.h"
#include "engine/world.h"
#include "ui/loading_manager.h"

namespace sluice {

namespace {

constexpr const char* kGameScene = "scenes/GamePlay";
constexpr const char* kLoadingScene = "scenes/Loading";
// The user's data folder: <data home>/<organisation>/<app>/.
constexpr const char* kDataOrganisation = "Sluice";
constexpr const char* kDataApp = "Sluice";
// Frame time while the loading scene loads the game scene (the load advances once a frame).
constexpr std::chrono::duration<double> kLoadingFrame{0.001};

struct PlayOptions {
  std::string size = "540x960";
  int frames = 0;  // > 0: quit after this many frames (smoke tests)
  int level = 0;  // 0: start at the loading scene
  std::string record;  // pointer script to write, or empty
  std::string input;   // pointer script to play, or empty
  std::string exitWhen;  // a PlayProbe point, or empty
  std::string plans;   // plan files for --exit-when levels-won
};

// The game's cameras follow the window's shape.
void FollowWindowSize(int width, int height) {
  Screen::SetSize(width, height);
  World* world = World::Current();
  if (CameraController* cameras = world ? world->FindObjectOfType<CameraController>() : nullptr) cameras->SetCamPos();
}

bool LoadScene(World& world, const char* name, const char* what) {
  std::vector<std::string> faults;
  std::shared_ptr<const Template> scene = AssetLibrary::Current().LoadTemplate(name, faults);
  for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
  if (!scene || !AssetLibrary::Current().LoadScene(scene, &world)) {
    std::fprintf(stderr, "play: cannot load the %s \"%s\"\n", what, name);
    return false;
  }
  return true;
}

// The store of the player's progress: --data-dir's, else the user's data folder's, else memory.
std::unique_ptr<PrefStore> OpenPlayerStore() {
  if (!Common().dataDir.empty()) return PrefStore::Open(Common().dataDir);
  const std::filesystem::path folder = Platform::UserDataFolder(kDataOrganisation, kDataApp);
  if (folder.empty()) {
    Log::Warning("play: no user data folder; the progress of this session is kept in memory only");
    return PrefStore::InMemory();
  }
  return PrefStore::Open(folder);
}

// The loading scene's load of the game scene failed (stderr says why).
bool GameSceneLoadFailed(const LoadingManager* loading) {
  const SceneLoad* op = loading ? loading->Operation() : nullptr;
  if (!op || !op->IsDone() || op->Succeeded()) return false;
  for (const std::string& f : op->Errors()) std::fprintf(stderr, "%s\n", f.c_str());
  std::fprintf(stderr, "play: cannot load the game scene \"%s\"\n", kGameScene);
  return true;
}

int RunPlay(const PlayOptions& o) {
  int w = 0, h = 0;
  ParseScreenSize(o.size, w, h);
  PointerScriptResult script;
  if (!o.input.empty()) script = LoadPointerScriptFile(o.input);
  for (const std::string& f : script.faults) std::fprintf(stderr, "%s\n", f.c_str());
  if (!script.Ok()) return kExitFailed;
  // Opened now so that a path that cannot be written fails before the play, not after it.
  std::ofstream recordFile;
  if (!o.record.empty()) {
    recordFile.open(o.record, std::ios::binary | std::ios::trunc);
    if (!recordFile) {
      std::fprintf(stderr, "play: cannot write the recording \"%s\"\n", o.record.c_str());
      return kExitFailed;
    }
  }
  SeedRandom(Common().seed);
  std::unique_ptr<PrefStore> store = OpenPlayerStore();

  World world;
  store->MakeCurrent();  // the world's store
  Input& input = Input::Ensure(world);
  WindowOptions wo;
  wo.width = w;
  wo.height = h;
  std::string error;
  auto window = Window::Open(wo, &error);
  if (!window) {
    std::fprintf(stderr, "play: cannot open a window: %s\n", error.c_str());
    return kExitFailed;
  }
  Window* win = window.get();
  ProbePoint point = ProbePoint::None;
  PlayProbe::ParsePoint(o.exitWhen, point);  // the command line let only the known points through
  if (point == ProbePoint::Window) {  // the share of the window and its GL context alone
    for (int i = 0; i < PlayProbe::kBareFrames; ++i) win->Swap();
    PlayProbe::PrintPeakMemory();
    return kExitDone;
  }
  // The scene frames its cameras for the screen when it loads: give it the window's size first.
  Screen::SetSize(win->DrawableWidth(), win->DrawableHeight());
  Renderer* renderer = Renderer::Attach(world, std::move(window), {}, &error);
  if (!renderer) {
    std::fprintf(stderr, "play: cannot start the renderer: %s\n", error.c_str());
    return kExitFailed;
  }
  if (point == ProbePoint::Renderer) {  // the window, GL and the renderer's start (atlas, font, GUI)
    for (int i = 0; i < PlayProbe::kBareFrames; ++i) {
      world.Step(1.0f / 60.0f);
      win->Swap();
    }
    PlayProbe::PrintPeakMemory();
    return kExitDone;
  }
  Log::Info("video driver " + win->VideoDriver() + ", drawable " + std::to_string(win->DrawableWidth()) + "x" +
            std::to_string(win->DrawableHeight()));
  // The primary pointer: SDL's mouse and touch events go to Input, which the UI and the game read.
  win->FeedInput(input);

  if (o.level > 0) {
    if (!LoadScene(world, kGameScene, "game scene")) return kExitFailed;
    StartedLevel started;
    if (!StartLevelInGameScene(world, {o.level, {}}, "play", started)) return kExitFailed;  // the log says why
  } else {
    // As for --level: the levels' colliders need the physics world when they are made, and the
    // first level built from the menu may be made before anything else asks for it.
    PhysicsWorld::Ensure(world);
    if (!LoadScene(world, kLoadingScene, "loading scene")) return kExitFailed;
  }
  // Watched until the game scene replaces it.
  Ref<LoadingManager> loading = world.FindObjectOfType<LoadingManager>();
  bool failed = false;
  const double loadTime = world.GetTime().time;
  if (!o.input.empty()) input.Play(std::move(script.script), loadTime);
  PointerRecorder recorder;
  PlayProbe probe(point, o.plans);
  bool warmed = o.level > 0;  // a level started at once needs no warming
  int gameSceneFrames = 0;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto nextFrame = last;
  bool running = true;
  for (int frame = 0; running; ++frame) {
    for (const WindowEvent& e : win->PollEvents()) {
      if (e.type == WindowEvent::Quit) running = false;
      if (e.type == WindowEvent::Resized) FollowWindowSize(static_cast<int>(e.x), static_cast<int>(e.y));
    }
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    world.Step(dt);
    if (!o.record.empty())
      recorder.Observe(input.Pointer(), world.GetTime().time - loadTime, Camera::Main(), input.Back());
    win->Swap();
    if (Platform::QuitRequested()) running = false;  // the back key had nothing to go back to
    if (loading && GameSceneLoadFailed(loading.Get())) {
      failed = true;
      running = false;
    }
    if (o.frames > 0 && frame + 1 >= o.frames) running = false;
    // The game scene's second frame: the menu is up (from the first), and Play's level gets ready
    // behind it.
    if (!warmed && Game::Instance.Get() && ++gameSceneFrames == 2) {
      WarmFrontierLevel(world);
      warmed = true;
    }
    if (running && probe.AfterFrame(world, input)) {
      running = false;
      failed = failed || probe.Failed();
    }

    int fps = world.GetTime().targetFrameRate > 0 ? world.GetTime().targetFrameRate : 60;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    now = Clock::now();
    // While the loading scene loads the game scene nothing moves but its label: its frames follow
    // each other closely, so that the load is not held to one slice per display frame.
    const bool loadingScene = loading && loading->Operation() && !loading->Operation()->IsDone();
    if (loadingScene) nextFrame = now + std::chrono::duration_cast<Clock::duration>(kLoadingFrame);
    if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
    else nextFrame = now;  // late: do not try to catch up
  }
  if (point != ProbePoint::None && !probe.Ended()) PlayProbe::PrintPeakMemory();  // closed before the point
  world.Quit();

  if (!o.record.empty()) {
    if (recorder.Full())
      std::fprintf(stderr, "play: the recording stops at %zu events\n", recorder.Events().size());
    recordFile << recorder.Text();
    recordFile.close();
    if (!recordFile) {
      std::fprintf(stderr, "play: cannot write the recording \"%s\"\n", o.record.c_str());
      return kExitFailed;
    }
  }
  return failed ? kExitFailed : kExitDone;
}

AppCommand play{"play", "Play in a window (the default)", [](CLI::App& cmd) {
                  auto o = std::make_shared<PlayOptions>();
                  cmd.add_option("--size", o->size, "Window size WIDTHxHEIGHT")
                      ->capture_default_str()
                      ->check(SizeText());
                  cmd.add_option("--frames", o->frames, "Quit after this many frames (0: run until closed)")
                      ->check(WholeNumber(0, kMaxRunFrames));
                  cmd.add_option("--level", o->level,
                                 "Catalogued level to play at once (default: the loading scene, then the menu)")
                      ->check(LevelNumber());
                  cmd.add_option("--record", o->record,
                                 "Write the pointer to FILE as a pointer script (for sim --input) on closing")
                      ->check(OutputFile());
                  cmd.add_option("--input", o->input, "Pointer script to play from the level (or scene) load");
                  cmd.add_option("--exit-when", o->exitWhen,
                                 "Quit at a point and print its figures: window, renderer, menu-ready, level-ready, levels-won")
                      ->check(CLI::IsMember({"window", "renderer", "menu-ready", "level-ready", "levels-won"}));
                  cmd.add_option("--plans", o->plans, "Folder of plan files (NNN.json) for --exit-when levels-won")
                      ->check(ExistingFolder());
                  return [o] {
                    const bool fromMenu = o->exitWhen.ends_with("-ready") || o->exitWhen == "levels-won";
                    if (fromMenu && o->level > 0) {
                      std::fprintf(stderr, "play: --exit-when %s starts from the menu: not with --level\n",
                                   o->exitWhen.c_str());
                      return kExitUsage;
                    }
                    if (o->exitWhen == "levels-won" && o->plans.empty()) {
                      std::fprintf(stderr, "play: --exit-when levels-won needs --plans DIR (tests/scenarios/plans)\n");
                      return kExitUsage;
                    }
                    return RunPlay(*o);
                  };
                }};

}  // namespace

}  // namespace sluice

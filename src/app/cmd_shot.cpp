// `sluice shot`: renders a scene offscreen for some frames and writes the last one as a PNG.
// `--level N` / `--template FILE` start a level in the game scene first, the way `sluice sim --level`
// does (app/level_start.h), so the picture is what a player sees after those frames. `--input FILE`
// plays a pointer script (engine/input/pointer_script.h) from the level (or scene) load; a UI point of
// it that does not resolve fails the shot. `--pref KEY=VALUE` presets the store (in memory).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/demo_scene.h"
#include "app/level_start.h"
#include "app/options.h"
#include "app/tool_services.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/input/pointer_script.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/random.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/store.h"
#include "engine/world.h"
#include "ui/game_ui.h"

namespace sluice {

namespace {

constexpr float kShotFrameSeconds = 1.0f / 60.0f;

struct ShotOptions {
  std::string scene;  // empty: "demo", or scenes/GamePlay for a level
  std::string out = "shot.png";
  std::string size = "540x960";
  int frames = 1;
  LevelChoice level;
  std::string input;  // a pointer script, or empty
  std::vector<std::string> prefs;  // KEY=VALUE store presets
};

int RunShot(ShotOptions o) {
  int w = 0, h = 0;
  ParseScreenSize(o.size, w, h);
  if (o.scene.empty()) o.scene = o.level.Wanted() ? "scenes/GamePlay" : "demo";
  if (o.level.Wanted() && o.scene == "demo") {
    std::fputs("shot: a level is played in a game scene, not in the demo\n", stderr);
    return kExitUsage;
  }
  // Screenshots never need a visible window.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SeedRandom(Common().seed);
  PointerScriptResult input;
  if (!o.input.empty()) input = LoadPointerScriptFile(o.input);
  for (const std::string& f : input.faults) std::fprintf(stderr, "%s\n", f.c_str());
  if (!input.Ok()) return kExitFailed;
  // A shot never writes the player's progress.
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();

  World world;
  store->MakeCurrent();
  ApplyPrefs(o.prefs);
  // The same picture on every machine: a scene load's reads end in its first frame, and ads answer
  // at once.
  AssetLibrary::Current().SetWaitForReads(true);
  UseToolServices();
  Input::Ensure(world);
  // Any scene may come to load a level (the first start's tutorial does), as the game's would.
  PhysicsWorld::Ensure(world);
  std::string error;
  if (!AttachOffscreenRenderer(world, w, h, &error)) {
    std::fprintf(stderr, "shot: cannot render offscreen: %s\n", error.c_str());
    return kExitFailed;
  }
  // The scene frames its cameras for the screen when it loads (CameraController::Awake), before the
  // first frame is drawn: give it the picture's size first, as `play` and `sim` do.
  Screen::SetSize(world, w, h);
  if (o.scene == "demo") {
    BuildDemoScene(world);
  } else {
    std::vector<std::string> faults;
    auto& library = AssetLibrary::Current();
    std::filesystem::path file(o.scene);
    std::shared_ptr<const Template> t = std::filesystem::exists(file) ? library.LoadTemplateFile(file, faults)
                                                                      : library.LoadTemplate(o.scene, faults);
    if (!t) {
      for (auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
      if (faults.empty()) std::fprintf(stderr, "shot: no scene \"%s\"\n", o.scene.c_str());
      return kExitFailed;
    }
    if (!library.LoadScene(t, &world)) {
      std::fprintf(stderr, "shot: cannot load scene \"%s\"\n", o.scene.c_str());
      return kExitFailed;
    }
  }
  if (o.level.Wanted()) {
    StartedLevel started;
    if (!StartLevelInGameScene(world, o.level, "shot", started)) return kExitFailed;  // the log says why
  }
  if (!o.input.empty()) Input::Ensure(world).Play(std::move(input.script), world.GetTime().time);
  // Every frame but the last waits for the GPU as CaptureFrames does. Before the last one the
  // screens' fades are finished: a shot of a level's first frames would otherwise catch the HUD just
  // starting to fade in, and look broken.
  for (int i = 1; i < o.frames; ++i) {
    world.Step(kShotFrameSeconds);
    if (Renderer* r = world.GetSystem<Renderer>()) r->Finish();
  }
  if (const PointerScriptPlayer* player = Input::Ensure(world).Playing(); player && !player->Fault().empty()) {
    std::fprintf(stderr, "shot: the pointer script stopped: %s\n", player->Fault().c_str());
    return kExitFailed;
  }
  for (GameUI* screen : world.FindObjectsOfType<GameUI>()) screen->FinishFade();
  Image img = CaptureFrames(world, 1, kShotFrameSeconds);
  if (!img.WritePng(o.out, &error)) {
    std::fprintf(stderr, "shot: %s\n", error.c_str());
    return kExitFailed;
  }
  const RenderStats& s = world.GetSystem<Renderer>()->Stats();
  std::printf("%s: %dx%d after %d frames, %d draw calls, %d cameras, %d items\n", o.out.c_str(), w, h,
              std::max(1, o.frames), s.drawCalls, s.cameras, s.items);
  world.Quit();
  return kExitDone;
}

AppCommand shot{"shot", "Render a scene offscreen and write a PNG", [](CLI::App& cmd) {
                  auto o = std::make_shared<ShotOptions>();
                  cmd.add_option("--scene", o->scene,
                                 "Scene document (a file or a resource name), or \"demo\" for the sandbox "
                                 "(default: demo; with --level or --template, scenes/GamePlay)")
                      ->check(NotAFolder());
                  cmd.add_option("--out", o->out, "PNG file to write")->capture_default_str()->check(OutputFile());
                  cmd.add_option("--size", o->size, "Render size WIDTHxHEIGHT in pixels")
                      ->capture_default_str()
                      ->check(SizeText());
                  cmd.add_option("--frames", o->frames, "Frames to run (1/60 s each) before the shot")
                      ->capture_default_str()
                      ->check(WholeNumber(1, kMaxShotFrames));
                  auto* level = cmd.add_option("--level", o->level.level, "Catalogued level to start in the game scene")
                                    ->check(LevelNumber());
                  auto* levelTemplate =
                      cmd.add_option("--template", o->level.levelTemplate,
                                     "Level document (a file outside the catalogue) to start in the game scene")
                          ->check(NotAFolder());
                  level->excludes(levelTemplate);
                  cmd.add_option("--input", o->input, "Pointer script to play from the level (or scene) load");
                  cmd.add_option("--pref", o->prefs, "Store value KEY=VALUE (an int or a float) set before the scene loads")
                      ->allow_extra_args(false)
                      ->check(PrefText());
                  return [o] { return RunShot(*o); };
                }};

}  // namespace

}  // namespace sluice

// `sluice` / `sluice play`: opens the portrait window and runs the world against the real clock.
// For now the world is the rendering sandbox (see demo_scene.h).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/command.h"
#include "app/demo_scene.h"
#include "app/options.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/renderer.h"
#include "engine/window.h"
#include "engine/world.h"

namespace sluice {

namespace {

struct PlayOptions {
  std::string size = "540x960";
  int frames = 0;  // > 0: quit after this many frames (smoke tests)
};

int RunPlay(const PlayOptions& o) {
  int w = 0, h = 0;
  ParseSize(o.size, w, h);
  SeedRandom(Common().seed);

  World world;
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
  Renderer* renderer = Renderer::Attach(world, std::move(window), {}, &error);
  if (!renderer) {
    std::fprintf(stderr, "play: cannot start the renderer: %s\n", error.c_str());
    return kExitFailed;
  }
  Log::Info("video driver " + win->VideoDriver() + ", drawable " + std::to_string(win->DrawableWidth()) + "x" +
            std::to_string(win->DrawableHeight()));
  BuildDemoScene(world);

  // The primary pointer: SDL's mouse and touch events go to Input, which the UI and the game read.
  win->FeedInput(input);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto nextFrame = last;
  bool running = true;
  for (int frame = 0; running; ++frame) {
    for (const WindowEvent& e : win->PollEvents()) {
      if (e.type == WindowEvent::Quit) running = false;
      if (e.type == WindowEvent::Key && e.key == 27) running = false;  // Escape
    }
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    world.Step(dt);
    win->Swap();
    if (o.frames > 0 && frame + 1 >= o.frames) running = false;

    int fps = world.GetTime().targetFrameRate > 0 ? world.GetTime().targetFrameRate : 60;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    now = Clock::now();
    if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
    else nextFrame = now;  // late: do not try to catch up
  }
  world.Quit();
  return kExitDone;
}

AppCommand play{"play", "Play in a window (the default)", [](CLI::App& cmd) {
                  auto o = std::make_shared<PlayOptions>();
                  cmd.add_option("--size", o->size, "Window size WIDTHxHEIGHT")
                      ->capture_default_str()
                      ->check(SizeText());
                  cmd.add_option("--frames", o->frames, "Quit after this many frames (0: run until closed)")
                      ->check(WholeNumber(0, kMaxRunFrames));
                  return [o] { return RunPlay(*o); };
                }};

}  // namespace

}  // namespace sluice

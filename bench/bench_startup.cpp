// The pieces of a cold start to the main menu and of the tap on Play, one by one (the whole-process
// figures are scripts/perf-figures'; docs/performance.md has both):
//   GameSceneLoad      the game scene from its documents with a fresh asset library (read, parse,
//                      compile, instantiate): what the loading scene spreads over its frames;
//   GameSceneBuild     the same scene from documents already compiled (instantiation only);
//   SpriteAtlasBuild   every sprite rasterized and packed for a 540x960 screen, no GL; counts the
//                      texture memory its pages take with their mipmaps (page_MB);
//   RendererStart      a hidden window, its GL context and the renderer's start (font, atlas
//                      rasterized, packed and uploaded with its mipmaps), then torn down;
//   LevelLoad          level 1 built by Game::LoadMap in the game scene, its documents compiled
//                      beforehand as the menu's warm-up leaves them (app/play_warmup.h).
//
// Run with SDL_VIDEODRIVER=offscreen (set here when unset) on the release build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/game.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite_atlas.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game_scene.h"

namespace sluice {
namespace {

constexpr const char* kGameScene = "scenes/GamePlay";
constexpr int kWidth = 540, kHeight = 960;

void GameSceneLoad(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  auto store = PrefStore::InMemory();
  store->MakeCurrent();
  size_t objects = 0;
  for (auto _ : state) {
    AssetLibrary library;
    World world;
    library.MakeCurrent();
    benchmark::DoNotOptimize(library.LoadScene(kGameScene, &world));
    objects = world.ObjectCount();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(GameSceneLoad)->Unit(benchmark::kMillisecond);

void GameSceneBuild(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  auto store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library;
  std::shared_ptr<const Template> scene = library.LoadTemplate(kGameScene);
  if (!scene) {
    state.SkipWithError("the game scene does not load");
    return;
  }
  for (auto _ : state) {
    World world;
    library.MakeCurrent();
    benchmark::DoNotOptimize(library.LoadScene(scene, &world));
  }
}
BENCHMARK(GameSceneBuild)->Unit(benchmark::kMillisecond);

void SpriteAtlasBuild(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  const RendererOptions defaults;
  SpriteAtlas::Options o;
  o.directory = defaults.spriteDirectory;
  o.scale = SpriteAtlas::ScaleForScreenHeight(kHeight);
  o.density = defaults.density;
  o.pageSize = 4096;
  o.maxTextureSize = 4096;
  int sprites = 0;
  double pageBytes = 0;
  for (auto _ : state) {
    SpriteAtlas atlas;
    sprites = atlas.Build(o);
    benchmark::DoNotOptimize(atlas.Pages().data());
    pageBytes = 0;
    for (const SpriteAtlas::Page& page : atlas.Pages())
      pageBytes += static_cast<double>(page.width) * page.height * 4 * 4 / 3;  // RGBA, mipmaps a third more
  }
  state.counters["sprites"] = sprites;
  state.counters["page_MB"] = pageBytes / (1024 * 1024);
}
BENCHMARK(SpriteAtlasBuild)->Unit(benchmark::kMillisecond);

void RendererStart(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    World world;
    std::string error;
    Renderer* renderer = AttachOffscreenRenderer(world, kWidth, kHeight, &error);
    if (!renderer) {
      state.SkipWithError(("no GL: " + error).c_str());
      return;
    }
    renderer->Finish();
  }
}
BENCHMARK(RendererStart)->Unit(benchmark::kMillisecond)->Iterations(10);

void LevelLoad(benchmark::State& state) {
  bench::GameScene scene;
  Game* game = Game::Instance.Get();
  const std::string* name = game && game->referenceData ? game->referenceData->TemplateNameOf(1) : nullptr;
  if (!name || !scene.library.LoadTemplate(*name)) {
    state.SkipWithError("level 1 does not load");
    return;
  }
  for (auto _ : state) {
    game->LoadMap(1);
    scene.world.Step(bench::kFrame);  // the level's first frame (its Start steps)
  }
}
BENCHMARK(LevelLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sluice

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

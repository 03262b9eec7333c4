// Frame cost of the renderer on the offscreen surface: a busy level's worth of drawing (2,000
// droplets, 10 swept tubes, 50 sprites, 20 labels) at 540x960 and 1080x1920. Each iteration is one
// world frame (collection, sorting, batching, upload, draw) plus a wait for the GPU to finish, so the
// figure is the whole cost of a frame. Counters: draw calls, renderable items and vertices per frame.
//
// Run with SDL_VIDEODRIVER=offscreen (set here when unset).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/render/bezier_path.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Moves the droplets a little every frame so their transforms change as in play.
class Drift : public Component {
  SLUICE_COMPONENT(Drift)
 public:
  std::vector<GameObject*> drops;
  float t = 0;
  void LateUpdate() override {
    t += 1 / 60.0f;
    for (size_t i = 0; i < drops.size(); ++i) {
      Vec3 p = drops[i]->Position();
      p.y -= 0.05f;
      if (p.y < -13) p.y += 26;
      p.x += std::sin(t + static_cast<float>(i)) * 0.01f;
      drops[i]->SetPosition(p);
    }
  }
};

// Bends the tubes every frame so their meshes are rebuilt as the game's pipes are.
class Bend : public Component {
  SLUICE_COMPONENT(Bend)
 public:
  float t = 0, phase = 0;
  void LateUpdate() override {
    t += 1 / 60.0f;
    auto* path = Owner().GetComponent<BezierPath>();
    Vec3 base = Owner().Position();
    path->SetPointWorld(0, base + Vec3{-3, 0, 0});
    path->SetPointWorld(1, base + Vec3{-2, 1.5f * std::sin(t + phase), 0});
    path->SetPointWorld(2, base + Vec3{2, -1.5f * std::sin(t * 1.3f + phase), 0});
    path->SetPointWorld(3, base + Vec3{3, 0, 0});
    Owner().GetComponent<TubeMesh>()->Rebuild();
  }
};

void BuildBusyScene(World& w) {
  GameObject* camObj = w.CreateObject("Main Camera");
  camObj->SetPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 14;
  cam->backgroundColor = Color::Hex(0xBFE4F2);

  Rng rng(5);
  const char* droplets[] = {"droplet_lavie", "droplet_acid", "droplet_poison", "droplet_purple"};
  GameObject* pool = w.CreateObject("Pool");
  auto* drift = pool->AddComponent<Drift>();
  for (int i = 0; i < 2000; ++i) {
    GameObject* d = w.CreateObject("Droplet", pool);
    d->SetPosition({rng.Range(-7.5f, 7.5f), rng.Range(-13.0f, 13.0f), 0});
    auto* sr = d->AddComponent<SpriteRenderer>();
    sr->sprite = droplets[i % 4];
    sr->size = {0.36f, 0.36f};
    sr->sortingOrder = 30;
    drift->drops.push_back(d);
  }
  for (int i = 0; i < 10; ++i) {
    GameObject* p = w.CreateObject("Tube");
    p->SetPosition({rng.Range(-3.0f, 3.0f), -11.0f + 2.4f * i, 0});
    p->AddComponent<BezierPath>();
    auto* tube = p->AddComponent<TubeMesh>();
    tube->width = 0.8f;
    tube->sprite = "pipe_elastic_body_orange";
    tube->SetSortingOrder(20);
    p->AddComponent<Bend>()->phase = static_cast<float>(i);
  }
  const char* sprites[] = {"pipe_fixed_straight", "tank_liquid_frame", "glass_tank", "platform_meadow",
                           "ui_button_round_green"};
  for (int i = 0; i < 50; ++i) {
    GameObject* s = w.CreateObject("Sprite");
    s->SetPosition({rng.Range(-7.0f, 7.0f), rng.Range(-12.0f, 12.0f), 0});
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = sprites[i % 5];
    sr->sortingOrder = i % 3;
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* l = w.CreateObject("Label");
    l->SetPosition({rng.Range(-5.0f, 5.0f), rng.Range(-12.0f, 12.0f), 0});
    auto* t = l->AddComponent<TextRenderer>();
    t->text = "Level [FF4747]" + std::to_string(i + 1) + "[000000] of 150";
    t->fontSize = 0.6f;
    t->sortingOrder = 50;
  }
}

void BM_RenderFrame(benchmark::State& state) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  World world;
  std::string error;
  Renderer* r = AttachOffscreenRenderer(world, w, h, &error);
  if (!r) {
    state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return;
  }
  BuildBusyScene(world);
  for (int i = 0; i < 10; ++i) world.Step(1 / 60.0f);  // warm up: starts, atlas, font texture
  for (auto _ : state) {
    world.Step(1 / 60.0f);
    r->Finish();
  }
  const RenderStats& s = r->Stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["items"] = s.items;
  state.counters["vertices"] = s.vertices;
}
BENCHMARK(BM_RenderFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sluice

BENCHMARK_MAIN();

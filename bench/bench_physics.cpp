// Cost of one physics step with droplets of radius 0.1 sprayed from four mouths into a level-sized
// container (the game's 15.75 x 28 frame: walls, two platforms, a ramp, a bumper and a wedge; two
// figure volumes and a "GoBack" strip along the floor that recycles what reaches it), the droplets
// taken in turn from fixed pools as the game does, at 250, 1000 and 2000 droplets alive.
//
//   BM_EngineDroplets/N       through the engine: objects with Rigidbody, CircleCollider and a
//                             droplet component, reports to components, the game's physics.json;
//   BM_RawBox2dDroplets/N     a bare Box2D world with the same bodies and the same settings;
//   BM_DefaultBox2dDroplets/N a bare Box2D world with Box2D's defaults, as a direct port would make it:
//                             one metre per world unit, thin edges for the walls, continuous
//                             collision, 8 / 3 iterations.
//
// The same scene with the game's own droplet, read from assets/prefabs/droplets/Lavie.json (radius
// 0.5 at scale 0.3: 0.15; mass 0.05; drag 0.2):
//
//   BM_EngineGameDroplets/N   through the engine, each droplet an instance of the prefab itself;
//   BM_BestBox2dGameDroplets/N/S
//                             a bare Box2D world at its best settings for this scene: no continuous
//                             collision, thick walls, the game's iterations, S Box2D units per world
//                             unit (1 and 3).
//
// One iteration is one 0.02 s step (for the engine a whole frame of one step), after 15 s of play.
// Counters: droplets alive, heap allocations per step (malloc is counted below), contacts at the end.
// A droplet found outside the container (past the middle of a wall) fails the run.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/physics/box2d_units.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

// ---- heap allocation counter (every malloc of the process: ours, the C++ library's, Box2D's) ----

namespace {
std::atomic<long long> g_mallocs{0};
}

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) noexcept {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) noexcept { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) noexcept {
  void* p = memalign(a, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

namespace sluice {
namespace {

// ---- the scene, shared by the three variants (world units) ----

constexpr float kHalfWidth = 7.875f, kHalfHeight = 14;  // the container's inside
constexpr float kWall = 1.2f;  // static geometry at least this thick (docs/physics.md)
// A droplet: radius (world units), mass (kg), linear drag (per second).
struct DropletTraits {
  float radius, mass, drag;
};
constexpr DropletTraits kBenchDroplet{0.1f, 1, 0.5f};
constexpr const char* kGameDropletPrefab = "prefabs/droplets/Lavie";
constexpr float kSpraySpeed = 8;
constexpr float kJitter = 0.3f;
constexpr float kStep = 0.02f;
constexpr int kMaxPerMouth = 6;  // droplets a mouth releases in one step while pools fill
constexpr int kWarmupSteps = 750;  // 15 s: pools full, piles formed, caches grown

struct BoxShape {
  Vec2 center, size;
  float degrees;
};
const BoxShape kObstacles[] = {
    {{-4, -7}, {3.5f, kWall}, 0},  // platforms under the figures
    {{4, -7}, {3.5f, kWall}, 0},
    {{0, 2}, {5, kWall}, 15},  // a ramp
};
const Vec2 kBumper{-3, 6};
constexpr float kBumperRadius = 0.8f;
const Vec2 kWedgeAt{3.5f, 7};
const Vec2 kWedge[] = {{-0.8f, -0.6f}, {0.8f, -0.6f}, {0, 0.8f}};
const Vec2 kFigures[] = {{-4, -5.1f}, {4, -5.1f}};
constexpr float kFigureRadius = 0.6f, kFigureHeight = 2.6f;
const BoxShape kGoBackStrip{{0, -kHalfHeight + 0.3f}, {2 * kHalfWidth, 0.6f}, 0};
struct Mouth {
  Vec2 at;
  float degrees;
};
const Mouth kMouths[4] = {{{-7, 11}, -20}, {{7, 11}, 200}, {{-7, 3}, 10}, {{7, 3}, 170}};

BoxShape WallShape(int i) {
  const float t = kWall, x = kHalfWidth, y = kHalfHeight;
  switch (i) {
    case 0: return {{-x - t / 2, 0}, {t, 2 * y + 2 * t}, 0};
    case 1: return {{x + t / 2, 0}, {t, 2 * y + 2 * t}, 0};
    case 2: return {{0, -y - t / 2}, {2 * x + 2 * t, t}, 0};
    default: return {{0, y + t / 2}, {2 * x + 2 * t, t}, 0};
  }
}

// Past the middle of a wall a droplet is pushed out through its far side: lost.
bool Escaped(Vec2 p) {
  const float m = kWall / 2;
  return std::fabs(p.x) > kHalfWidth + m || std::fabs(p.y) > kHalfHeight + m;
}

// A fixed pool taken in turn, first in first out (the front is used and goes to the back).
template <class T>
struct Ring {
  std::vector<T> items;
  size_t next = 0;
  T Take() {
    T t = items[next];
    next = (next + 1) % items.size();
    return t;
  }
};

// Deterministic jitter, the same sequence in every variant.
struct Jitter {
  uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return (static_cast<float>(state >> 8) / 16777216.0f * 2 - 1) * kJitter;
  }
};

// Where and how the droplets of one step leave the mouths.
struct Spawn {
  int mouth;
  Vec2 at, velocity;
};
template <class F>
void SprayStep(int alive, int target, Jitter& jitter, F&& spawn) {
  const int perMouth = std::max(1, std::min(kMaxPerMouth, (target - alive + 3) / 4));
  for (int k = 0; k < 4; ++k) {
    const Vec2 dir = Rotate({1, 0}, kMouths[k].degrees), up{-dir.y, dir.x};
    for (int i = 0; i < perMouth; ++i) {
      // Droplets of one step leave as if released through the step, not all at once.
      const Vec2 at = kMouths[k].at + up * jitter.Next() + dir * (kSpraySpeed * kStep * i / perMouth);
      spawn(Spawn{k, at, dir * kSpraySpeed});
    }
  }
}

// ---- engine variant ----

class BenchDroplet : public Component {
  SLUICE_COMPONENT(BenchDroplet)
 public:
  int* alive = nullptr;
  long long* meetings = nullptr;
  Rigidbody* body = nullptr;  // looked up once, as the game's droplet does
  bool escaped = false;
  void OnCollisionEnter(const Collision& c) override {
    if (c.rigidbody) ++*meetings;  // only droplets carry bodies here
  }
  void OnTriggerEnter(Collider& other) override {
    if (other.Owner().CompareTag("GoBack")) {
      Owner().SetActive(false);
      --*alive;
    }
  }
};

class BenchFigure : public Component {
  SLUICE_COMPONENT(BenchFigure)
 public:
  long long hits = 0;
  void OnTriggerEnter(Collider&) override { ++hits; }
};

struct EngineScene {
  World world;
  PhysicsWorld* physics = nullptr;
  Ring<BenchDroplet*> pools[4];
  std::vector<BenchDroplet*> droplets;
  int alive = 0, target = 0;
  long long meetings = 0, escapes = 0;
  Jitter jitter;

  // With `prefab` every droplet is an instance of it; otherwise an object made here with `traits`.
  EngineScene(int n, const DropletTraits& traits, const char* prefab = nullptr) : target(n) {
    physics = &PhysicsWorld::Ensure(world);  // the game's settings, from assets/config/physics.json
    const int lavie = PhysicsLayers::IndexOf("Lavie"), character = PhysicsLayers::IndexOf("Character");
    auto box = [&](const BoxShape& b, const char* name) {
      GameObject* o = world.CreateObject(name);
      o->SetPosition(b.center);
      o->SetRotationZ(b.degrees);
      o->AddComponent<BoxCollider>()->SetSize(b.size);
      return o;
    };
    for (int i = 0; i < 4; ++i) box(WallShape(i), "wall");
    for (const BoxShape& b : kObstacles) box(b, "obstacle");
    GameObject* bumper = world.CreateObject("bumper");
    bumper->SetPosition(kBumper);
    bumper->AddComponent<CircleCollider>()->SetRadius(kBumperRadius);
    GameObject* wedge = world.CreateObject("wedge");
    wedge->SetPosition(kWedgeAt);
    wedge->AddComponent<PolygonCollider>()->SetPath(kWedge);
    for (Vec2 f : kFigures) {
      GameObject* o = world.CreateObject("figure");
      o->SetPosition(f);
      o->SetLayer(character);
      auto* c = o->AddComponent<CapsuleCollider>();
      c->SetRadius(kFigureRadius);
      c->SetHeight(kFigureHeight);
      c->SetTrigger(true);
      o->AddComponent<BenchFigure>();
    }
    GameObject* goBack = box(kGoBackStrip, "GoBack");
    goBack->SetTag("GoBack");
    goBack->GetComponent<Collider>()->SetTrigger(true);

    GameObject* pool = world.CreateObject("WaterPool");
    for (int i = 0; i < n; ++i) {
      GameObject* d = prefab ? Assets::Instantiate(prefab, pool) : world.CreateObject("droplet", pool);
      if (!d) std::abort();  // the prefab does not load: its faults are logged
      if (!prefab) {
        d->SetLayer(lavie);
        auto* rb = d->AddComponent<Rigidbody>();
        rb->SetDrag(traits.drag);
        rb->SetMass(traits.mass);
        d->AddComponent<CircleCollider>()->SetRadius(traits.radius);
      }
      auto* bd = d->AddComponent<BenchDroplet>();
      bd->alive = &alive;
      bd->meetings = &meetings;
      bd->body = d->GetComponent<Rigidbody>();
      d->SetActive(false);
      pools[i % 4].items.push_back(bd);
      droplets.push_back(bd);
    }
  }

  void Frame() {
    SprayStep(alive, target, jitter, [&](const Spawn& s) {
      BenchDroplet* bd = pools[s.mouth].Take();
      GameObject* d = &bd->Owner();
      if (!d->IsActiveSelf()) {
        d->SetActive(true);
        ++alive;
      }
      bd->escaped = false;
      d->SetPosition(s.at);
      d->SetRotationZ(0);
      Rigidbody* rb = bd->body;
      rb->SetVelocity({0, 0});
      rb->SetAngularVelocity(0);
      rb->AddAcceleration(s.velocity / kStep);  // one step of push, as the mouths spray
    });
    world.Step(kStep);
    for (BenchDroplet* bd : droplets) {
      const GameObject* d = bd->OwnerPtr();
      if (!d->IsActiveSelf()) continue;
      if (!bd->escaped && Escaped(d->Position().xy())) {
        bd->escaped = true;
        ++escapes;
      }
    }
  }
  int Contacts() const { return physics->GetStats().contacts; }
};

// ---- bare Box2D variants ----

struct RawSettings {
  float scale;  // Box2D units per world unit
  bool thinWalls, continuous;
  int velocityIterations, positionIterations;
};

struct RawScene final : b2ContactListener {
  enum Kind : uintptr_t { kSolid, kDroplet, kGoBack, kFigure };
  RawSettings set;
  b2World w;
  Ring<b2Body*> pools[4];
  std::vector<b2Body*> droplets;
  std::vector<std::pair<b2Fixture*, b2Fixture*>> begins;
  std::vector<bool> escaped;
  int alive = 0, target = 0;
  long long meetings = 0, figureHits = 0, escapes = 0;
  Jitter jitter;

  b2Vec2 V(Vec2 v) const { return {v.x * set.scale, v.y * set.scale}; }

  RawScene(int n, RawSettings s, const DropletTraits& traits) : set(s), w(b2Vec2(0, -9.81f * s.scale)), target(n) {
    w.SetContactListener(this);
    w.SetContinuousPhysics(s.continuous);
    auto body = [&](Vec2 at, float degrees) {
      b2BodyDef bd;
      bd.position = V(at);
      bd.angle = degrees * kDeg2Rad;
      return w.CreateBody(&bd);
    };
    auto fixture = [&](b2Body* b, const b2Shape& shape, Kind kind, bool sensor) {
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.friction = 0.6f;
      fd.isSensor = sensor;
      fd.userData.pointer = kind;
      b->CreateFixture(&fd);
    };
    auto box = [&](const BoxShape& shape, Kind kind, bool sensor) {
      b2PolygonShape p;
      p.SetAsBox(shape.size.x / 2 * s.scale, shape.size.y / 2 * s.scale);
      fixture(body(shape.center, shape.degrees), p, kind, sensor);
    };
    if (s.thinWalls) {
      b2Body* b = body({0, 0}, 0);
      const Vec2 c[4] = {{-kHalfWidth, -kHalfHeight}, {kHalfWidth, -kHalfHeight}, {kHalfWidth, kHalfHeight}, {-kHalfWidth, kHalfHeight}};
      for (int i = 0; i < 4; ++i) {
        b2EdgeShape e;
        e.SetTwoSided(V(c[i]), V(c[(i + 1) % 4]));
        fixture(b, e, kSolid, false);
      }
    } else {
      for (int i = 0; i < 4; ++i) box(WallShape(i), kSolid, false);
    }
    for (const BoxShape& b : kObstacles) box(b, kSolid, false);
    {
      b2CircleShape c;
      c.m_radius = kBumperRadius * s.scale;
      fixture(body(kBumper, 0), c, kSolid, false);
      b2PolygonShape p;
      b2Vec2 pts[3] = {V(kWedge[0]), V(kWedge[1]), V(kWedge[2])};
      p.Set(pts, 3);
      fixture(body(kWedgeAt, 0), p, kSolid, false);
    }
    for (Vec2 f : kFigures) {  // a capsule: two circles and a box
      b2Body* b = body(f, 0);
      const float half = kFigureHeight / 2 - kFigureRadius;
      b2CircleShape c;
      c.m_radius = kFigureRadius * s.scale;
      c.m_p = V({0, half});
      fixture(b, c, kFigure, true);
      c.m_p = V({0, -half});
      fixture(b, c, kFigure, true);
      b2PolygonShape p;
      p.SetAsBox(kFigureRadius * s.scale, half * s.scale);
      fixture(b, p, kFigure, true);
    }
    box(kGoBackStrip, kGoBack, true);

    for (int i = 0; i < n; ++i) {
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.linearDamping = traits.drag;
      bd.enabled = false;
      b2Body* b = w.CreateBody(&bd);
      b2CircleShape c;
      c.m_radius = traits.radius * s.scale;
      b2FixtureDef fd;
      fd.shape = &c;
      fd.density = traits.mass / (b2_pi * c.m_radius * c.m_radius);  // the engine's Rigidbody mass
      fd.friction = 0.6f;
      fd.userData.pointer = kDroplet;
      b->CreateFixture(&fd);
      b->GetUserData().pointer = static_cast<uintptr_t>(i);
      pools[i % 4].items.push_back(b);
      droplets.push_back(b);
    }
    escaped.assign(n, false);
    begins.reserve(4096);
  }

  void BeginContact(b2Contact* c) override { begins.emplace_back(c->GetFixtureA(), c->GetFixtureB()); }

  void Frame() {
    SprayStep(alive, target, jitter, [&](const Spawn& sp) {
      b2Body* b = pools[sp.mouth].Take();
      if (!b->IsEnabled()) {
        b->SetEnabled(true);
        ++alive;
      }
      escaped[b->GetUserData().pointer] = false;
      b->SetTransform(V(sp.at), 0);
      b->SetLinearVelocity(V(sp.velocity));
      b->SetAngularVelocity(0);
      b->SetAwake(true);
    });
    begins.clear();
    w.Step(kStep, set.velocityIterations, set.positionIterations);
    for (auto& [fa, fb] : begins) {
      const uintptr_t ka = fa->GetUserData().pointer, kb = fb->GetUserData().pointer;
      if (ka == kDroplet && kb == kDroplet) ++meetings;
      for (int side = 0; side < 2; ++side) {
        b2Fixture* me = side ? fb : fa;
        const uintptr_t other = side ? ka : kb;
        if (me->GetUserData().pointer != kDroplet) continue;
        if (other == kFigure) ++figureHits;
        if (other == kGoBack && me->GetBody()->IsEnabled()) {
          me->GetBody()->SetEnabled(false);
          --alive;
        }
      }
    }
    for (b2Body* b : droplets) {
      if (!b->IsEnabled()) continue;
      const uintptr_t i = b->GetUserData().pointer;
      const b2Vec2 p = b->GetPosition();
      if (!escaped[i] && Escaped({p.x / set.scale, p.y / set.scale})) {
        escaped[i] = true;
        ++escapes;
      }
    }
  }
  int Contacts() const { return w.GetContactCount(); }
};

// ---- the measurement ----

template <class Scene>
void Measure(benchmark::State& state, Scene& scene) {
  for (int i = 0; i < kWarmupSteps; ++i) scene.Frame();
  const long long mallocsBefore = g_mallocs.load();
  long long steps = 0, aliveSum = 0;
  for (auto _ : state) {
    scene.Frame();
    ++steps;
    aliveSum += scene.alive;
  }
  const double n = static_cast<double>(steps);
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(g_mallocs.load() - mallocsBefore) / n);
  state.counters["alive"] = benchmark::Counter(static_cast<double>(aliveSum) / n);
  state.counters["contacts"] = benchmark::Counter(scene.Contacts());  // at the end
  state.counters["escapes"] = benchmark::Counter(static_cast<double>(scene.escapes));
  if (scene.escapes > 0)
    state.SkipWithError((std::to_string(scene.escapes) + " droplets escaped the container").c_str());
}

void BM_EngineDroplets(benchmark::State& state) {
  EngineScene scene(static_cast<int>(state.range(0)), kBenchDroplet);
  Measure(state, scene);
}

void BM_RawBox2dDroplets(benchmark::State& state) {
  const PhysicsSettings& game = PhysicsLayers::CurrentSettings();
  RawScene scene(static_cast<int>(state.range(0)),
                 {b2u::kBox2dScale, false, game.continuous, game.velocityIterations, game.positionIterations},
                 kBenchDroplet);
  Measure(state, scene);
}

void BM_DefaultBox2dDroplets(benchmark::State& state) {
  RawScene scene(static_cast<int>(state.range(0)), {1, true, true, 8, 3}, kBenchDroplet);
  Measure(state, scene);
}

// The game's droplet as its prefab makes it: the collider's radius at the object's scale, the body's
// mass and drag.
DropletTraits GameDroplet() {
  static const DropletTraits traits = [] {
    World scratch;
    GameObject* d = Assets::Instantiate(kGameDropletPrefab, scratch.CreateObject("scratch"));
    if (!d) std::abort();
    const Vec3 scale = d->LossyScale();
    const auto* rb = d->GetComponent<Rigidbody>();
    return DropletTraits{d->GetComponent<CircleCollider>()->Radius() * std::max(std::fabs(scale.x), std::fabs(scale.y)),
                         rb->Mass(), rb->Drag()};
  }();
  return traits;
}

void BM_EngineGameDroplets(benchmark::State& state) {
  const DropletTraits traits = GameDroplet();
  EngineScene scene(static_cast<int>(state.range(0)), traits, kGameDropletPrefab);
  state.counters["radius"] = traits.radius;
  Measure(state, scene);
}

void BM_BestBox2dGameDroplets(benchmark::State& state) {
  const PhysicsSettings& game = PhysicsLayers::CurrentSettings();
  RawScene scene(static_cast<int>(state.range(0)),
                 {static_cast<float>(state.range(1)), false, false, game.velocityIterations, game.positionIterations},
                 GameDroplet());
  Measure(state, scene);
}

// Many colliders on one static object, spread out so that Box2D finds no pairs among them: what is
// left is the engine's own sync. Moving the object every frame reconciles every collider; the cost
// per collider must not grow with their number.
void BM_CollidersOnOneObject(benchmark::State& state) {
  World world;
  PhysicsWorld::Ensure(world);
  GameObject* wall = world.CreateObject("wall");
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* c = wall->AddComponent<CircleCollider>();
    c->SetRadius(0.1f);
    c->SetOffset({static_cast<float>(i % 100), static_cast<float>(i / 100)});
  }
  world.Step(0.02f);
  float x = 0;
  for (auto _ : state) {
    x = x > 0 ? 0.0f : 0.5f;
    wall->SetPosition({x, 0, 0});
    world.Step(0.02f);
  }
  state.counters["colliders"] = n;
}

// A fixed number of steps per size, so that every variant and every repetition simulates the same
// span of play (the scenes are deterministic) and only the machine's noise differs between runs.
const bool kRegistered = [] {
  const std::pair<int, int> sizes[] = {{250, 2000}, {1000, 500}, {2000, 250}};
  for (auto [fn, name] : {std::pair{&BM_EngineDroplets, "BM_EngineDroplets"},
                          std::pair{&BM_RawBox2dDroplets, "BM_RawBox2dDroplets"},
                          std::pair{&BM_DefaultBox2dDroplets, "BM_DefaultBox2dDroplets"}})
    for (auto [n, steps] : sizes)
      benchmark::RegisterBenchmark(name, fn)->Arg(n)->Iterations(steps)->Unit(benchmark::kMillisecond);
  for (auto [n, steps] : sizes) {
    benchmark::RegisterBenchmark("BM_EngineGameDroplets", BM_EngineGameDroplets)
        ->Arg(n)->Iterations(steps)->Unit(benchmark::kMillisecond);
    for (int scale : {1, 3})
      benchmark::RegisterBenchmark("BM_BestBox2dGameDroplets", BM_BestBox2dGameDroplets)
          ->Args({n, scale})->Iterations(steps)->Unit(benchmark::kMillisecond);
  }
  for (int n : {500, 2000, 8000})
    benchmark::RegisterBenchmark("BM_CollidersOnOneObject", BM_CollidersOnOneObject)
        ->Arg(n)->Iterations(20)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace sluice

BENCHMARK_MAIN();

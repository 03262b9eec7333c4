// Spraying and droplets: the pool's first-in-first-out reuse, one droplet per frame from open mouths
// (launch, jitter, reset to the default), smoke effects, conversions on contact, smoke turning plain
// droplets into poison and "GoBack" volumes. Droplets are the game's own prefabs and liquids.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/k_game_data.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_config.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/particle_effect.h"
#include "liquid/giot_nuoc.h"
#include "liquid/water_pool.h"
#include "liquid_rig.h"

namespace sluice {
namespace {

using S = SprayStatus;

// Sprays the game's own droplet prefabs from a test mouth and checks pooling, launch, smoke and
// the change of one liquid into another. SprayRig combines a current asset library with a small
// level, a pool and a mouth. Some tests step the world, so that the mouth sprays in LateUpdate and
// physics launches the droplet on the next step. Others call the pool, the mouth or a droplet's
// contact handlers directly, which keeps the engine's own timing and contacts out of the result.
// Random draws start from a fixed seed.
struct CurrentLibrary {
  AssetLibrary library;
  // As SprayRig's first base, this constructor runs before the level base and before the member
  // initialisers that create objects, so they already find a current library.
  CurrentLibrary() { library.MakeCurrent(); }
};

// A level with one open mouth ("Nozzle", its spray direction at (1, 2) pointing up), a pool of
// `poolSize` droplets per tag, and the game data's poison liquid.
struct SprayRig : CurrentLibrary, testing::LiquidRig {
  WaterPool* pool = nullptr;
  WaterMouth* nozzle = Mouth("Nozzle");
  // Members are initialised in the order they are declared; the mouth has to come first because
  // its object is the parent here.
  GameObject* direction = world.CreateObject("SprayDirection", &nozzle->Owner());
  KGameData* data = world.CreateObject("KGameData")->AddComponent<KGameData>();

  explicit SprayRig(int poolSize = 3) {
    // Fixes the jitter and the conversion draws, so the limits checked in the tests give the same
    // result on every run.
    Random::Seed(11);
    direction->SetPosition({1, 2, 0});
    // Turns the right axis, along which droplets are launched, to +y.
    direction->SetRotationZ(90);
    nozzle->sprayDirection = direction;
    data->poisonProperty = library.LoadAsset<LiquidProperty>("data/liquids/Poison");
    GameObject* holder = world.CreateObject("WaterPool");
    // The pool is kept inactive while its list is filled and is switched on below, so it starts up
    // with all four tags present.
    holder->SetActive(false);
    pool = holder->AddComponent<WaterPool>();
    for (const char* tag : {"Lavie", "Acid", "Purple", "Poison"})
      pool->pools.push_back({tag, TemplateRef(library.LoadTemplate(std::string("prefabs/droplets/") + tag)), poolSize});
    holder->SetActive(true);
    Start();
  }
  // Returns the pool's own list in creation order. Spawning does not reorder it, so index i always
  // means the same droplet.
  const std::vector<Ref<GiotNuoc>>& Droplets(const char* tag) { return pool->poolDictionary[tag].droplets; }
  int Active(const char* tag) {
    int n = 0;
    // Each droplet is used unchecked, so this is to be called only while none of them has been
    // destroyed.
    for (auto& d : Droplets(tag)) n += d->Owner().IsActiveSelf() ? 1 : 0;
    return n;
  }
  int ActiveAll() { return Active("Lavie") + Active("Acid") + Active("Purple") + Active("Poison"); }
  AssetRef<LiquidProperty> Liquid(const char* name) {
    return library.LoadAsset<LiquidProperty>(std::string("data/liquids/") + name);
  }
  ParticleEffect* Smoke() {
    GameObject* o = world.CreateObject("FX_Smoke_Spray_Acid2", &nozzle->Owner());
    auto* fx = o->AddComponent<ParticleEffect>();
    // Starts from a stopped effect, so a playing one later must have been started by the mouth.
    fx->Stop();
    nozzle->smokeParticle = fx;
    return fx;
  }
};

TEST(WaterPoolTest, DropletsAreReusedFirstInFirstOut) {
  SprayRig rig;
  const auto& lavie = rig.Droplets("Lavie");
  ASSERT_EQ(lavie.size(), 3u);
  for (auto& d : lavie) EXPECT_FALSE(d->Owner().IsActiveSelf());
  EXPECT_EQ(lavie[0]->defaultProperty->liqid_Type, Liqid_Type::lavie);
  EXPECT_EQ(rig.Droplets("Purple")[0]->defaultProperty->liqid_Type, Liqid_Type::purple);

  std::vector<GiotNuoc*> spawned;
  // Four spawns from three droplets: the fourth takes the first one again and moves it to x = 3,
  // although it is still active.
  for (int i = 0; i < 4; ++i) spawned.push_back(rig.pool->SpawnFromPool("Lavie", {float(i), 0, 0}, 0));
  EXPECT_EQ(spawned[0], lavie[0].Get());
  EXPECT_EQ(spawned[1], lavie[1].Get());
  EXPECT_EQ(spawned[2], lavie[2].Get());
  EXPECT_EQ(spawned[3], spawned[0]) << "in flight or not, the oldest is sprayed again";
  EXPECT_EQ(spawned[3]->Owner().Position().x, 3.0f);
  EXPECT_EQ(rig.Active("Acid"), 0) << "tags have their own droplets";

  // Disabling every droplet leaves the queue as it was; a destroyed droplet is passed over.
  rig.pool->DisableAllLiquid();
  EXPECT_EQ(rig.ActiveAll(), 0);
  // After four spawns the queue stands at 1, 2, 0. With droplet 1 gone, the next two spawns must
  // give 2 and then 0.
  rig.world.DestroyImmediate(&lavie[1]->Owner());
  EXPECT_EQ(rig.pool->SpawnFromPool("Lavie", {}, 0), lavie[2].Get());
  EXPECT_EQ(rig.pool->SpawnFromPool("Lavie", {}, 0), lavie[0].Get());

  LogCapture log;
  // An unknown tag yields null and one warning, so callers have to be ready for a null droplet.
  EXPECT_EQ(rig.pool->SpawnFromPool("Water", {}, 0), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Pool with tag Water doesn't excist."});
}

TEST(SprayTest, AnOpenMouthLaunchesOneDropletPerFrameResetToItsDefault) {
  SprayRig rig;
  const auto& lavie = rig.Droplets("Lavie");
  // The second droplet weighs a hundred times the first: the launch does not depend on mass.
  lavie[1]->rigid->SetMass(5.0f);
  // The first was converted in flight and is still moving.
  lavie[0]->SetProperty(rig.Liquid("Poison"));
  // Activated by hand and not through the pool, so it keeps its place at the head of the queue and
  // is the first one sprayed.
  lavie[0]->Owner().SetActive(true);
  lavie[0]->rigid->SetVelocity({-7, 3});

  rig.nozzle->sprayStatusS = {S::none, S::lavie};
  rig.world.Step(0.02f);  // LateUpdate sprays lavie[0]
  EXPECT_EQ(rig.Active("Lavie"), 1);
  rig.world.Step(0.02f);  // one physics step launches lavie[0]; LateUpdate sprays lavie[1]
  EXPECT_EQ(rig.Active("Lavie"), 2);
  // Physics launches lavie[1] in this step, and LateUpdate then sprays lavie[2]. That third
  // droplet has not been launched yet, which is why the loop below stops after two.
  rig.world.Step(0.02f);

  for (int i = 0; i < 2; ++i) {
    GiotNuoc* d = lavie[static_cast<size_t>(i)].Get();
    // The poison given to the first droplet must be gone: spraying restores the default liquid
    // along with its layer, drag and scale.
    EXPECT_EQ(d->currentProperty.Get(), d->defaultProperty.Get()) << i;
    EXPECT_EQ(d->Owner().Layer(), PhysicsLayers::IndexOf("Lavie")) << i;
    EXPECT_EQ(d->rigid->Drag(), d->defaultProperty->drag) << i;
  }
  EXPECT_EQ(lavie[0]->Owner().LocalScale().x, rig.Liquid("Lavie")->scale.x);
  // Launch speed: frame time x 1000 x forceMultiplier, applied for one step of 0.02 s, along the
  // spray direction's right axis (+y); later steps only add gravity and drag.
  const float launch = 0.02f * WaterMouth::kSprayAcceleration * rig.Liquid("Lavie")->forceMultiplier * 0.02f;
  const Vec2 v0 = lavie[0]->rigid->Velocity();
  const Vec2 v1 = lavie[1]->rigid->Velocity();
  EXPECT_NEAR(v0.x, 0.0f, 0.5f) << "the old velocity (-7, 3) was zeroed (the two droplets may touch)";
  // With a factor of 1000 the launch speed is 0.02 x 1000 x 0.02 = 0.4 times the force multiplier.
  // The 5 percent margin leaves room for gravity and drag.
  EXPECT_NEAR(v0.y, launch, 0.05f * launch);
  EXPECT_NEAR(v1.y, v0.y, 0.05f * launch) << "mass-independent";
}

TEST(SprayTest, DropletsLeaveFromAStripAcrossTheSprayDirection) {
  // As many droplets as sprays, so none is reused and droplet i belongs to spray i.
  SprayRig rig(200);
  // Both start values lie outside the strip on the far side, so the first droplet replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 200; ++i) {
    rig.nozzle->SprayWater("Acid", WaterMouth::kSprayError);
    // The world is not stepped between sprays, so this is the exact starting position, before
    // physics moves it.
    Vec3 p = rig.Droplets("Acid")[static_cast<size_t>(i)]->Owner().Position();
    EXPECT_EQ(p.y, 2.0f) << "no jitter along the spray direction";
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  EXPECT_GE(lo, 1 - WaterMouth::kSprayError);
  EXPECT_LE(hi, 1 + WaterMouth::kSprayError);
  // Staying inside the strip would also be true without any jitter; these two checks demand a real
  // spread to both sides of x = 1.
  EXPECT_LT(lo, 0.8f);
  EXPECT_GT(hi, 1.2f);
}

TEST(SprayTest, WhatEachMouthSprays) {
  const struct {
    const char* what;
    std::vector<S> set;
    bool connected, hint;
    int droplets;  // after three frames
    bool smoke;
  } cases[] = {
      {"lavie", {S::none, S::lavie}, false, false, 3, false},
      {"poison from lavie and smoke", {S::lavie, S::smoke}, false, false, 3, false},
      {"smoke", {S::none, S::smoke}, false, false, 0, true},
      {"none", {S::none}, false, false, 0, false},
      {"connected: nothing, whatever its kind", {S::acid}, true, false, 0, false},
      {"connected smoke: no smoke", {S::smoke}, true, false, 0, false},
      {"hint copy: nothing", {S::pruple}, false, true, 0, false},
      {"hint copy: no smoke either", {S::smoke}, false, true, 0, false},
  };
  for (const auto& c : cases) {
    // A fresh rig for each case, with ten droplets for three frames, so the number of active ones
    // equals the number sprayed.
    SprayRig rig(10);
    ParticleEffect* smoke = rig.Smoke();
    // Any mouth will do as the partner; being connected is what silences the nozzle.
    if (c.connected) rig.nozzle->connectingMouth = rig.Mouth("Plug");
    rig.map->isHint = c.hint;
    rig.nozzle->sprayStatusS = c.set;
    LogCapture log;
    for (int i = 0; i < 3; ++i) rig.world.Step(1.0f / 60.0f);
    EXPECT_EQ(rig.ActiveAll(), c.droplets) << c.what;
    EXPECT_EQ(smoke->IsPlaying(), c.smoke) << c.what;
    // The mouth logs when it starts smoke, so one entry after three frames shows that a running
    // effect is left alone.
    EXPECT_EQ(log.Count("Nozzle SpraySmoke"), c.smoke ? 1 : 0) << c.what << ": one effect, not restarted";
  }
}

TEST(SprayTest, SmokeStopsInTheFrameTheMouthTurnsToLiquidOrIsConnected) {
  SprayRig rig(10);
  ParticleEffect* smoke = rig.Smoke();
  rig.nozzle->sprayStatusS = {S::smoke};
  rig.world.Step(1.0f / 60.0f);
  ASSERT_TRUE(smoke->IsPlaying());

  LogCapture log;
  rig.nozzle->sprayStatusS = {S::acid};
  // Called directly and not through a frame, so stopping the smoke and spraying the first droplet
  // must both happen within this one call.
  rig.nozzle->Spray();
  EXPECT_FALSE(smoke->IsPlaying());
  EXPECT_FALSE(rig.nozzle->isSprayingSmoke);
  EXPECT_EQ(rig.Active("Acid"), 1) << "the first droplet leaves in the same call";
  EXPECT_EQ(log.Count("StopSpraySmoke"), 1);

  rig.nozzle->sprayStatusS = {S::smoke};
  rig.nozzle->Spray();
  EXPECT_TRUE(smoke->IsPlaying());
  // This time the liquid kind stays smoke and only the connection changes, which tests the second
  // reason to stop.
  rig.nozzle->connectingMouth = rig.Mouth("Plug");
  rig.nozzle->Spray();
  EXPECT_FALSE(smoke->IsPlaying());
  EXPECT_EQ(log.Count("StopSpraySmoke"), 2);
}

TEST(DropletTest, AcidSpreadsExceptToPurpleAndPurpleSpreadsToAll) {
  const struct {
    const char* hitter;
    const char* hit;
    bool converts;
  } cases[] = {
      {"Acid", "Lavie", true},   {"Acid", "Poison", true},   {"Acid", "Purple", false},
      {"Purple", "Lavie", true}, {"Purple", "Acid", true},   {"Purple", "Poison", true},
      {"Lavie", "Acid", false},  {"Poison", "Lavie", false},
  };
  constexpr int kContacts = 400;
  for (const auto& c : cases) {
    SprayRig rig(1);
    GiotNuoc* hitter = rig.pool->SpawnFromPool(c.hitter, {}, 0);
    // Placed 3 units away, and the world is never stepped, so the contacts made by hand below are
    // the only ones.
    GiotNuoc* hit = rig.pool->SpawnFromPool(c.hit, {3, 0, 0}, 0);
    hitter->BackToDefault();
    Collision contact;
    contact.gameObject = &hit->Owner();
    int converted = 0;
    for (int i = 0; i < kContacts; ++i) {
      // Resets the droplet before each contact, so that every round is an independent trial and a
      // conversion is not counted twice.
      hit->BackToDefault();
      hitter->OnCollisionEnter(contact);
      // Both droplets refer to shared liquid assets, so equal pointers mean that the hit one took
      // over the hitter's liquid.
      converted += hit->currentProperty.Get() == hitter->currentProperty.Get() ? 1 : 0;
    }
    if (!c.converts) {
      // Pairs that must not convert are checked for exactly zero, since a single conversion in 400
      // would already break the rule.
      EXPECT_EQ(converted, 0) << c.hitter << " on " << c.hit;
      continue;
    }
    // 40 percent of contacts: 160 expected, more than five standard deviations (about 10) apart.
    EXPECT_GT(converted, 110) << c.hitter << " on " << c.hit;
    EXPECT_LT(converted, 210) << c.hitter << " on " << c.hit;
    EXPECT_EQ(hit->Owner().Layer(), PhysicsLayers::IndexOf(c.hitter)) << "the hit droplet takes the layer too";
  }
}

TEST(DropletTest, EachContactDrawsOnceFromTheSharedGenerator) {
  SprayRig rig(1);
  GiotNuoc* lavie = rig.pool->SpawnFromPool("Lavie", {}, 0);
  GiotNuoc* acid = rig.pool->SpawnFromPool("Acid", {}, 0);
  Collision contact;
  contact.gameObject = &acid->Owner();
  Random::Seed(5);
  Random::Range(0.0f, 10.0f);
  // The second number after seed 5 is the marker. If a contact draws exactly once, the next draw
  // gives this number; no draw would give the first, two draws the third.
  const float second = Random::Range(0.0f, 10.0f);
  Random::Seed(5);
  lavie->OnCollisionEnter(contact);  // a plain droplet still draws
  EXPECT_EQ(Random::Range(0.0f, 10.0f), second);
  Collision wall;  // nothing with a droplet on it
  Random::Seed(5);
  // A contact without a droplet must use up a number as well, so the random sequence does not
  // depend on what was hit.
  acid->OnCollisionEnter(wall);
  EXPECT_EQ(Random::Range(0.0f, 10.0f), second);
}

TEST(DropletTest, SmokeParticlesTurnPlainDropletsIntoPoison) {
  SprayRig rig(1);
  // The two emitters differ only in name, so the name decides whether smoke poisons.
  GameObject* poisoning = rig.world.CreateObject("FX_Smoke_Spray_Acid2");
  GameObject* other = rig.world.CreateObject("FX_Smoke_Spray");
  const struct {
    const char* droplet;
    GameObject* emitter;
    const char* becomes;
  } cases[] = {
      {"Lavie", poisoning, "Poison"},
      {"Lavie", other, "Lavie"},
      {"Acid", poisoning, "Acid"},
      {"Purple", poisoning, "Purple"},
  };
  for (const auto& c : cases) {
    GiotNuoc* d = rig.pool->SpawnFromPool(c.droplet, {}, 0);
    // With one droplet per tag, the second Lavie case gets the droplet that the first has just
    // poisoned; without this reset it would start as poison.
    d->BackToDefault();
    d->OnParticleCollision(*c.emitter);
    EXPECT_EQ(d->currentProperty.Get(), rig.Liquid(c.becomes).Get()) << c.droplet << " " << c.emitter->Name();
  }
  // Poisoned, then respawned: back to the pool's default.
  GiotNuoc* d = rig.pool->SpawnFromPool("Lavie", {}, 0);
  d->OnParticleCollision(*poisoning);
  EXPECT_EQ(d->Owner().Layer(), PhysicsLayers::IndexOf("Poison"));
  // The pool holds a single Lavie droplet, so this spray reuses the poisoned one and must restore
  // both its liquid and its layer.
  rig.nozzle->SprayWater("Lavie", WaterMouth::kSprayError);
  EXPECT_EQ(d->currentProperty.Get(), rig.Liquid("Lavie").Get());
  EXPECT_EQ(d->Owner().Layer(), PhysicsLayers::IndexOf("Lavie"));
}

TEST(DropletTest, ARealSmokeEffectPoisonsTheLavieDropletsItReaches) {
  SprayRig rig(1);
  ParticleEffect* smoke = rig.Smoke();
  smoke->collision = true;
  smoke->collisionRadius = 0.2f;
  smoke->speed = 3;
  smoke->emissionRate = 60;
  // Smoke from the origin at speed 3 covers the 1 unit to the droplet in about a third of a
  // second, well within the run of one second.
  smoke->Owner().SetPosition({0, 0, 0});
  GiotNuoc* d = rig.pool->SpawnFromPool("Lavie", {1, 0, 0}, 0);
  d->BackToDefault();
  // Keeps the droplet from falling out of the path of the smoke.
  d->rigid->SetGravityScale(0);
  rig.nozzle->sprayStatusS = {S::smoke};
  rig.Run(1.0);
  EXPECT_EQ(d->currentProperty->liqid_Type, Liqid_Type::poison);
}

TEST(DropletTest, AGoBackVolumeTakesTheDropletOutOfPlay) {
  SprayRig rig(1);
  GameObject* back = rig.world.CreateObject("Drain");
  back->SetTag("GoBack");
  auto* drain = back->AddComponent<CircleCollider>();
  GameObject* wall = rig.world.CreateObject("Wall");
  auto* plain = wall->AddComponent<CircleCollider>();
  GiotNuoc* d = rig.pool->SpawnFromPool("Lavie", {}, 0);
  // The handler is called directly with an untagged collider first, to show that touching a
  // trigger volume alone does not remove a droplet.
  d->OnTriggerEnter(*plain);
  EXPECT_TRUE(d->Owner().IsActiveSelf());
  d->OnTriggerEnter(*drain);
  // The droplet is switched off, not destroyed, so it stays in the pool and can be sprayed again.
  EXPECT_FALSE(d->Owner().IsActiveSelf());
}

}  // namespace
}  // namespace sluice

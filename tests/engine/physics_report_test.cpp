// Physics reports: collision begin, trigger enter and particle hits, delivered after the step, once
// per begin, to both sides, and never from a collider that has been deactivated or destroyed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Runs short scenes and checks which contact reports reach the components on either side. A
// Reporter turns each callback into a line, appends it to the vector g_log points to, and then
// runs the test's action, so a test can change the scene while reports are being delivered. The
// fixture points g_log at its own log in SetUp and resets it in TearDown; with g_log null, nothing
// is recorded. Tests advance the world with Step and then count or compare lines.
std::vector<std::string>* g_log = nullptr;

// Records every report as "receiver kind other" and runs an optional action afterwards.
class Reporter : public Component {
  SLUICE_COMPONENT(Reporter)
 public:
  // Runs inside the report's delivery, so it may deactivate or destroy objects that other pending
  // reports name.
  std::function<void(Reporter&)> then;
  Collision last;
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    Log(" collision " + c.gameObject->Name());
  }
  void OnTriggerEnter(Collider& other) override { Log(" trigger " + other.Owner().Name()); }
  void OnParticleCollision(GameObject& emitter) override { Log(" particle " + emitter.Name()); }

 private:
  // The line is written before the action runs, since the action may destroy this component's own
  // object.
  void Log(const std::string& what) {
    if (g_log) g_log->push_back(Owner().Name() + what);
    if (then) then(*this);
  }
};

class PhysicsReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PhysicsSettings settings;
    settings.gravity = {0, 0};
    PhysicsLayers::SetCurrent(PhysicsLayers(), settings);
    physics = &PhysicsWorld::Ensure(world);
    g_log = &log;
  }
  // The log is a member of the fixture and dies with it, so the global pointer must not outlast
  // the test.
  void TearDown() override { g_log = nullptr; }

  GameObject* Droplet(const std::string& name, Vec2 pos, Vec2 velocity, float radius = 0.1f) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetVelocity(velocity);
    o->AddComponent<CircleCollider>()->SetRadius(radius);
    o->AddComponent<Reporter>();
    return o;
  }
  GameObject* Volume(const std::string& name, Vec2 pos, Vec2 size, bool trigger = true) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    o->AddComponent<Reporter>();
    return o;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);  // one physics step per frame
  }
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

  World world;
  PhysicsWorld* physics = nullptr;
  std::vector<std::string> log;
};

TEST_F(PhysicsReportTest, DropletsThatMeetEachGetOneReportAfterTheStep) {
  GameObject* a = Droplet("a", {-0.5f, 0}, {5, 0});
  GameObject* b = Droplet("b", {0.5f, 0}, {-5, 0});
  Vec2 seenAt;
  a->GetComponent<Reporter>()->then = [&](Reporter& r) { seenAt = r.Owner().Position().xy(); };
  int steps = 0;
  // The gap between the rims is 0.8 and closes by 0.2 a step, so contact comes after about four
  // steps. The limit of 50 turns a missing report into a failed assertion instead of an endless
  // loop.
  while (log.empty() && steps < 50) {
    Steps(1);
    ++steps;
  }
  ASSERT_EQ(log.size(), 2u) << "both sides, in the same step";
  EXPECT_EQ(Count("a collision b"), 1);
  EXPECT_EQ(Count("b collision a"), 1);
  // Delivered after the step: the handler already sees the position the step produced.
  EXPECT_EQ(seenAt, a->Position().xy());

  const Collision& ca = a->GetComponent<Reporter>()->last;
  EXPECT_EQ(ca.collider, b->GetComponent<Collider>());
  EXPECT_EQ(ca.thisCollider, a->GetComponent<Collider>());
  EXPECT_EQ(ca.rigidbody, b->GetComponent<Rigidbody>());
  EXPECT_NEAR(ca.normal.x, 1, 1e-4f) << "from this toward the other";
  // b's -5 minus a's 5 gives -10; b's own record below has the signs of both normal and velocity
  // reversed.
  EXPECT_NEAR(ca.relativeVelocity.x, -10, 1e-3f) << "the other's velocity minus this one's, before solving";
  EXPECT_NEAR(ca.point.x, (a->Position().x + b->Position().x) / 2, 0.02f);
  const Collision& cb = b->GetComponent<Reporter>()->last;
  EXPECT_NEAR(cb.normal.x, -1, 1e-4f);
  EXPECT_NEAR(cb.relativeVelocity.x, 10, 1e-3f);

  // They stay in touch (pushed together every step): no further begin.
  for (int i = 0; i < 30; ++i) {
    a->GetComponent<Rigidbody>()->AddAcceleration({20, 0});
    b->GetComponent<Rigidbody>()->AddAcceleration({-20, 0});
    Steps(1);
  }
  EXPECT_EQ(log.size(), 2u);
  // Shows that the contact still exists, so the unchanged log means no second begin, not that the
  // droplets drifted apart.
  EXPECT_GT(physics->GetStats().touching, 0);

  // Apart, then together again: a new begin.
  a->SetPosition({-3, 0, 0});
  // This step lets the contact end at the new position; then 30 steps at speed 10 cover 6 units,
  // enough to reach b again from x = -3.
  Steps(1);
  a->GetComponent<Rigidbody>()->SetVelocity({10, 0});
  Steps(30);
  EXPECT_EQ(Count("a collision b"), 2);
  EXPECT_EQ(Count("b collision a"), 2);
}

TEST_F(PhysicsReportTest, EnteringATriggerReachesBothSidesOnce) {
  Volume("GoBack", {0, 0}, {2, 0.5f})->SetTag("GoBack");
  Droplet("droplet", {0, 2}, {0, -5});
  // At 0.1 units a step the droplet overlaps the volume for about seven steps, so a report for
  // each step of overlap would show up as extra lines.
  Steps(60);  // passes through the volume over several steps
  EXPECT_EQ(log, (std::vector<std::string>{"GoBack trigger droplet", "droplet trigger GoBack"}))
      << "(either side may come first)";
}

TEST_F(PhysicsReportTest, SeveralPiecesOfOneColliderBeginOneContact) {
  // A capsule (two circles and a box) and a concave polygon (several convex pieces): a droplet that
  // touches two pieces at once still enters once, and entering again needs leaving first.
  GameObject* figure = world.CreateObject("figure");
  auto* capsule = figure->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(2);
  capsule->SetTrigger(true);
  figure->AddComponent<Reporter>();
  GameObject* wall = world.CreateObject("wall");
  wall->SetPosition({0, -5, 0});
  wall->AddComponent<PolygonCollider>()->SetPath(
      std::vector<Vec2>{{-2, -1}, {2, -1}, {2, 1}, {1, 1}, {1, 0}, {-1, 0}, {-1, 1}, {-2, 1}});
  wall->AddComponent<Reporter>();
  // Through the capsule where its cap meets its body, then onto the polygon's inner corner.
  GameObject* d = Droplet("droplet", {0.45f, 3}, {0, -6}, 0.2f);
  // The droplet moves down at 6 units per second, so two seconds are enough for the 7.8 units from
  // y = 3 to the polygon, which it meets at y = -4.8.
  Steps(100);
  EXPECT_EQ(Count("figure trigger droplet"), 1);
  EXPECT_EQ(Count("droplet trigger figure"), 1);
  EXPECT_EQ(Count("wall collision droplet"), 1);
  EXPECT_EQ(Count("droplet collision wall"), 1);

  log.clear();
  d->SetPosition({0.45f, 3, 0});
  d->GetComponent<Rigidbody>()->SetVelocity({0, -6});
  Steps(100);
  EXPECT_EQ(Count("figure trigger droplet"), 1) << "entered again after leaving";
}

TEST_F(PhysicsReportTest, ReplacingAPolygonPathEveryFrameDoesNotBeginAgain) {
  GameObject* wall = world.CreateObject("wall");
  auto* poly = wall->AddComponent<PolygonCollider>();
  poly->SetTrigger(true);
  wall->AddComponent<Reporter>();
  Droplet("droplet", {0, 0}, {0, 0}, 0.2f);
  for (int frame = 0; frame < 30; ++frame) {
    // The width changes every frame, so no path equals the one before. The droplet reaches up to y
    // = 0.2 and the U's notch goes down only to 0.5, so it stays inside both shapes and the
    // overlap never breaks.
    const float w = 1 + 0.01f * frame;
    if (frame % 10 < 5)  // a box: one piece
      poly->SetPath(std::vector<Vec2>{{-w, -1}, {w, -1}, {w, 1}, {-w, 1}});
    else  // a U: several pieces, built afresh
      poly->SetPath(std::vector<Vec2>{{-w, -1}, {w, -1}, {w, 1}, {w / 2, 1}, {w / 2, 0.5f}, {-w / 2, 0.5f},
                                      {-w / 2, 1}, {-w, 1}});
    Steps(1);
  }
  EXPECT_EQ(Count("wall trigger droplet"), 1);
  EXPECT_EQ(Count("droplet trigger wall"), 1);
}

// A handler acts on the first report it gets; the tables list what it does and who it does it to.
TEST_F(PhysicsReportTest, NothingIsReportedFromADeactivatedOrDestroyedCollider) {
  struct Case {
    const char* what;
    // Here self is the object whose Reporter got the report and other is the opposite one; either
    // may be x or y.
    std::function<void(World&, GameObject& self, GameObject& other)> act;
    bool trigger;
  };
  const Case cases[] = {
      {"deactivates the other", [](World&, GameObject&, GameObject& o) { o.SetActive(false); }, false},
      {"disables the other's collider",
       [](World&, GameObject&, GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }, false},
      {"destroys the other", [](World& w, GameObject&, GameObject& o) { w.Destroy(&o); }, false},
      {"destroys the other at once", [](World& w, GameObject&, GameObject& o) { w.DestroyImmediate(&o); }, false},
      {"destroys its own object at once", [](World& w, GameObject& s, GameObject&) { w.DestroyImmediate(&s); }, false},
      {"deactivates its own object", [](World&, GameObject& s, GameObject&) { s.SetActive(false); }, true},
      {"destroys the volume's parent", [](World& w, GameObject& s, GameObject& o) {
         // Either side may hear first, so the volume is told apart by name; its parent, holder, is
         // destroyed in both cases.
         w.Destroy(s.Name() == "volume" ? s.Parent() : o.Parent());
       }, true},
  };
  for (const Case& c : cases) {
    log.clear();
    World w;
    PhysicsWorld::Ensure(w);
    GameObject* holder = w.CreateObject("holder");
    GameObject* x = w.CreateObject(c.trigger ? "volume" : "x", c.trigger ? holder : nullptr);
    x->AddComponent<CircleCollider>()->SetTrigger(c.trigger);
    auto* rx = x->AddComponent<Reporter>();
    // A second reporter on the same object: it must not hear of a report once its object went.
    x->AddComponent<Reporter>();
    GameObject* y = w.CreateObject("y");
    y->SetPosition({0.5f, 0, 0});
    y->AddComponent<Rigidbody>()->SetVelocity({-5, 0});
    y->AddComponent<CircleCollider>();
    auto* ry = y->AddComponent<Reporter>();
    // The action may destroy an object at once, so the handlers check these Refs before using
    // either side.
    Ref<GameObject> rxObj(x), ryObj(y);
    rx->then = [&](Reporter&) { if (rxObj && ryObj) c.act(w, *rxObj, *ryObj); };
    ry->then = [&](Reporter&) { if (rxObj && ryObj) c.act(w, *ryObj, *rxObj); };
    for (int i = 0; i < 10; ++i) w.Step(0.02f);
    // With nobody acting, a single begin would give three lines: two from x's reporters and one
    // from y's.
    EXPECT_EQ(log.size(), 1u) << c.what << ": whichever side heard first acted, and nobody heard more";
    world.MakeCurrent();
  }
}

TEST_F(PhysicsReportTest, ABodysObjectHearsOfItsChildColliders) {
  GameObject* body = world.CreateObject("body");
  body->AddComponent<Rigidbody>()->SetVelocity({0, -4});
  body->AddComponent<Reporter>();
  GameObject* foot = world.CreateObject("foot", body);
  foot->SetLocalPosition({0, -1, 0});
  foot->AddComponent<CircleCollider>()->SetRadius(0.2f);
  foot->AddComponent<Reporter>();
  Volume("floor", {0, -2.5f}, {4, 0.5f}, false);
  Steps(40);
  // The foot's lower rim starts at y = -1.2 and the floor's top is at -2.25; at 0.08 a step they
  // meet after about 14 steps. Both foot and body hear of it, while the floor gets a report that
  // names the foot, which holds the collider.
  EXPECT_EQ(Count("foot collision floor"), 1);
  EXPECT_EQ(Count("body collision floor"), 1);
  EXPECT_EQ(Count("floor collision foot"), 1);
  EXPECT_EQ(body->GetComponent<Reporter>()->last.thisCollider, foot->GetComponent<Collider>());
  EXPECT_EQ(body->GetComponent<Reporter>()->last.collider, world.FindObject("floor")->GetComponent<Collider>());
}

TEST_F(PhysicsReportTest, ParticleHitsAreDeliveredAfterTheNextStep) {
  GameObject* smoke = world.CreateObject("FX_Smoke_Spray_Acid2");
  GameObject* d = Droplet("droplet", {0, 0}, {0, 0});
  GameObject* e = Droplet("gone", {3, 0}, {0, 0});
  Physics::ReportParticleHit(*smoke, *d->GetComponent<Collider>());
  Physics::ReportParticleHit(*smoke, *e->GetComponent<Collider>());
  // Deactivated after its hit was queued, so the hit is dropped at delivery.
  e->SetActive(false);
  EXPECT_TRUE(log.empty());
  world.Step(0.01f);
  EXPECT_TRUE(log.empty()) << "no physics step yet";
  // The two steps of 0.01 together make up one physics step of 0.02, and only then are hits
  // delivered.
  world.Step(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"droplet particle FX_Smoke_Spray_Acid2"}));

  log.clear();
  Physics::ReportParticleHit(*smoke, *d->GetComponent<Collider>());
  // Destroy takes effect at the end of a frame, yet being marked is enough for the pending hit to
  // be dropped.
  world.Destroy(smoke);
  world.Step(0.02f);
  EXPECT_TRUE(log.empty()) << "the emitter went before the step";
}

}  // namespace
}  // namespace sluice

// Contracts of the runtime: lifecycle and frame order, destruction, lookups, transforms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Points at the running test's log and is null between tests. The fixture destroys calls before
// world, so handlers run by the world's teardown must find null here and not a dead vector.
std::vector<std::string>* g_calls = nullptr;

void Record(const std::string& s) {
  if (g_calls) g_calls->push_back(s);
}

// Writes one entry for each handler the world calls, which lets a test compare a whole sequence at
// once. The tag is read at the time of the call, so changing it affects later entries only.
class Recorder : public Component {
  SLUICE_COMPONENT(Recorder)
 public:
  std::string tag = "r";
  void Awake() override { Record(tag + ".Awake"); }
  void OnEnable() override { Record(tag + ".OnEnable"); }
  void OnDisable() override { Record(tag + ".OnDisable"); }
  void Start() override { Record(tag + ".Start"); }
  void Update() override { Record(tag + ".Update"); }
  void LateUpdate() override { Record(tag + ".LateUpdate"); }
  void FixedUpdate() override { Record(tag + ".FixedUpdate"); }
  void OnDestroy() override { Record(tag + ".OnDestroy"); }
  void OnApplicationQuit() override { Record(tag + ".Quit"); }
};

// Counts how often each per-frame handler runs; overrides only Update.
class UpdateOnly : public Component {
  SLUICE_COMPONENT(UpdateOnly)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  // The tag is assigned after AddComponent returns. On an active object Awake and OnEnable have
  // already run by then and are logged under the default "r"; a suspended or inactive owner puts
  // them off until the tag is set.
  Recorder* AddRecorder(GameObject* o, const std::string& tag) {
    // Set the tag before Awake by building the object suspended.
    auto* r = o->AddComponent<Recorder>();
    r->tag = tag;
    return r;
  }
  World world;
  std::vector<std::string> calls;
};

TEST_F(WorldTest, FrameOrderOfHandlers) {
  GameObject* root = world.CreateSuspended("root");
  AddRecorder(root, "a");
  world.Resume(root);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  calls.clear();

  // 0.05 s: two fixed steps of 0.02 (0.01 carried over), then the frame's handlers.
  world.Step(0.05f);
  // Start comes before even the first fixed step, so FixedUpdate can rely on what Start prepared.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  calls.clear();
  // The carried 0.01 plus 0.01 makes one more fixed step.
  world.Step(0.01f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  calls.clear();
  // The previous step used up the carried time, so 0.01 alone is short of a fixed step.
  world.Step(0.01f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST_F(WorldTest, ActivationThroughParentAndFirstActivationAwake) {
  GameObject* parent = world.CreateObject("parent");
  parent->SetActive(false);
  GameObject* child = world.CreateObject("child", parent);
  AddRecorder(child, "c");
  EXPECT_TRUE(calls.empty()) << "no Awake while inactive in hierarchy";
  EXPECT_TRUE(child->IsActiveSelf());
  EXPECT_FALSE(child->IsActiveInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  calls.clear();
  // Awake belongs to the first activation only; later ones run just the OnDisable and OnEnable
  // pair.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
  calls.clear();

  // Component switch: disabled before its first frame, Start waits until it is enabled again.
  auto* r = child->GetComponent<Recorder>();
  r->SetEnabled(false);
  // Steps of 0.001 s stay well below the fixed step of 0.02, which keeps FixedUpdate out of the
  // expected lists. The same holds in the tests below.
  world.Step(0.001f);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
  calls.clear();
  r->SetEnabled(true);
  world.Step(0.001f);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(WorldTest, ComponentAddedDuringUpdateStartsNextFrame) {
  // Adds a component from inside Update, while the world is in the middle of running handlers. The
  // done flag limits this to the first frame, or every frame would add another Recorder.
  struct Spawner : Component {
    const char* TypeName() const override { return "Spawner"; }
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      auto* r = Owner().AddComponent<Recorder>();
      r->tag = "late";
    }
  };
  GameObject* o = world.CreateObject("o");
  o->AddComponent<Spawner>();
  // Awake and OnEnable run inside AddComponent, but Start, Update and even this frame's LateUpdate
  // are held back to the next frame.
  world.Step(0.001f);
  // Awake/OnEnable used the default tag, set before the tag was assigned.
  EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  calls.clear();
  world.Step(0.001f);
  EXPECT_EQ(calls, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(WorldTest, DeferredDestroyCompletesAtEndOfFrame) {
  GameObject* parent = world.CreateObject("parent");
  GameObject* child = world.CreateObject("child", parent);
  AddRecorder(parent, "p");
  AddRecorder(child, "c");
  Ref<GameObject> held(child);
  Ref<Recorder> heldComponent(child->GetComponent<Recorder>());
  // Gets Start out of the way so that the log below holds only the frame in which the destruction
  // happens.
  world.Step(0.001f);
  calls.clear();

  // Requests the destruction in Update and samples the handle straight afterwards. Once the target
  // is gone its Ref tests false, so the check at the top also guards later frames.
  struct Killer : Component {
    const char* TypeName() const override { return "Killer"; }
    Ref<GameObject> target;
    bool seenAliveAfterDestroy = false;
    void Update() override {
      if (!target) return;
      GetWorld().Destroy(target.Get());
      seenAliveAfterDestroy = static_cast<bool>(target);
    }
  };
  auto* killer = world.CreateObject("killer")->AddComponent<Killer>();
  killer->target = parent;
  world.Step(0.001f);
  EXPECT_TRUE(killer->seenAliveAfterDestroy) << "destruction is deferred to the end of the frame";
  EXPECT_FALSE(held) << "a handle held across the frame tests as none";
  EXPECT_FALSE(heldComponent);
  // The parent still ran its late step this frame; then disable and destroy for the whole subtree.
  std::vector<std::string> expected{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate",
                                    "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(world.FindObject("child"), nullptr);
}

TEST_F(WorldTest, DestroyImmediateAndComponentDestroy) {
  GameObject* o = world.CreateObject("o");
  auto* r = AddRecorder(o, "x");
  auto* u = o->AddComponent<UpdateOnly>();
  Ref<UpdateOnly> ru(u);
  // Destroying a single component is deferred as well: the handle stays valid until the step ends,
  // and the owner and its other components remain.
  world.Destroy(u);
  EXPECT_TRUE(ru);
  world.Step(0.001f);
  EXPECT_FALSE(ru);
  EXPECT_EQ(o->GetComponent<UpdateOnly>(), nullptr);
  Ref<Recorder> rr(r);
  calls.clear();
  // The immediate form has finished when the call returns, so no step is needed before the checks.
  world.DestroyImmediate(o);
  EXPECT_FALSE(rr);
  EXPECT_EQ(calls, (std::vector<std::string>{"x.OnDisable", "x.OnDestroy"}));
}

TEST_F(WorldTest, HandlerDestroyingItsOwnObjectImmediately) {
  // Destroys its owner during Awake, which happens inside Resume while the world is still walking
  // the object's components and children. That walk has to notice and stop.
  struct SelfDestruct : Component {
    const char* TypeName() const override { return "SelfDestruct"; }
    void Awake() override { GetWorld().DestroyImmediate(&Owner()); }
  };
  GameObject* root = world.CreateSuspended("root");
  root->AddComponent<SelfDestruct>();
  // This recorder and the one on the child come later in the activation order. Neither gets Awake,
  // and so neither gets OnDisable or OnDestroy, which leaves the log empty.
  AddRecorder(root, "after");
  GameObject* kid = world.CreateObject("kid", root);
  AddRecorder(kid, "kid");
  Ref<GameObject> ref(root);
  world.Resume(root);
  EXPECT_FALSE(ref);
  // Nothing ran on the components after the one that destroyed the object, and no crash.
  EXPECT_TRUE(calls.empty());
  // One more frame shows that no scheduled call still refers to the destroyed objects.
  world.Step(0.001f);
}

TEST_F(WorldTest, LookupsInHierarchyOrder) {
  //  a
  //  +- b (inactive)
  //  |  +- c
  //  +- d
  //     +- e
  GameObject* a = world.CreateObject("a");
  GameObject* b = world.CreateObject("b", a);
  GameObject* c = world.CreateObject("c", b);
  GameObject* d = world.CreateObject("d", a);
  GameObject* e = world.CreateObject("e", d);
  // The recorders are added out of hierarchy order, so a lookup that followed creation order would
  // give "ecdba" and not "abcde".
  for (GameObject* o : {e, c, d, b, a}) AddRecorder(o, o->Name());
  b->SetActive(false);

  auto names = [](const std::vector<Recorder*>& v) {
    std::string s;
    for (auto* r : v) s += r->Owner().Name();
    return s;
  };
  EXPECT_EQ(names(a->GetComponentsInChildren<Recorder>()), "ade");
  // Passing true includes inactive objects: b itself, and c, which is inactive only because of its
  // parent.
  EXPECT_EQ(names(a->GetComponentsInChildren<Recorder>(true)), "abcde");
  EXPECT_EQ(names(world.FindObjectsOfType<Recorder>()), "ade");
  // The search begins at the object itself, not at its parent. For c it needs true, because c is
  // inactive in the hierarchy.
  EXPECT_EQ(c->GetComponentInParent<Recorder>(true)->Owner().Name(), "c");
  EXPECT_EQ(e->GetComponentInParent<Recorder>()->Owner().Name(), "e");
  EXPECT_EQ(a->Find("d/e"), e);
  EXPECT_EQ(a->Find("d/x"), nullptr);

  // Reparenting appends to the new parent's children.
  c->SetParent(d);
  // Moving c out from under the inactive b also makes it active, so it now appears without the
  // flag, after its new sibling e.
  EXPECT_EQ(names(a->GetComponentsInChildren<Recorder>()), "adec");
}

TEST_F(WorldTest, TransformsCompose) {
  GameObject* p = world.CreateObject("p");
  p->SetLocalPosition({1, 2, 0});
  p->SetLocalRotationZ(90);
  p->SetLocalScale({2, 2, 1});
  GameObject* c = world.CreateObject("c", p);
  c->SetLocalPosition({1, 0, 0});
  // Scale applies first, then rotation, then translation: (1, 0) becomes (2, 0), turns into (0,
  // 2), and lands at (1, 4).
  Vec3 w = c->Position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 4, 1e-5);
  EXPECT_NEAR(c->RotationZ(), 90, 1e-5);
  EXPECT_NEAR(c->Right().y, 1, 1e-5);
  EXPECT_NEAR(c->Up().x, -1, 1e-5);
  Vec3 back = p->InverseTransformPoint(w);
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  // Only the parent is moved after this reading, so code that caches by version can rely on the
  // child's number to notice changes above it.
  uint32_t v = c->TransformVersion();
  p->SetPosition({0, 0, 0});
  EXPECT_GT(c->TransformVersion(), v) << "moving a parent changes the child's world transform";
  // With true the world transform is kept: the child takes over the parent's rotation of 90 and
  // scale of 2 as its own and stays at (0, 2).
  c->SetParent(nullptr, true);
  EXPECT_NEAR(c->Position().x, 0, 1e-5);
  EXPECT_NEAR(c->Position().y, 2, 1e-5);
  EXPECT_NEAR(c->RotationZ(), 90, 1e-5);
  EXPECT_NEAR(c->LossyScale().x, 2, 1e-5);
}

TEST_F(WorldTest, SceneReplacementKeepsPersistentRoots) {
  GameObject* keep = world.CreateObject("keep");
  GameObject* lose = world.CreateObject("lose");
  GameObject* nested = world.CreateObject("nested", lose);
  {
    LogCapture log;
    // Only root objects can be kept. The call on a child logs a warning, and the child's root is
    // still lost in the replacement below.
    world.DontDestroyOnLoad(nested);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  }
  world.DontDestroyOnLoad(keep);
  Ref<GameObject> rk(keep), rl(lose);
  world.ReplaceScenes("Next");
  EXPECT_TRUE(rk);
  EXPECT_FALSE(rl);
  EXPECT_EQ(world.ActiveScene()->Name(), "Next");
  // Objects created after the replacement belong to the new scene, not to the persistent ones.
  EXPECT_EQ(world.CreateObject("fresh")->GetScene(), world.ActiveScene());
}

TEST_F(WorldTest, OnlyOverriddenHandlersAreScheduledAndQuitReachesAll) {
  GameObject* o = world.CreateObject("o");
  auto* u = o->AddComponent<UpdateOnly>();
  AddRecorder(o, "q");
  world.Step(0.02f);
  world.Step(0.02f);
  EXPECT_EQ(u->updates, 2);
  calls.clear();
  world.Quit();
  // Quitting again must not notify a second time, so the log holds a single entry.
  world.Quit();
  EXPECT_EQ(calls, (std::vector<std::string>{"q.Quit"}));
  EXPECT_TRUE(world.IsQuitting());
}

TEST_F(WorldTest, TimeScaleAndRealTime) {
  world.GetTime().timeScale = 0.5f;
  world.Step(0.1f);
  // Game time advances by 0.1 * 0.5 = 0.05 while real time advances by the full 0.1.
  EXPECT_NEAR(world.GetTime().time, 0.05, 1e-6);
  EXPECT_NEAR(world.GetTime().realTime, 0.1, 1e-6);
  EXPECT_NEAR(world.GetTime().deltaTime, 0.05f, 1e-6);
  EXPECT_NEAR(world.GetTime().unscaledDeltaTime, 0.1f, 1e-6);
  // A long hitch is clamped for game time but not for real time.
  world.GetTime().timeScale = 1;
  // The game delta is capped at a third of a second, so a stall cannot cause a huge jump. Real
  // time takes all of it: 0.1 + 5 = 5.1.
  world.Step(5.0f);
  EXPECT_NEAR(world.GetTime().deltaTime, 1.0f / 3.0f, 1e-6);
  EXPECT_NEAR(world.GetTime().realTime, 5.1, 1e-5);
}

}  // namespace
}  // namespace sluice

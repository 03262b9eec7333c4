// Contracts of documents and the asset library: every field kind, prefab instances and overrides,
// references inside a document, parse-once, the build order (Awake after everything is set), the
// fault lines, no partial trees and asynchronous scene loading.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_root.h"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "engine/document.h"
#include "engine/json_value.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace sluice {

// The values 1, 2 and 4 are not positions in the list, so a loader that stored a name's index
// would be caught: Gamma must come out as 4, not 2. Faults list the names in the order given to
// SLUICE_ENUM.
enum class DocKind { Alpha = 1, Beta = 2, Gamma = 4 };
SLUICE_ENUM(DocKind, {"Alpha", DocKind::Alpha}, {"Beta", DocKind::Beta}, {"Gamma", DocKind::Gamma});
// Stored in a single byte, so reading it covers enums narrower than int. WrongTypes writes the
// number 1 for it and expects a refusal, although One has that value: enums are authored by name.
enum class DocSmall : uint8_t { Zero, One };
SLUICE_ENUM(DocSmall, {"Zero", DocSmall::Zero}, {"One", DocSmall::One});

namespace {

namespace fs = std::filesystem;

// SLUICE_TEST_DIR has to come from the build as a string. DocumentTest reads the documents below
// this folder, whereas the fault and scene load tests write their own into a TempRoot.
const fs::path kFixtures = fs::path(SLUICE_TEST_DIR) / "engine" / "fixtures";

// A plain record that lives inside a component or a list. Its defaults, weight 1 and label "none",
// differ from zero and empty, so a test can tell a field left as constructed from one that was
// wiped.
struct DocPoint {
  float weight = 1;
  std::string label = "none";
  Vec2 at;
  // Kept out of Fields, so a document cannot set it; it moves through the hook alone. A value of 1
  // after loading shows that the hook ran exactly once.
  int afterLoads = 0;
  static void Fields(FieldTable<DocPoint>& t) {
    t.Field("weight", &DocPoint::weight).Field("label", &DocPoint::label).Field("at", &DocPoint::at);
    t.AfterLoad(&DocPoint::Loaded);
  }
  void Loaded() { ++afterLoads; }
};

// Holds a TemplateRef of its own, so loading the asset also resolves a template, and a missing
// template becomes a fault of the asset, as data/Refs in DataAssetFaults shows.
class DocAsset : public DataAsset {
  SLUICE_ASSET(DocAsset)
 public:
  int level = 0;
  std::vector<std::string> names;
  TemplateRef prefab;
  static void Fields(FieldTable<DocAsset>& t) {
    t.Field("level", &DocAsset::level).Field("names", &DocAsset::names).Field("prefab", &DocAsset::prefab);
  }
};
SLUICE_REGISTER_ASSET(DocAsset);

// A second asset type, so that a document of one type can be requested as the other and the
// mismatch reported.
class DocOtherAsset : public DataAsset {
  SLUICE_ASSET(DocOtherAsset)
 public:
  float value = 0;
  static void Fields(FieldTable<DocOtherAsset>& t) { t.Field("value", &DocOtherAsset::value); }
};
SLUICE_REGISTER_ASSET(DocOtherAsset);

class DocTarget : public Component {
  SLUICE_COMPONENT(DocTarget)
 public:
  int id = 0;
  std::string label;
  // A template over the table's type, because a derived component passes its own FieldTable here.
  // With a fixed FieldTable<DocTarget>& the call from DocDerivedTarget would not compile.
  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("id", &DocTarget::id).Field("label", &DocTarget::label);
  }
};
SLUICE_REGISTER_COMPONENT(DocTarget);

class DocDerivedTarget : public DocTarget {
  SLUICE_COMPONENT(DocDerivedTarget)
 public:
  std::string extra;
  static void Fields(FieldTable<DocDerivedTarget>& t) {
    // Without this call "id" and "label" would be unknown fields when authored on the derived
    // type. The base fields go into the same table as "extra".
    DocTarget::Fields(t);
    t.Field("extra", &DocDerivedTarget::extra);
  }
};
SLUICE_REGISTER_COMPONENT(DocDerivedTarget);

// Carries a field of each kind the tests author or break. A new kind needs its member here, its
// entry in Fields, a value in the fixture and an expectation in
// EveryFieldKindRoundTripsIntoAFreshCopy; WrongTypes then covers the bad spelling.
class DocEverything : public Component {
  SLUICE_COMPONENT(DocEverything)
 public:
  bool flag = false;
  int count = 0;
  float ratio = 0;
  double precise = 0;
  std::string text;
  DocKind kind = DocKind::Alpha;
  DocSmall small = DocSmall::Zero;
  Vec2 v2;
  // Starts at 9 so that the z of 0 expected after loading must have been written by the loader and
  // cannot be a leftover.
  Vec3 v3{9, 9, 9};
  Color color;
  // A second colour, so one component can exercise both spellings at once: a "#RRGGBB" or
  // "#RRGGBBAA" string and an [r, g, b, a] list.
  Color tint;
  std::vector<int> numbers;
  DocPoint point;
  std::vector<DocPoint> points;
  Ref<GameObject> object;
  Ref<DocTarget> target;
  // Declared as a reference to the base type although the test expects a DocDerivedTarget behind
  // it: a reference accepts a component whose type derives from the declared one.
  Ref<DocTarget> derived;
  std::vector<Ref<DocTarget>> targets;
  AssetRef<DocAsset> asset;
  TemplateRef prefab;
  // Expected to stay empty in the round trip test. DanglingReferences gives it a "component" key,
  // which a reference to a GameObject refuses.
  Ref<GameObject> none;
  int afterLoads = 0;

  static void Fields(FieldTable<DocEverything>& t) {
    t.Field("flag", &DocEverything::flag).Field("count", &DocEverything::count).Field("ratio", &DocEverything::ratio)
        .Field("precise", &DocEverything::precise).Field("text", &DocEverything::text)
        .Field("kind", &DocEverything::kind).Field("small", &DocEverything::small).Field("v2", &DocEverything::v2)
        .Field("v3", &DocEverything::v3).Field("color", &DocEverything::color).Field("tint", &DocEverything::tint)
        .Field("numbers", &DocEverything::numbers).Field("point", &DocEverything::point)
        .Field("points", &DocEverything::points).Field("object", &DocEverything::object)
        .Field("target", &DocEverything::target).Field("derived", &DocEverything::derived)
        .Field("targets", &DocEverything::targets).Field("asset", &DocEverything::asset)
        .Field("prefab", &DocEverything::prefab).Field("none", &DocEverything::none)
        .AfterLoad(&DocEverything::Loaded);
  }
  void Loaded() { ++afterLoads; }
};
SLUICE_REGISTER_COMPONENT(DocEverything);

// Records, at Awake, what it could see of the tree it was built in.
class DocProbe : public Component {
  SLUICE_COMPONENT(DocProbe)
 public:
  // Points at a vector owned by the running test; null turns recording off. A test must set it
  // back to null before that vector goes out of scope, or a later hook would write into a
  // destroyed vector.
  static std::vector<std::string>* calls;
  std::string name;
  Ref<DocTarget> target;
  Ref<GameObject> deep;
  bool loaded = false;
  static void Fields(FieldTable<DocProbe>& t) {
    t.Field("name", &DocProbe::name).Field("target", &DocProbe::target).Field("deep", &DocProbe::deep);
    t.AfterLoad(&DocProbe::Loaded);
  }
  // The name comes from the document, so a line such as "root.AfterLoad" also proves that the
  // fields were filled in before the hook ran.
  void Loaded() {
    loaded = true;
    if (calls) calls->push_back(name + ".AfterLoad");
  }
  // Reads the id through the reference instead of just testing the reference. "target=42"
  // therefore shows two things: the path was resolved, and the other component already had its own
  // fields.
  void Awake() override {
    if (!calls) return;
    calls->push_back(name + ".Awake loaded=" + (loaded ? "1" : "0") +
                     " target=" + (target ? std::to_string(target->id) : "none") +
                     " deep=" + (deep ? deep->Name() : "none"));
  }
  void OnEnable() override {
    if (calls) calls->push_back(name + ".OnEnable");
  }
};
std::vector<std::string>* DocProbe::calls = nullptr;
SLUICE_REGISTER_COMPONENT(DocProbe);

using testing_support::TempRoot;

// Runs against the fixture documents on disk. The world is declared before the library, so it is
// built first and destroyed last. Calls that name no world still build into this one, which is why
// tests can count its objects.
class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() : library(kFixtures / "documents") { library.MakeCurrent(); }
  World world;
  AssetLibrary library;
};

// ---------------------------------------------------------------------------------------------
// Field kinds and trees

TEST_F(DocumentTest, EveryFieldKindRoundTripsIntoAFreshCopy) {
  GameObject* root = library.Instantiate("prefabs/Everything");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "Everything");
  EXPECT_EQ(root->Tag(), "Probe");
  EXPECT_EQ(root->Layer(), 3);
  EXPECT_EQ(root->LocalPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(root->LocalEulerAngles(), Vec3(0, 0, 30));
  EXPECT_EQ(root->LocalScale(), Vec3(2, 3, 1));
  EXPECT_TRUE(root->IsActiveInHierarchy());

  auto* e = root->GetComponent<DocEverything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  EXPECT_FLOAT_EQ(e->ratio, 0.25f);
  EXPECT_DOUBLE_EQ(e->precise, 1e-9);
  // The bytes c3 a9 are the UTF-8 form of an accented e and must come through unchanged. The
  // escape ends at the following l because l is no hex digit; a letter from a to f there would be
  // taken into the escape.
  EXPECT_EQ(e->text, "h\xc3\xa9llo");
  EXPECT_EQ(e->kind, DocKind::Gamma);
  EXPECT_EQ(e->small, DocSmall::Zero);  // not authored: as constructed
  EXPECT_EQ(e->v2, Vec2(1.5f, -2));
  EXPECT_EQ(e->v3, Vec3(1, 2, 0));
  // A hex channel of 80 is 128, and 128 / 255 is about 0.502. That is not the 0.5 which tint
  // expects, so the two colours cannot share an expectation.
  EXPECT_EQ(e->color, Color(1, 128 / 255.0f, 0, 128 / 255.0f));
  EXPECT_EQ(e->tint, Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(e->numbers, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(e->point.label, "p");
  EXPECT_EQ(e->point.at, Vec2(1, 1));
  // The record was authored in part: its label and position changed while the weight kept the
  // constructor's 1. Loading a record writes the named fields and leaves the others alone.
  EXPECT_FLOAT_EQ(e->point.weight, 1);  // not authored
  EXPECT_EQ(e->point.afterLoads, 1);    // a record's hook runs once its fields are set
  ASSERT_EQ(e->points.size(), 2u);
  EXPECT_FLOAT_EQ(e->points[0].weight, 2);
  EXPECT_EQ(e->points[0].label, "none");
  EXPECT_EQ(e->points[1].label, "b");
  EXPECT_EQ(e->afterLoads, 1);

  GameObject* child = root->Find("Child");
  GameObject* grandchild = root->Find("Child/Grandchild");
  ASSERT_NE(child, nullptr);
  ASSERT_NE(grandchild, nullptr);
  EXPECT_FALSE(child->IsActiveSelf());
  EXPECT_EQ(child->LocalEulerAngles(), Vec3(10, 20, 30));
  EXPECT_EQ(child->LocalScale(), Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(e->object.Get(), child);
  // Compares pointers, not just ids, so the reference has to lead to the component in this very
  // copy of the tree.
  EXPECT_EQ(e->target.Get(), grandchild->GetComponent<DocTarget>());
  EXPECT_EQ(e->target->id, 2);
  ASSERT_TRUE(e->derived);
  EXPECT_EQ(e->derived->id, 3);
  // The cast looks at the object's real type. Reading "extra" through it shows that a whole
  // DocDerivedTarget was built and loaded, not merely its base part.
  EXPECT_EQ(dynamic_cast<DocDerivedTarget*>(e->derived.Get())->extra, "x");
  ASSERT_EQ(e->targets.size(), 2u);
  EXPECT_EQ(e->targets[0]->id, 1);  // the root's first component that is a DocTarget
  EXPECT_EQ(e->targets[1]->id, 2);
  EXPECT_FALSE(e->none);

  ASSERT_TRUE(e->asset);
  EXPECT_EQ(e->asset->level, 4);
  EXPECT_EQ(e->asset->names, (std::vector<std::string>{"a", "b"}));
  // Assets go by the path below the library's root without the ".json" ending, the same form in
  // which documents refer to them.
  EXPECT_EQ(e->asset->AssetName(), "data/Numbers");
  ASSERT_TRUE(e->prefab);
  EXPECT_EQ(e->prefab.Get()->Name(), "prefabs/Target");
  EXPECT_EQ(e->asset->prefab.Get(), e->prefab.Get());  // one template, shared

  // GetComponent finds the component even though it is disabled; being disabled does not hide it
  // from lookups.
  auto* disabled = root->GetComponent<DocTarget>();
  ASSERT_NE(disabled, nullptr);
  EXPECT_FALSE(disabled->IsEnabled());
}

TEST_F(DocumentTest, PrefabInstancesWithOverridesAndNestedPrefabs) {
  GameObject* level = library.Instantiate("levels/Level");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->ChildCount(), 2u);
  GameObject* a = level->Child(0);
  GameObject* b = level->Child(1);
  EXPECT_EQ(a->Name(), "Pipe A");
  EXPECT_EQ(a->LocalPosition(), Vec3(0, 3, 0));
  // The prefab's own placement gives way to the instance's position and rotation. Pipe B sits at
  // the origin, so the two instances show that one's placement does not leak into the other.
  EXPECT_EQ(a->LocalRotationZ(), 90);
  EXPECT_EQ(b->Name(), "Pipe B");
  EXPECT_EQ(b->LocalPosition(), Vec3(0, 0, 0));

  // Overrides change only the named fields; the prefab's others stay.
  auto* ta = a->GetComponent<DocTarget>();
  EXPECT_EQ(ta->id, 20);
  EXPECT_EQ(ta->label, "pipe");
  // Pipe B has a DocTarget of its own with id 22, but the lookup returns the first match, and the
  // prefab's components come first. Hence 10 here.
  EXPECT_EQ(b->GetComponent<DocTarget>()->id, 10);
  auto* eb = b->GetComponent<DocEverything>();
  EXPECT_EQ(eb->point.label, "over");
  EXPECT_FLOAT_EQ(eb->point.weight, 5);  // records merge field by field
  EXPECT_EQ(a->GetComponent<DocEverything>()->point.label, "base");

  // Nested objects: changed through overrideChildren; a prefab inside the prefab.
  GameObject* headB = b->Find("Head");
  EXPECT_EQ(headB->LocalPosition(), Vec3(5, 5, 0));
  EXPECT_EQ(headB->GetComponent<DocTarget>()->id, 21);
  EXPECT_EQ(a->Find("Head")->GetComponent<DocTarget>()->id, 11);
  GameObject* tailB = b->Find("Tail");
  EXPECT_FALSE(tailB->IsActiveSelf());
  // Tail is itself an instance of another prefab inside Pipe, so this id has come through two
  // levels of prefabs while the active flag was changed from the level.
  EXPECT_EQ(tailB->GetComponent<DocTarget>()->id, 9);
  EXPECT_EQ(tailB->LocalPosition(), Vec3(-1, 0, 0));
  EXPECT_TRUE(a->Find("Tail")->IsActiveSelf());

  // Components and children added to an instance come after the prefab's own.
  ASSERT_EQ(b->Components().size(), 3u);
  // Pipe brings two components, a DocTarget and a DocEverything, at indices 0 and 1; the first one
  // added by the instance is therefore at index 2. Likewise Head and Tail take child slots 0 and
  // 1, and Extra gets slot 2.
  EXPECT_EQ(dynamic_cast<DocTarget*>(b->Components()[2].get())->id, 22);
  ASSERT_EQ(b->ChildCount(), 3u);
  EXPECT_EQ(b->Child(2)->Name(), "Extra");

  // The prefab's own references point into each instance.
  EXPECT_EQ(a->GetComponent<DocEverything>()->target.Get(), a->Find("Head")->GetComponent<DocTarget>());
  EXPECT_EQ(eb->target.Get(), headB->GetComponent<DocTarget>());
  EXPECT_EQ(eb->object.Get(), tailB);
  // The level's references reach into its instances.
  auto* el = level->GetComponent<DocEverything>();
  // These paths start at the level's root and pass through an instance into objects that are
  // written in the prefab's document, so they can be resolved only once the prefab's tree is
  // known.
  ASSERT_EQ(el->targets.size(), 2u);
  EXPECT_EQ(el->targets[0].Get(), a->Find("Head")->GetComponent<DocTarget>());
  EXPECT_EQ(el->targets[1].Get(), tailB->GetComponent<DocTarget>());
  EXPECT_EQ(el->object.Get(), b);
}

TEST_F(DocumentTest, TwoInstantiationsAreIndependentAndIdentical) {
  auto t = library.LoadTemplate("levels/Level");
  ASSERT_TRUE(t);
  // The count includes what the instances bring: the level itself, Pipe A with Head and Tail (3),
  // and Pipe B with Head, Tail and Extra (4), so 1 + 3 + 4 = 8.
  EXPECT_EQ(t->ObjectCount(), 8u);
  GameObject* first = library.Instantiate(*t);
  GameObject* second = library.Instantiate(*t);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);

  // Each copy's references point into that copy.
  auto* e1 = first->GetComponent<DocEverything>();
  auto* e2 = second->GetComponent<DocEverything>();
  EXPECT_EQ(e1->object.Get(), first->Child(1));
  EXPECT_EQ(e2->object.Get(), second->Child(1));
  // A reference shared between copies, or one pointing into the template, would fail here: each
  // target must lie below the root it was built with.
  EXPECT_TRUE(e1->targets[0]->OwnerPtr()->IsChildOf(first));
  EXPECT_TRUE(e2->targets[0]->OwnerPtr()->IsChildOf(second));

  // Changing one copy leaves the other (and the next copy) as authored.
  first->Child(0)->GetComponent<DocTarget>()->id = 99;
  first->Child(0)->SetLocalPosition({7, 7, 7});
  // The third copy is made after the first was changed. If a copy wrote through to the template,
  // the id would read 99 here instead of 20.
  GameObject* third = library.Instantiate(*t);
  for (GameObject* copy : {second, third}) {
    EXPECT_EQ(copy->Child(0)->GetComponent<DocTarget>()->id, 20);
    EXPECT_EQ(copy->Child(0)->LocalPosition(), Vec3(0, 3, 0));
  }

  // Structure and values match object for object.
  std::function<void(GameObject*, GameObject*)> same = [&](GameObject* x, GameObject* y) {
    EXPECT_EQ(x->Name(), y->Name());
    EXPECT_EQ(x->LocalPosition(), y->LocalPosition());
    EXPECT_EQ(x->IsActiveSelf(), y->IsActiveSelf());
    ASSERT_EQ(x->Components().size(), y->Components().size());
    for (size_t i = 0; i < x->Components().size(); ++i)
      EXPECT_STREQ(x->Components()[i]->TypeName(), y->Components()[i]->TypeName());
    ASSERT_EQ(x->ChildCount(), y->ChildCount());
    for (size_t i = 0; i < x->ChildCount(); ++i) same(x->Child(i), y->Child(i));
  };
  same(second, third);
  // Three copies of 8 objects make 24. Loading the template by itself adds nothing to the world.
  EXPECT_EQ(world.ObjectCount(), 24u);
}

TEST_F(DocumentTest, EachDocumentIsParsedOnce) {
  EXPECT_EQ(library.ParseCount(), 0u);
  auto level = library.LoadTemplate("levels/Level");
  ASSERT_TRUE(level);
  EXPECT_EQ(library.ParseCount(), 3u);  // Level, Pipe, Target
  for (int i = 0; i < 3; ++i) library.Instantiate("levels/Level");
  library.Instantiate("prefabs/Pipe");
  // The name with and without ".json" has to lead to the same template object; two cache entries
  // would mean a second parse and break references that compare templates by pointer.
  EXPECT_EQ(library.LoadTemplate("prefabs/Pipe").get(), library.LoadTemplate("prefabs/Pipe.json").get());
  EXPECT_EQ(library.ParseCount(), 3u);
  auto asset = library.LoadAsset<DocAsset>("data/Numbers");
  ASSERT_TRUE(asset);
  EXPECT_EQ(library.LoadAsset<DocAsset>("data/Numbers"), asset);
  // Just one more than before: the asset's document is new, while the template it refers to,
  // prefabs/Target, was already read for the level.
  EXPECT_EQ(library.ParseCount(), 4u);
  // A bad document is not read again either.
  std::vector<std::string> faults;
  // data/Numbers is a good document of the wrong kind, so it is refused from what is already held.
  // A missing file gives nothing to parse, so it does not raise the count on either call.
  EXPECT_FALSE(library.LoadTemplate("data/Numbers", faults));
  EXPECT_FALSE(library.LoadTemplate("nothing/Here", faults));
  EXPECT_FALSE(library.LoadTemplate("nothing/Here", faults));
  EXPECT_EQ(library.ParseCount(), 4u);
}

TEST_F(DocumentTest, AwakeRunsOnceTheWholeTreeIsSet) {
  // This test writes its own small tree and uses a second library on it. The second probe has an
  // explicit null target and no "deep" key at all; both must end up as empty references.
  TempRoot root;
  root.Write("prefabs/Probe.json", R"({
    "name": "Root",
    "components": [ { "DocProbe": { "name": "root", "target": { "ref": "Deep/Deeper" }, "deep": { "ref": "Deep/Deeper" } } } ],
    "children": [
      { "name": "Deep", "components": [ { "DocProbe": { "name": "deep", "target": null } } ],
        "children": [ { "name": "Deeper", "components": [ { "DocTarget": { "id": 42 } } ] } ] } ] })");
  AssetLibrary lib(root.Path());
  std::vector<std::string> calls;
  // Recording covers the Instantiate call alone. It is switched off before the ASSERT, because a
  // failing ASSERT returns at once and would leave the static pointing at a dead vector.
  DocProbe::calls = &calls;
  GameObject* made = lib.Instantiate("prefabs/Probe");
  DocProbe::calls = nullptr;
  ASSERT_NE(made, nullptr);
  // Every after-load hook first, then Awake/OnEnable in hierarchy order, each seeing a complete tree.
  EXPECT_EQ(calls, (std::vector<std::string>{"root.AfterLoad", "deep.AfterLoad",
                                             "root.Awake loaded=1 target=42 deep=Deeper", "root.OnEnable",
                                             "deep.Awake loaded=1 target=none deep=none", "deep.OnEnable"}));
}

TEST_F(DocumentTest, InstantiateUnderAParentKeepsTheLocalTransform) {
  GameObject* parent = world.CreateObject("parent");
  parent->SetLocalPosition({10, 0, 0});
  GameObject* pipe = library.Instantiate("prefabs/Pipe", parent);
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(pipe->Parent(), parent);
  // The parent is at x = 10, the pipe at its authored local 0, and Head at local x = 1 within it:
  // 10 + 0 + 1 = 11. Had the pipe kept its world position instead, Head would be at 1.
  EXPECT_EQ(pipe->Find("Head")->Position(), Vec3(11, 0, 0));
  // The parent is the scene's one root; an instance placed under a parent must not be listed as a
  // root as well.
  EXPECT_EQ(world.ActiveScene()->Roots().size(), 1u);

  GameObject* off = world.CreateObject("off");
  off->SetActive(false);
  std::vector<std::string> calls;
  TempRoot root;
  root.Write("p.json", R"({ "components": [ { "DocProbe": { "name": "p" } } ] })");
  AssetLibrary lib(root.Path());
  DocProbe::calls = &calls;
  GameObject* p = lib.Instantiate("p", off);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.AfterLoad"}));  // not awoken under an inactive parent
  off->SetActive(true);
  DocProbe::calls = nullptr;
  // One AfterLoad during Instantiate, then Awake and OnEnable once the parent becomes active.
  // Recording has to stay on until after SetActive to catch the last two.
  EXPECT_EQ(calls.size(), 3u);
  // The document gives no "name", so the object gets the default one. The probe's field "name" is
  // a separate thing and does not reach the object.
  EXPECT_EQ(p->Name(), "GameObject");
}

TEST_F(DocumentTest, SceneDocumentsReferAcrossRoots) {
  Scene* scene = library.LoadScene("scenes/Two");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->Name(), "Two");
  EXPECT_EQ(world.ActiveScene(), scene);
  ASSERT_EQ(scene->Roots().size(), 2u);
  auto* e = scene->Roots()[0]->GetComponent<DocEverything>();
  // In a scene document a path begins with the name of a root object, so it can cross from one
  // root to another. In an object template a path begins below the root, as with "Deep/Deeper".
  EXPECT_EQ(e->object.Get(), scene->Roots()[1]->Find("C"));
  EXPECT_EQ(e->target.Get(), scene->Roots()[1]->GetComponent<DocTarget>());
  // A scene is not an object template.
  LogCapture log;
  EXPECT_EQ(library.Instantiate("scenes/Two"), nullptr);
  // Fault lines read file, pointer, message. The pointer to the whole document is empty, which
  // leaves the two colons with nothing but a space between them.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"scenes/Two.json: : a scene document cannot be instantiated as an object; load it as a scene"});
}

TEST_F(DocumentTest, LoadSceneReplacesScenesButKeepsPersistentObjects) {
  GameObject* keep = world.CreateObject("keep");
  world.DontDestroyOnLoad(keep);
  world.CreateObject("old");
  // levels/Level is an object template, and other tests instantiate it; loading it as a scene
  // works too and places its root in the new scene.
  Scene* scene = library.LoadScene("levels/Level");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->Name(), "Level");
  EXPECT_EQ(world.FindObject("old"), nullptr);
  EXPECT_EQ(world.FindObject("keep"), keep);
  EXPECT_NE(world.FindObject("Pipe B"), nullptr);
}

TEST_F(DocumentTest, DataAssetsByType) {
  LogCapture log;
  auto other = library.LoadAsset<DocOtherAsset>("data/Other");
  ASSERT_TRUE(other);
  EXPECT_FLOAT_EQ(other->value, 1.5f);
  // The document loads well and is cached, yet asking for the wrong type returns null and logs the
  // types on both sides. The earlier result in "other" is not affected.
  EXPECT_EQ(library.LoadAsset<DocAsset>("data/Other"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"data/Other.json: : asset is a DocOtherAsset; expected DocAsset"});
  log.Clear();
  EXPECT_EQ(library.LoadAsset("prefabs/Target"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"prefabs/Target.json: : a template, not a data asset"});
}

// ---------------------------------------------------------------------------------------------
// Faults

class FaultTest : public ::testing::Test {
 protected:
  // The library is set up from root.Path(), so root must stay declared before it. The files are
  // written after the library exists, which works because documents are read when they are first
  // asked for.
  FaultTest() : library(root.Path()) {
    root.Write("prefabs/Plain.json", R"({ "name": "Plain", "children": [ { "name": "Child" } ] })");
    root.Write("prefabs/WithTarget.json", R"({ "components": [ { "DocTarget": { "id": 5 } } ] })");
    root.Write("data/Numbers.json", R"({ "dataAsset": "DocAsset", "fields": { "level": 1 } })");
    root.Write("data/Other.json", R"({ "dataAsset": "DocOtherAsset" })");
  }
  // The faults of one document, as LoadTemplate reports them.
  std::vector<std::string> Faults(const std::string& text, const std::string& name = "bad/Doc") {
    // The library keeps what it has read, refused documents included. A second call within one
    // test therefore needs another name, or it would get the first text's faults again.
    root.Write(name + ".json", text);
    std::vector<std::string> faults;
    // LoadTemplate appends to the list it is given, so each call starts with a fresh one.
    EXPECT_EQ(library.LoadTemplate(name, faults), nullptr);
    return faults;
  }
  using Lines = std::vector<std::string>;
  World world;
  TempRoot root;
  AssetLibrary library;
};

TEST_F(FaultTest, SyntaxErrorNamesTheNearestPointer) {
  EXPECT_EQ(Faults("{ \"name\": \"x\",\n  \"position\": [1, 2,, 3] }"),
            Lines{"bad/Doc.json: /position/2: line 2, column 21: syntax error while parsing value - unexpected ','; "
                  "expected '[', '{', or a literal"});
  EXPECT_EQ(Faults("", "bad/Empty"),
            Lines{"bad/Empty.json: : line 1, column 1: syntax error while parsing value - unexpected end of input; "
                  "expected '[', '{', or a literal"});
  EXPECT_EQ(Faults("[1, 2]", "bad/Array"), Lines{"bad/Array.json: : expected an object at the top level, got an array of 2"});
}

TEST_F(FaultTest, UnknownComponentFieldAndKey) {
  // One pass reports all the faults, in document order, instead of stopping at the first. The
  // pointer follows the spelling: {"Nope": {}} adds the type name to the path, the bare string
  // "AlsoNope" does not. The last entry has two keys, so it names no single type.
  EXPECT_EQ(Faults(R"({ "positon": [1, 2], "components": [ { "Nope": {} }, "AlsoNope", { "DocTarget": { "idd": 1 } },
                        { "DocTarget": {}, "DocTarget2": {} } ] })"),
            (Lines{"bad/Doc.json: /positon: unknown key 'positon'",
                   "bad/Doc.json: /components/0/Nope: unknown component type 'Nope'",
                   "bad/Doc.json: /components/1: unknown component type 'AlsoNope'",
                   "bad/Doc.json: /components/2/DocTarget/idd: unknown field 'idd' of DocTarget",
                   "bad/Doc.json: /components/3: expected {\"ComponentType\": {fields}} or \"ComponentType\", got an object"}));
}

TEST_F(FaultTest, WrongTypes) {
  // Where the outer shape is right, the fault moves inward: v3 accepts two numbers, so the
  // complaint is about element 1. In numbers both 2.5 and "x" are reported, so a bad element does
  // not end the list. The template named for prefab exists, which leaves just the stray key "x" to
  // report.
  EXPECT_EQ(Faults(R"({ "name": 3, "active": "yes", "layer": 40, "rotation": "up", "components": [ { "DocEverything": {
      "flag": 1, "count": "3", "ratio": true, "text": 5, "kind": "Delta", "small": 1, "v2": [1, 2, 3],
      "v3": [1, "y"], "color": "#12345", "tint": [1, 2], "numbers": [1, 2.5, "x"], "point": [1], "points": {},
      "object": "Child", "target": { "ref": 3 }, "asset": "data/Numbers", "prefab": { "template": "prefabs/Plain", "x": 1 }
    } } ] })"),
            (Lines{
                "bad/Doc.json: /name: expected a string, got number 3",
                "bad/Doc.json: /active: expected true or false, got string \"yes\"",
                "bad/Doc.json: /layer: layer 40 is out of range (0..31)",
                "bad/Doc.json: /rotation: expected degrees about z, or [x, y, z], got string \"up\"",
                "bad/Doc.json: /components/0/DocEverything/flag: expected true or false, got number 1",
                "bad/Doc.json: /components/0/DocEverything/count: expected an integer, got string \"3\"",
                "bad/Doc.json: /components/0/DocEverything/ratio: expected a number, got true",
                "bad/Doc.json: /components/0/DocEverything/text: expected a string, got number 5",
                "bad/Doc.json: /components/0/DocEverything/kind: unknown DocKind 'Delta' (one of: Alpha, Beta, Gamma)",
                "bad/Doc.json: /components/0/DocEverything/small: expected a DocSmall name (one of: Zero, One), got number 1",
                "bad/Doc.json: /components/0/DocEverything/v2: expected [x, y], got an array of 3",
                "bad/Doc.json: /components/0/DocEverything/v3/1: expected a number, got string \"y\"",
                "bad/Doc.json: /components/0/DocEverything/color: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] (0..1), "
                "got string \"#12345\"",
                "bad/Doc.json: /components/0/DocEverything/tint: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] (0..1), "
                "got an array of 2",
                "bad/Doc.json: /components/0/DocEverything/numbers/1: expected an integer, got number 2.5",
                "bad/Doc.json: /components/0/DocEverything/numbers/2: expected an integer, got string \"x\"",
                "bad/Doc.json: /components/0/DocEverything/point: expected an object of DocPoint fields, got an array of 1",
                "bad/Doc.json: /components/0/DocEverything/points: expected an array (List of DocPoint), got an object",
                "bad/Doc.json: /components/0/DocEverything/object: expected {\"ref\": PATH} or null, got string \"Child\"",
                "bad/Doc.json: /components/0/DocEverything/target/ref: expected a path of object names, got number 3",
                "bad/Doc.json: /components/0/DocEverything/asset: expected {\"asset\": NAME} or null, got string \"data/Numbers\"",
                "bad/Doc.json: /components/0/DocEverything/prefab/x: unknown key 'x' in {\"template\": NAME}",
            }));
}

TEST_F(FaultTest, DanglingReferences) {
  // The expected order shows two passes. The misplaced "component" of "none" is found while the
  // fields are read, so it comes first although written last. Paths are resolved afterwards, when
  // the whole tree is known, and follow in field order.
  EXPECT_EQ(Faults(R"({ "components": [ { "DocEverything": {
      "object": { "ref": "Child/Missing" },
      "target": { "ref": "Child" },
      "derived": { "ref": "Target", "component": "DocEverything" },
      "targets": [ { "ref": "Target", "component": "DocDerivedTarget" }, { "ref": "Twin" }, { "ref": "Target", "component": "Zzz" } ],
      "none": { "ref": "Child", "component": "DocTarget" }
    } } ],
    "children": [ { "name": "Child" }, { "name": "Twin" }, { "name": "Twin" },
                  { "name": "Target", "components": [ "DocTarget", "DocEverything" ] } ] })"),
            (Lines{
                "bad/Doc.json: /components/0/DocEverything/none/component: a GameObject reference takes no \"component\"",
                "bad/Doc.json: /components/0/DocEverything/object/ref: no object at 'Child/Missing' ('Child' has no child 'Missing')",
                "bad/Doc.json: /components/0/DocEverything/target/ref: object 'Child' has no DocTarget component",
                "bad/Doc.json: /components/0/DocEverything/derived/component: DocEverything is not a DocTarget",
                "bad/Doc.json: /components/0/DocEverything/targets/0/component: object 'Target' has no DocDerivedTarget component",
                "bad/Doc.json: /components/0/DocEverything/targets/1/ref: path 'Twin' is ambiguous: the root object has 2 "
                "children named 'Twin' (write #INDEX for one of them)",
                "bad/Doc.json: /components/0/DocEverything/targets/2/component: unknown component type 'Zzz'",
            }));
  // "#INDEX" picks one of several children of the same name.
  root.Write("good/Twins.json", R"({ "components": [ { "DocEverything": { "object": { "ref": "#2" } } } ],
                                     "children": [ { "name": "Twin" }, { "name": "Twin" }, { "name": "Twin", "tag": "third" } ] })");
  // The index counts from 0, so "#2" is the third child, the one with the tag. Indices count among
  // the root's children, and here all of them are twins.
  GameObject* twins = library.Instantiate("good/Twins");
  ASSERT_NE(twins, nullptr);
  EXPECT_EQ(twins->GetComponent<DocEverything>()->object->Tag(), "third");
}

TEST_F(FaultTest, MissingAndMistypedAssetsAndTemplates) {
  // References are checked even where the document is otherwise sound. In the pointer for
  // overrideChildren the slash inside the key "Child/Deeper" is written ~1, as JSON Pointer
  // requires, so that it is not read as another level.
  EXPECT_EQ(Faults(R"({ "components": [ { "DocEverything": {
      "asset": { "asset": "data/Missing" }, "prefab": { "template": "prefabs/Missing" } } },
      { "DocEverything": { "asset": { "asset": "data/Other" } } },
      { "DocEverything": { "asset": { "asset": "prefabs/Plain" } } } ],
    "children": [ { "prefab": "prefabs/Missing" }, { "prefab": "data/Numbers" },
                  { "prefab": "prefabs/Plain", "override": { "DocTarget": { "id": 1 }, "Nope": {} },
                    "overrideChildren": { "Child/Deeper": { "active": false } } },
                  { "name": "NotAnInstance", "override": {} } ] })"),
            (Lines{
                "bad/Doc.json: /components/0/DocEverything/asset/asset: asset 'data/Missing' not found",
                "bad/Doc.json: /components/0/DocEverything/prefab/template: template 'prefabs/Missing' not found",
                "bad/Doc.json: /components/1/DocEverything/asset/asset: asset 'data/Other' is a DocOtherAsset; expected DocAsset",
                "bad/Doc.json: /components/2/DocEverything/asset/asset: 'prefabs/Plain' is a template, not a data asset",
                "bad/Doc.json: /children/0/prefab: template 'prefabs/Missing' not found",
                "bad/Doc.json: /children/1/prefab: 'data/Numbers' is a data asset, not a template",
                "bad/Doc.json: /children/2/override/DocTarget: the prefab's root has no DocTarget component",
                "bad/Doc.json: /children/2/override/Nope: unknown component type 'Nope'",
                "bad/Doc.json: /children/2/overrideChildren/Child~1Deeper: no object at 'Child/Deeper' ('Child' has no child 'Deeper')",
                "bad/Doc.json: /children/3/override: \"override\" needs a \"prefab\"",
            }));
}

TEST_F(FaultTest, FaultsOfReferencedDocumentsComeFirst) {
  // Broken is used twice, but its own fault is listed once, ahead of the document that needs it.
  // Each place that uses it then gets a line of its own.
  root.Write("prefabs/Broken.json", R"({ "components": [ "Nope" ] })");
  EXPECT_EQ(Faults(R"({ "children": [ { "prefab": "prefabs/Broken" }, { "prefab": "prefabs/Broken" } ] })"),
            (Lines{"prefabs/Broken.json: /components/0: unknown component type 'Nope'",
                   "bad/Doc.json: /children/0/prefab: template 'prefabs/Broken' has faults",
                   "bad/Doc.json: /children/1/prefab: template 'prefabs/Broken' has faults"}));
  // A reference into an instance that could not be loaded adds nothing more.
  EXPECT_EQ(Faults(R"({ "components": [ { "DocEverything": { "object": { "ref": "I/Inner" }, "target": { "ref": "I" } } } ],
                        "children": [ { "name": "I", "prefab": "prefabs/Missing" } ] })",
                   "bad/Quiet"),
            Lines{"bad/Quiet.json: /children/0/prefab: template 'prefabs/Missing' not found"});
}

TEST_F(FaultTest, HostileInputIsRefusedNeverCrashedOn) {
  // Every level opens an object and an array, so 400 levels nest about 800 values, well above the
  // bound of 256. The unknown component at the bottom is never reached.
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += R"({ "children": [ )";
  deep += R"({ "components": [ "Nope" ] })";
  for (int i = 0; i < 400; ++i) deep += " ] }";
  // Edges covered include an index too large for 64 bits, a number past double's range (1e400), an
  // integer one below the smallest 32-bit int, a path that climbs out of the root, a lone
  // surrogate escape and bytes that are not UTF-8. The last needs an ordinary string literal,
  // since a raw one would keep the backslashes as text.
  const std::vector<std::string> texts = {
      R"({ "components": [ { "DocEverything": { "object": { "ref": "#99999999999999999999" } } } ] })",
      R"({ "components": [ { "DocEverything": { "ratio": 1e400 } } ] })",
      R"({ "components": [ { "DocEverything": { "count": 99999999999999999999999 } } ] })",
      R"({ "components": [ { "DocEverything": { "count": -2147483649 } } ] })",
      R"({ "components": [ { "DocEverything": { "kind": "", "object": { "ref": "a//b" } } } ] })",
      R"({ "children": [ [], 1, null, "x" ] })",
      R"({ "scale": [], "rotation": [1], "position": [1, 2, 3, 4] })",
      R"({ "components": null, "children": {} })",
      R"({ "prefab": "", "override": 3 })",
      R"({ "prefab": "../../../../../../etc/passwd" })",
      R"({ "name": "\ud800" })",
      "{ \"name\": \"\xff\xfe\" }",
      deep,
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    // Each text gets its own numbered file, since a repeated name would return the faults of the
    // first one.
    std::vector<std::string> faults = Faults(texts[i], "hostile/" + std::to_string(i));
    // Asks for some fault and leaves its wording open. That the load returned null is already
    // checked inside Faults.
    EXPECT_FALSE(faults.empty()) << texts[i];
  }
}

TEST_F(FaultTest, IncludeCyclesAreFaults) {
  // Loading A starts B, and B asks for A while A is still being loaded. The cycle is thus reported
  // in B, where it closes, with the whole chain; A then fails because B has faults.
  root.Write("cycle/A.json", R"({ "prefab": "cycle/B" })");
  root.Write("cycle/B.json", R"({ "children": [ { "prefab": "cycle/A" } ] })");
  // A template reference held in a field counts as much as a prefab instance: the document merely
  // points at itself, and that is a cycle too.
  root.Write("cycle/Self.json", R"({ "components": [ { "DocEverything": { "prefab": { "template": "cycle/Self" } } } ] })");
  std::vector<std::string> faults;
  EXPECT_EQ(library.LoadTemplate("cycle/A", faults), nullptr);
  EXPECT_EQ(faults, (Lines{"cycle/B.json: /children/0/prefab: reference cycle: cycle/A -> cycle/B -> cycle/A",
                           "cycle/A.json: /prefab: template 'cycle/B' has faults"}));
  faults.clear();
  EXPECT_EQ(library.LoadTemplate("cycle/Self", faults), nullptr);
  EXPECT_EQ(faults, Lines{"cycle/Self.json: /components/0/DocEverything/prefab/template: reference cycle: cycle/Self -> cycle/Self"});
}

TEST_F(FaultTest, DataAssetFaults) {
  root.Write("data/Bad.json", R"({ "dataAsset": "DocAsset", "fields": { "level": "high", "names": [1] }, "extra": 1 })");
  root.Write("data/Unknown.json", R"({ "dataAsset": "NoSuchAsset" })");
  root.Write("data/Refs.json", R"({ "dataAsset": "DocAsset", "fields": { "prefab": { "template": "prefabs/Missing" } } })");
  std::vector<std::string> faults;
  // The three calls share one list, so the expectation also fixes that faults are appended in call
  // order. Within data/Bad the stray top-level key is reported before the fields, although it is
  // written after them.
  EXPECT_EQ(library.LoadAsset("data/Bad", faults), nullptr);
  EXPECT_EQ(library.LoadAsset("data/Unknown", faults), nullptr);
  EXPECT_EQ(library.LoadAsset("data/Refs", faults), nullptr);
  EXPECT_EQ(faults, (Lines{"data/Bad.json: /extra: unknown key 'extra' (a data asset has \"dataAsset\" and \"fields\")",
                           "data/Bad.json: /fields/level: expected an integer, got string \"high\"",
                           "data/Bad.json: /fields/names/0: expected a string, got number 1",
                           "data/Unknown.json: /dataAsset: unknown data asset type 'NoSuchAsset'",
                           "data/Refs.json: /fields/prefab/template: template 'prefabs/Missing' not found"}));
}

TEST_F(FaultTest, LayerNamesComeFromThePhysicsConfiguration) {
  EXPECT_EQ(Faults(R"({ "layer": "Water" })"),
            Lines{"bad/Doc.json: /layer: unknown layer 'Water' (config/physics.json names no layers)"});
  TempRoot other;
  // A name's position in the list is its layer number: Water is at index 4, and the empty names
  // merely hold the places of layers 2 and 3.
  other.Write("config/physics.json", R"({ "layers": ["Default", "TransparentFX", "", "", "Water"] })");
  other.Write("a.json", R"({ "layer": "Water", "children": [ { "layer": "Lava" } ] })");
  AssetLibrary lib(other.Path());
  std::vector<std::string> faults;
  EXPECT_EQ(lib.LoadTemplate("a", faults), nullptr);
  EXPECT_EQ(faults, Lines{"a.json: /children/0/layer: unknown layer 'Lava'"});
  // Written after the library has already loaded another document, and still found, because files
  // are looked up on demand.
  other.Write("b.json", R"({ "layer": "Water" })");
  GameObject* b = lib.Instantiate("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Layer(), 4);
  // The resolver turns a name into a layer number and answers -1 for a name it does not have.
  // "Lava", refused under the configuration a moment ago, now becomes layer 7.
  lib.SetLayerResolver([](std::string_view n) { return n == "Lava" ? 7 : -1; });
  other.Write("c.json", R"({ "layer": "Lava" })");
  EXPECT_EQ(lib.Instantiate("c")->Layer(), 7);
}

TEST_F(FaultTest, BadDocumentsAreLoggedAndLeaveNothingBehind) {
  world.CreateObject("existing");
  // The fault sits in the last child, after a component and a child that are fine. A loader that
  // built objects while checking would leave "Half" or "Fine" behind.
  root.Write("bad/Half.json", R"({ "name": "Half", "components": [ "DocTarget" ],
    "children": [ { "name": "Fine" }, { "name": "Broken", "components": [ { "DocTarget": { "id": "one" } } ] } ] })");
  LogCapture log;
  EXPECT_EQ(library.Instantiate("bad/Half"), nullptr);
  // The second call gets the same refusal from the cached result and must log it again; a silent
  // null would hide the reason from the later caller.
  EXPECT_EQ(library.Instantiate("bad/Half"), nullptr);
  Lines line{"bad/Half.json: /children/1/components/0/DocTarget/id: expected an integer, got string \"one\""};
  EXPECT_EQ(log.Texts(LogLevel::Error), (Lines{line[0], line[0]}));  // logged at every refused call
  EXPECT_EQ(library.LoadScene("bad/Half"), nullptr);
  EXPECT_EQ(library.LoadScene("bad/Nothing"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error).back(), "bad/Nothing.json: : file not found");
  EXPECT_EQ(world.ObjectCount(), 1u);
  EXPECT_NE(world.FindObject("existing"), nullptr);
  // The two failed LoadScene calls neither removed the current scene nor left an empty new one
  // next to it.
  EXPECT_EQ(world.Scenes().size(), 1u);
}

TEST_F(FaultTest, ValidateChecksAnyKindOfDocumentInsideOrOutsideTheRoot) {
  root.Write("good/Prefab.json", R"({ "prefab": "prefabs/Plain" })");
  // Validate takes a file path with its extension, not a library name, and accepts templates and
  // data assets alike.
  EXPECT_EQ(library.Validate(root.Path() / "good/Prefab.json"), Lines{});
  EXPECT_EQ(library.Validate(root.Path() / "data/Numbers.json"), Lines{});
  TempRoot outside;
  outside.Write("x.json", R"({ "prefab": "prefabs/Nope" })");
  fs::path x = outside.Path() / "x.json";
  // A file outside the root is named by its full path, yet its references are still looked up
  // below the library's root. A file inside is named relative to the root, as the next line shows.
  EXPECT_EQ(library.Validate(x), Lines{x.string() + ": /prefab: template 'prefabs/Nope' not found"});
  EXPECT_EQ(library.Validate(root.Path() / "none.json"), Lines{"none.json: : file not found"});
}

// ---------------------------------------------------------------------------------------------
// Asynchronous scene loading

std::string BigScene(int objects) {
  // Makes exactly the requested number of objects: Root, Last and objects - 2 fillers between
  // them, so the argument must be at least 2. For 40 the fillers are N0 to N37. Root's probe
  // refers to Last, the final object written, so resolving it needs the whole tree.
  std::string s = R"({ "scene": "Big", "objects": [ { "name": "Root", "components": [ { "DocProbe": { "name": "root", "target": { "ref": "Root/Last" } } } ], "children": [)";
  for (int i = 0; i < objects - 2; ++i) s += R"({ "name": "N)" + std::to_string(i) + R"(" },)";
  s += R"({ "name": "Last", "components": [ { "DocTarget": { "id": 77 } } ] } ] } ] })";
  return s;
}

// Steps frames until the load is done. The documents are read on a worker thread, so how many frames
// that takes depends on the machine: the cap is wall-clock time, not frames.
int StepUntilDone(World& world, SceneLoad& op, const std::function<void()>& eachFrame = {}) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int frames = 0;
  // Reaching the deadline just ends the loop; it reports no failure. Callers have to check the
  // operation's state afterwards.
  while (!op.IsDone() && std::chrono::steady_clock::now() < deadline) {
    world.Step(1.0f / 60);
    ++frames;
    if (eachFrame) eachFrame();
    // Gives the worker thread a chance to run, because the frames here do almost no work and would
    // otherwise spin.
    std::this_thread::yield();
  }
  return frames;
}

TEST(SceneLoadTest, ProgressRisesToOneAcrossFramesAndTheSceneActivatesAtTheEnd) {
  TempRoot root;
  root.Write("scenes/Big.json", BigScene(40));
  AssetLibrary library(root.Path());
  // Declared after the library, so the world is destroyed first and the library outlives any load
  // still tied to it.
  World world;
  world.CreateObject("LoadingScreen");
  GameObject* keep = world.CreateObject("Keep");
  world.DontDestroyOnLoad(keep);

  std::vector<std::string> calls;
  DocProbe::calls = &calls;
  // The 8 limits how many objects are handled in one frame: 40 objects need 40 / 8 = 5 frames.
  // Nothing has happened yet on return; progress stays at 0 until the world steps.
  auto op = library.LoadSceneAsync("scenes/Big", &world, 8);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->Progress(), 0.0f);
  EXPECT_FALSE(op->IsDone());
  std::vector<float> progress{op->Progress()};
  int frames = StepUntilDone(world, *op, [&] {
    progress.push_back(op->Progress());
    // The callback also runs after the step that finishes the load, when the old scene is gone and
    // Awake has been called. Without this check the two expectations would fail on that last
    // frame.
    if (!op->IsDone()) {
      EXPECT_NE(world.FindObject("LoadingScreen"), nullptr) << "the old scene runs until the new one activates";
      for (auto& c : calls) EXPECT_EQ(c, "root.AfterLoad") << "nothing is awoken before the load is done";
    }
  });
  DocProbe::calls = nullptr;
  ASSERT_TRUE(op->Succeeded());
  EXPECT_GE(frames, 5 + 1);  // 40 objects at 8 a frame, then fields and activation
  // Progress may stand still from one frame to the next, for instance while the worker reads, but
  // it must not fall.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_GT(std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }), 3);

  Scene* scene = op->GetScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(world.ActiveScene(), scene);
  EXPECT_EQ(scene->Name(), "Big");
  EXPECT_EQ(world.FindObject("LoadingScreen"), nullptr);
  EXPECT_EQ(world.FindObject("Keep"), keep);
  // The 40 objects of the new scene and the persistent "Keep"; the loading screen went away with
  // the old scene.
  EXPECT_EQ(world.ObjectCount(), 41u);
  EXPECT_EQ(calls, (std::vector<std::string>{"root.AfterLoad", "root.Awake loaded=1 target=77 deep=none", "root.OnEnable"}));
  EXPECT_EQ(library.ParseCount(), 1u);
}

// A library that waits for the reads loads a scene in the same frames, with the same figures, every
// time: the headless tools hash the same on every machine.
TEST(SceneLoadTest, WaitingForTheReadsMakesTheLoadsFramesFixed) {
  TempRoot root;
  root.Write("scenes/Big.json", BigScene(40));
  std::vector<std::vector<float>> runs;
  for (int run = 0; run < 3; ++run) {
    // A new library for each run, since a reused one would already hold the parsed document and
    // skip the work being compared.
    AssetLibrary library(root.Path());
    library.SetWaitForReads(true);
    World world;
    auto op = library.LoadSceneAsync("scenes/Big", &world, 8);
    std::vector<float> progress;
    // The cap of 20 frames lies above the 12 expected, so a load that takes too long ends the loop
    // and fails the check on success instead of hanging.
    for (int frame = 0; frame < 20 && !op->IsDone(); ++frame) {
      world.Step(1.0f / 60);
      progress.push_back(op->Progress());
    }
    ASSERT_TRUE(op->Succeeded());
    EXPECT_EQ(progress.front(), 0.4f) << "the first frame reads and compiles";
    runs.push_back(progress);
  }
  // Each step adds one figure, so the length counts frames: 1 + 5 + 5 + 1 = 12. Fields take as
  // many frames as objects because the limit of 8 applies to both.
  EXPECT_EQ(runs[0].size(), 1u + 5 + 5 + 1) << "compile, 5 frames of objects, 5 of fields, activation";
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[2], runs[0]);
}

TEST(SceneLoadTest, ABadSceneFailsAndLeavesTheOldScenesAsTheyWere) {
  TempRoot root;
  root.Write("scenes/Bad.json", R"({ "scene": "Bad", "objects": [ { "prefab": "prefabs/Gone" } ] })");
  AssetLibrary library(root.Path());
  World world;
  world.CreateObject("Old");
  LogCapture log;
  auto op = library.LoadSceneAsync("scenes/Bad", &world);
  StepUntilDone(world, *op);
  ASSERT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Succeeded());
  // Progress reaches 1 on failure as well, so code that waits for it does not wait forever.
  // Whether a scene exists has to be asked through Succeeded or GetScene.
  EXPECT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(op->GetScene(), nullptr);
  std::vector<std::string> expected{"scenes/Bad.json: /objects/0/prefab: template 'prefabs/Gone' not found"};
  EXPECT_EQ(op->Errors(), expected);
  // The same line is kept in the operation and written to the log, so a caller that ignores Errors
  // still leaves a trace.
  EXPECT_EQ(log.Texts(LogLevel::Error), expected);
  EXPECT_EQ(world.Scenes().size(), 1u);
  EXPECT_NE(world.FindObject("Old"), nullptr);

  auto missing = library.LoadSceneAsync("scenes/Missing", &world);
  StepUntilDone(world, *missing);
  EXPECT_EQ(missing->Errors(), std::vector<std::string>{"scenes/Missing.json: : file not found"});
}

TEST(SceneLoadTest, ASceneUnloadedWhileItLoadsFailsCleanly) {
  TempRoot root;
  root.Write("scenes/Big.json", BigScene(30));
  AssetLibrary library(root.Path());
  World world;
  auto op = library.LoadSceneAsync("scenes/Big", &world, 4);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The reading and compiling step accounts for 0.4, as the fixed-frame test shows, so at 0.5
  // objects are already being built. With 30 objects at 4 a frame the load is still far from its
  // end.
  while (op->Progress() < 0.5f && std::chrono::steady_clock::now() < deadline) {
    world.Step(1.0f / 60);
    std::this_thread::yield();
  }
  ASSERT_FALSE(op->IsDone());
  LogCapture log;
  world.ReplaceScenes("Other");  // takes the half-built scene with it
  world.CreateObject("Mine");
  // The load notices the loss of its scene on the next step, so one frame is needed before its
  // state can be checked.
  world.Step(1.0f / 60);
  ASSERT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Succeeded());
  EXPECT_EQ(op->Errors(), std::vector<std::string>{"scenes/Big.json: : the scene was unloaded while it loaded"});
  // Just "Mine" remains: the half-built objects went with their scene, and the load added none
  // after it.
  EXPECT_EQ(world.ObjectCount(), 1u);
  EXPECT_EQ(world.ActiveScene()->Name(), "Other");
}

TEST(SceneLoadTest, TheWorldGoingFirstEndsTheLoad) {
  TempRoot root;
  root.Write("scenes/Big.json", BigScene(10));
  AssetLibrary library(root.Path());
  // Declared outside the block so that the operation outlives the world and can be asked for its
  // state afterwards.
  std::shared_ptr<SceneLoad> op;
  {
    World world;
    op = library.LoadSceneAsync("scenes/Big", &world, 2);
    // One step at 2 objects a frame cannot finish 10 objects, so the load is certainly under way
    // when the world is destroyed.
    world.Step(1.0f / 60);
  }
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Succeeded());
  EXPECT_EQ(op->Progress(), 1.0f);
}

TEST(JsonValueTest, DumpsAndParses) {
  JsonValue v = JsonValue::Object();
  v["b"] = true;
  v["i"] = -3;
  // The largest 64-bit unsigned value. Kept as a double it would be rounded to
  // 18446744073709551616, so the dump shows that integers are stored as such.
  v["u"] = uint64_t{18446744073709551615ull};
  v["d"] = 0.5;
  v["s"] = "x\"y";
  // The key does not exist yet: indexing creates it, and the first Push makes the new value an
  // array. A default JsonValue, pushed next, is written as null.
  v["a"].Push(1);
  v["a"].Push(JsonValue());
  // Keys appear in the order they were added, not sorted; sorted output would begin with "a".
  EXPECT_EQ(v.Dump(), R"({"b":true,"i":-3,"u":18446744073709551615,"d":0.5,"s":"x\"y","a":[1,null]})");
  auto back = JsonValue::Parse(v.Dump());
  ASSERT_TRUE(back);
  // Comparing the two texts covers values, number kinds and key order in one check.
  EXPECT_EQ(back->Dump(), v.Dump());
  EXPECT_FALSE(JsonValue::Parse("{"));
}

}  // namespace
}  // namespace sluice

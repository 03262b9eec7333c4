// Limits of documents: nesting depth (of values, and of objects through prefab instances), components
// per object, duplicate keys, numbers beyond float's range or a field's declared range, and fault lines
// that stay one line whatever the keys hold. Each refusal names the file and the place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/document.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

using testing_support::TempRoot;
using Lines = std::vector<std::string>;

// Fields with declared ranges, and one of each float-stored kind without.
class LimitProbe : public Component {
  SLUICE_COMPONENT(LimitProbe)
 public:
  int count = 1;
  std::vector<float> weights;
  Vec2 size{1, 1};
  float ratio = 0;
  double precise = 0;
  Color color;
  static void Fields(FieldTable<LimitProbe>& t) {
    t.Field("count", &LimitProbe::count).Range(1, 10)
        .Field("weights", &LimitProbe::weights).Range(0, 1)
        .Field("size", &LimitProbe::size).RangeAbove(0, 5)
        .Field("ratio", &LimitProbe::ratio)
        .Field("precise", &LimitProbe::precise)
        .Field("color", &LimitProbe::color);
  }
};
SLUICE_REGISTER_COMPONENT(LimitProbe);

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// An object whose `levels` levels of children end in `innermost` (an object's keys, without braces).
std::string Nested(size_t levels, const std::string& innermost) {
  return Repeat(R"({ "name": "n", "children": [ )", levels - 1) + "{ " + innermost + " }" + Repeat(" ] }", levels - 1);
}

class LimitTest : public ::testing::Test {
 protected:
  LimitTest() : library(root.Path()) {}
  // The faults of one template document, with its file named "bad/Doc.json" in them (each call writes
  // a document of its own: the library keeps what it has read). It must be refused and build nothing.
  Lines Faults(const std::string& text) {
    const std::string name = "bad/Doc" + std::to_string(++documents);
    root.Write(name + ".json", text);
    Lines faults;
    EXPECT_EQ(library.LoadTemplate(name, faults), nullptr);
    EXPECT_EQ(library.Instantiate(name), nullptr);
    EXPECT_EQ(world.ObjectCount(), 0u);
    for (std::string& f : faults)
      if (f.rfind(name + ".json: ", 0) == 0) f = "bad/Doc.json: " + f.substr(name.size() + 7);
    return faults;
  }
  int documents = 0;
  World world;
  TempRoot root;
  AssetLibrary library;
};

TEST(DocumentDepth, ValuesAreBoundedWhileParsing) {
  ParseResult deepest = ParseDocument(Repeat("[", kMaxDocumentDepth) + Repeat("]", kMaxDocumentDepth), "d.json");
  EXPECT_NE(deepest.document, nullptr);
  EXPECT_EQ(deepest.faults, Lines{});

  // One level more is refused where it opens; nothing after it is read.
  ParseResult over = ParseDocument(Repeat("[", kMaxDocumentDepth + 1) + Repeat("]", kMaxDocumentDepth + 1), "d.json");
  EXPECT_EQ(over.document, nullptr);
  EXPECT_EQ(over.faults, Lines{"d.json: " + Repeat("/0", kMaxDocumentDepth) + ": values nested deeper than 256 levels"});
}

TEST_F(LimitTest, DeepDocumentsAreRefusedWithThePlace) {
  // A deep value followed by a sibling key, as a fuzzer found it: far deeper than any stack takes.
  const size_t deep = 20000;
  EXPECT_EQ(Faults(R"({ "name": "Deep", "tag": )" + Repeat("[", deep) + Repeat("]", deep) + R"(, "layer": 0 })"),
            Lines{"bad/Doc.json: /tag" + Repeat("/0", kMaxDocumentDepth - 1) + ": values nested deeper than 256 levels"});
  // Ten thousand levels of children: the value bound is met at the 129th object.
  EXPECT_EQ(Faults(Nested(10000, R"("name": "leaf")")),
            Lines{"bad/Doc.json: " + Repeat("/children/0", 128) + ": values nested deeper than 256 levels"});
}

TEST(DocumentDepth, LayerNamesAreReadPastADeepValueInThePhysicsConfiguration) {
  TempRoot root;
  root.Write("config/physics.json", R"({ "deep": )" + Repeat("[", 20000) + Repeat("]", 20000) +
                                        R"(, "layers": ["Default", "Water"] })");
  root.Write("a.json", R"({ "layer": "Water" })");
  World world;
  AssetLibrary library(root.Path());
  GameObject* a = library.Instantiate("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Layer(), 1);
}

TEST_F(LimitTest, ObjectDepthCountsThroughPrefabInstances) {
  root.Write("prefabs/Tall.json", Nested(100, R"("name": "top")"));
  // 29 levels here and 100 in the prefab, sharing the instance's level: exactly the bound.
  root.Write("good/AtTheBound.json", Nested(29, R"("prefab": "prefabs/Tall")"));
  Lines faults;
  EXPECT_NE(library.LoadTemplate("good/AtTheBound", faults), nullptr);
  EXPECT_EQ(faults, Lines{});

  EXPECT_EQ(Faults(Nested(30, R"("prefab": "prefabs/Tall")")),
            Lines{"bad/Doc.json: " + Repeat("/children/0", 29) +
                  "/prefab: objects nested deeper than 128 levels (with the objects of 'prefabs/Tall')"});
}

TEST_F(LimitTest, ComponentsPerObjectAreBounded) {
  auto components = [](size_t n) {
    std::string s = R"("components": [ )";
    for (size_t i = 0; i < n; ++i) s += std::string(i ? ", " : "") + R"("LimitProbe")";
    return s + " ]";
  };
  root.Write("good/Full.json", "{ " + components(kMaxComponentsPerObject) + " }");
  Lines faults;
  EXPECT_NE(library.LoadTemplate("good/Full", faults), nullptr);
  EXPECT_EQ(faults, Lines{});

  EXPECT_EQ(Faults("{ " + components(kMaxComponentsPerObject + 1) + " }"),
            Lines{"bad/Doc.json: /components: 257 components on one object (at most 256)"});
  // A prefab's components count with those its instance adds.
  root.Write("prefabs/Half.json", "{ " + components(200) + " }");
  EXPECT_EQ(Faults(R"({ "children": [ { "prefab": "prefabs/Half", )" + components(57) + " } ] }"),
            Lines{"bad/Doc.json: /children/0/components: 257 components on one object (at most 256)"});
}

TEST_F(LimitTest, DuplicateKeysAreRefusedAtEachRepeat) {
  EXPECT_EQ(Faults(R"({ "name": "a", "components": [ { "LimitProbe": { "count": 1, "count": 2 } } ], "name": "b" })"),
            (Lines{"bad/Doc.json: /components/0/LimitProbe/count: duplicate key 'count' (each key of an object appears once)",
                   "bad/Doc.json: /name: duplicate key 'name' (each key of an object appears once)"}));
  // The same key in sibling objects is no repeat.
  root.Write("good/Siblings.json", R"({ "children": [ { "name": "x" }, { "name": "x" } ] })");
  Lines faults;
  EXPECT_NE(library.LoadTemplate("good/Siblings", faults), nullptr);
  EXPECT_EQ(faults, Lines{});
}

TEST_F(LimitTest, ControlCharactersInKeysAndValuesStayOnOneLine) {
  EXPECT_EQ(Faults(R"({ "na\nme": 1, "tag": 2, "components": [ "Bell\u0007" ] })"),
            (Lines{"bad/Doc.json: /na\\nme: unknown key 'na\\nme'",
                   "bad/Doc.json: /tag: expected a string, got number 2",
                   "bad/Doc.json: /components/0: unknown component type 'Bell\\u0007'"}));
  EXPECT_EQ(FaultLine("a\tb.json", "/x\r", "one\ntwo"), "a\\tb.json: /x\\r: one\\ntwo");
}

TEST_F(LimitTest, NumbersBeyondFloatOrTheDeclaredRange) {
  struct Case {
    std::string keys;  // of the document's root object
    std::string fault;
  };
  const std::string probe = R"("components": [ { "LimitProbe": )";
  const std::vector<Case> cases = {
      // Float storage: the transform and float, Vec2 and Color fields.
      {R"("rotation": 1e308)", "/rotation: 1e+308 is out of range for float"},
      {R"("rotation": [0, 0, -1e39])", "/rotation/2: -1e+39 is out of range for float"},
      {R"("position": [0, 1e39])", "/position/1: 1e+39 is out of range for float"},
      {R"("scale": 3.4e38)", "/scale: 3.4e+38 is out of range (-10000 to 10000)"},
      {probe + R"({ "ratio": 1e39 } } ])", "/components/0/LimitProbe/ratio: 1e+39 is out of range for float"},
      {probe + R"({ "color": [1e39, 0, 0] } } ])", "/components/0/LimitProbe/color/0: 1e+39 is out of range for float"},
      // The world's bounds on transforms.
      {R"("position": [0, 2e5, 0])", "/position/1: 200000.0 is out of range (-100000 to 100000)"},
      {R"("rotation": 40000)", "/rotation: 40000 is out of range (-36000 to 36000)"},
      // Declared ranges: int, each element of a list, each component of a vector, an excluded minimum.
      {probe + R"({ "count": 0 } } ])", "/components/0/LimitProbe/count: 0 is out of range (1 to 10)"},
      {probe + R"({ "weights": [0.5, 2] } } ])", "/components/0/LimitProbe/weights/1: 2 is out of range (0 to 1)"},
      {probe + R"({ "size": [1, 0] } } ])", "/components/0/LimitProbe/size/1: 0 is out of range (above 0, up to 5)"},
      // The physics components' tables.
      {R"("components": [ { "Rigidbody": { "angularDrag": -1 } } ])",
       "/components/0/Rigidbody/angularDrag: -1 is out of range (0 to 10000)"},
      {R"("components": [ { "Rigidbody": { "mass": 0 } } ])",
       "/components/0/Rigidbody/mass: 0 is out of range (above 0, up to 1e+06)"},
      {R"("components": [ { "CircleCollider": { "radius": 1e30 } } ])",
       "/components/0/CircleCollider/radius: 1e+30 is out of range (above 0, up to 10000)"},
      {R"("components": [ { "BoxCollider": { "size": [1, -1] } } ])",
       "/components/0/BoxCollider/size/1: -1 is out of range (above 0, up to 10000)"},
      {R"("components": [ { "PolygonCollider": { "points": [[0, 0], [1, 0], [0, 1e6]] } } ])",
       "/components/0/PolygonCollider/points/2/1: 1000000.0 is out of range (-100000 to 100000)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Faults("{ " + c.keys + " }"), Lines{"bad/Doc.json: " + c.fault}) << c.keys;

  // Within the ranges, and double storage beyond float's range: accepted.
  root.Write("good/Limits.json", R"({ "rotation": -36000, "position": [100000, -100000], "scale": 0,
      "components": [ { "LimitProbe": { "count": 10, "weights": [0, 1], "size": [5, 1e-30], "precise": 1e300 } } ] })");
  GameObject* good = library.Instantiate("good/Limits");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->GetComponent<LimitProbe>()->precise, 1e300);
  EXPECT_EQ(good->GetComponent<LimitProbe>()->count, 10);
}

}  // namespace
}  // namespace sluice

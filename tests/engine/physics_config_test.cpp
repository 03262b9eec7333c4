// The physics configuration document (layers, collision matrix, settings) and the shipped
// assets/config/physics.json.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics_config.h"

namespace sluice {
namespace {

TEST(PhysicsConfigTest, ReadsLayersTheMatrixAndSettings) {
  PhysicsLayers layers;
  PhysicsSettings settings;
  std::string error;
  // A layer's place in the array is its index, so the two empty strings hold slots 1 and 2 open
  // and "Mouth" lands on 3.
  ASSERT_TRUE(PhysicsLayers::Parse(R"({
      "layers": ["Default", "", "", "Mouth", "Lavie", "Acid"],
      "ignore": [["Mouth", "Lavie"], ["Acid", "Acid"]],
      "gravity": [0, -20], "velocityIterations": 4, "positionIterations": 2, "continuous": true
    })", layers, settings, error)) << error;
  EXPECT_EQ(layers.Find("Mouth"), 3);
  EXPECT_EQ(layers.Find("Acid"), 5);
  // Slots 1 and 2 hold empty names, yet looking up "" gives the same -1 as an unknown name.
  EXPECT_EQ(layers.Find(""), -1);
  EXPECT_EQ(layers.Find("Water"), -1);
  EXPECT_EQ(layers.NameOf(4), "Lavie");
  // The document lists the pair in one order only; both orders must come back false. A layer
  // paired with itself, as 5 is here, stops colliding with its own kind.
  EXPECT_FALSE(layers.Collides(3, 4));
  EXPECT_FALSE(layers.Collides(4, 3));
  EXPECT_FALSE(layers.Collides(5, 5));
  EXPECT_TRUE(layers.Collides(4, 5));
  EXPECT_TRUE(layers.Collides(0, 31)) << "unnamed layers collide with everything";
  // Bit n of the mask stands for layer n, so the ignored pair of 3 and 4 leaves bit 4 clear.
  EXPECT_EQ(layers.CollisionMask(3) & (1u << 4), 0u);
  EXPECT_EQ(settings.gravity, (Vec2{0, -20}));
  EXPECT_EQ(settings.velocityIterations, 4);
  EXPECT_EQ(settings.positionIterations, 2);
  EXPECT_TRUE(settings.continuous);
  EXPECT_TRUE(settings.allowSleep) << "absent keys keep their defaults";

  // The object form gives each name its index directly. The same layers and settings are passed in
  // again on purpose: "Mouth" and the 4 velocity iterations from the first document must not
  // survive a successful parse.
  ASSERT_TRUE(PhysicsLayers::Parse(R"({"layers": {"Default": 0, "Glass": 13}})", layers, settings, error)) << error;
  EXPECT_EQ(layers.Find("Glass"), 13);
  EXPECT_EQ(layers.Find("Mouth"), -1) << "a fresh table";
  EXPECT_EQ(settings.velocityIterations, PhysicsSettings{}.velocityIterations);
}

TEST(PhysicsConfigTest, RefusesBadDocumentsWithThePlaceOfTheFault) {
  // Each expected error is the path to the faulty value, a colon and the reason. A fault at the
  // root has an empty path, so its message starts with the colon.
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {
           Case{"[1, 2]", ": expected an object"},
           Case{"{\"layers\": [\"A\", 3]}", "/layers/1: expected a layer name (\"\" for an unused layer)"},
           Case{"{\"layers\": [\"A\", \"A\"]}", "/layers/1: layer name 'A' is used twice"},
           Case{"{\"layers\": {\"A\": 32}}", "/layers/A: expected a layer index from 0 to 31"},
           Case{"{\"layers\": {\"A\": 1, \"B\": 1}}", "/layers/B: layer 1 is named twice"},
           Case{"{\"layers\": [\"A\"], \"ignore\": [[\"A\", \"B\"]]}", "/ignore/0/1: unknown layer 'B'"},
           Case{"{\"ignore\": [\"A\"]}", "/ignore/0: expected a pair of layer names"},
           Case{"{\"gravity\": [0]}", "/gravity: expected [x, y]"},
           Case{"{\"velocityIterations\": 0}", "/velocityIterations: expected an integer from 1 to 100"},
           Case{"{\"continuous\": 1}", "/continuous: expected true or false"},
           Case{"{", ": not valid JSON"},
       }) {
    PhysicsLayers layers;
    // Some documents begin with a valid part, such as the "A" before the 3, so this name shows
    // whether a failed parse replaced the caller's table.
    layers.SetName(7, "kept");
    PhysicsSettings settings;
    std::string error;
    EXPECT_FALSE(PhysicsLayers::Parse(c.text, layers, settings, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(layers.Find("kept"), 7) << "left untouched";
  }
  PhysicsLayers layers;
  PhysicsSettings settings;
  std::string error;
  EXPECT_FALSE(PhysicsLayers::LoadFile("/nonexistent/physics.json", layers, settings, error));
  EXPECT_EQ(error, "/nonexistent/physics.json: cannot be read");
}

TEST(PhysicsConfigTest, TheShippedConfigurationNamesTheGamesLayers) {
  PhysicsLayers layers;
  PhysicsSettings settings;
  std::string error;
  ASSERT_TRUE(PhysicsLayers::LoadFile(PhysicsLayers::DefaultPath(), layers, settings, error)) << error;
  // The grab ray's mask 11 is layers 0, 1 and 3.
  EXPECT_EQ(layers.Find("Default"), 0);
  EXPECT_EQ(layers.Find("TransparentFX"), 1);
  EXPECT_EQ(layers.Find("Mouth"), 3);
  const char* liquids[] = {"Lavie", "Acid", "Poison", "Purple"};
  for (const char* a : liquids) {
    // Stops the test on a missing name, since Find's -1 would otherwise go into Collides as a
    // layer index.
    ASSERT_GE(layers.Find(a), 0) << a;
    EXPECT_TRUE(layers.Collides(layers.Find(a), layers.Find("Default"))) << a;
    EXPECT_TRUE(layers.Collides(layers.Find(a), layers.Find("Character"))) << a;
    EXPECT_FALSE(layers.Collides(layers.Find(a), layers.Find("Mouth"))) << a << ": sprayed from inside mouths";
    // The inner loop also reaches b equal to a, so each liquid must collide with itself too.
    for (const char* b : liquids) EXPECT_TRUE(layers.Collides(layers.Find(a), layers.Find(b))) << a << " " << b;
  }
  EXPECT_FALSE(settings.continuous);
  EXPECT_EQ(settings.gravity, (Vec2{0, -9.81f}));
}

}  // namespace
}  // namespace sluice

// Fixed pipe pieces: the shape each variant takes on creation and which of its mouths are joined.
// The fixture prefabs/FixedPieceVariants holds one copy of prefabs/FixedPiece per variant.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"
#include "game_fixture.h"
#include "liquid/im_move_able_mouth.h"
#include "pipes/im_moveable_pipe.h"

namespace sluice {
namespace {

using Joins = std::map<std::string, std::vector<std::string>>;

// Every active mouth of the piece and the mouths it lists, after the level-build join.
Joins Joined(GameObject& piece) {
  piece.GetComponent<ImMoveablePipe>()->GenerateMouthConnect();
  Joins joins;
  for (ImMoveAbleMouth* mouth : piece.GetComponentsInChildren<ImMoveAbleMouth>()) {
    std::vector<std::string>& listed = joins[mouth->Owner().Name()];
    for (auto& other : mouth->connectWaterMouth) listed.push_back(other->Owner().Name());
  }
  return joins;
}

class FixedPipeTest : public ::testing::Test {
 protected:
  FixedPipeTest() : library_(testing::FixtureRoot()) {
    library_.MakeCurrent();
    root_ = library_.Instantiate("prefabs/FixedPieceVariants");
  }
  GameObject& Piece(const char* name) { return *root_->Find(name); }
  AssetLibrary library_;
  World world_;
  GameObject* root_ = nullptr;
};

TEST_F(FixedPipeTest, EachVariantJoinsTheMouthsItShows) {
  const struct {
    const char* piece;
    Joins joins;
  } cases[] = {
      {"Two", {{"Up", {"Down"}}, {"Down", {"Up"}}}},
      {"Three", {{"Up", {"Down", "Left"}}, {"Down", {"Up", "Left"}}, {"Left", {"Up", "Down"}}}},
      {"Four",
       {{"Up", {"Down", "Left", "Right"}},
        {"Down", {"Up", "Left", "Right"}},
        {"Left", {"Up", "Down", "Right"}},
        {"Right", {"Up", "Down", "Left"}}}},
      {"Curved", {{"CurveIn", {"CurveOut"}}, {"CurveOut", {"CurveIn"}}}},
      {"Tanked", {{"TankIn", {"TankOut"}}, {"TankOut", {"TankIn"}}}},
      {"Incomplete",  // a reference missing: the authored shape and variant stay
       {{"Up", {"Down", "Left", "Right"}},
        {"Down", {"Up", "Left", "Right"}},
        {"Left", {"Up", "Down", "Right"}},
        {"Right", {"Up", "Down", "Left"}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Joined(Piece(c.piece)), c.joins) << c.piece;
  EXPECT_TRUE(Piece("Tanked").Find("Tank")->IsActiveSelf());
  EXPECT_FALSE(Piece("Tanked").Find("Normal")->IsActiveSelf());
  EXPECT_FALSE(Piece("Incomplete").Find("Curve")->IsActiveSelf());
}

TEST_F(FixedPipeTest, TheBodyAndBranchesTakeTheirAuthoredSizes) {
  GameObject& two = Piece("Two");
  EXPECT_EQ(two.Find("Normal/Up")->LocalPosition(), Vec3(0, 2, 0));
  EXPECT_EQ(two.Find("Normal/Down")->LocalPosition(), Vec3(0, -2, 0));
  EXPECT_EQ(two.Find("Normal/Body")->GetComponent<SpriteRenderer>()->size, Vec2(ImMoveablePipe::kSpriteWidth, 4));

  // The left branch at 90 degrees, 1.5 long, points to world -x; the right one of Four at -45, 2 long.
  const Vec3 left = Piece("Three").Find("Normal/Left")->Position();
  EXPECT_NEAR(left.x, 10 - 1.5f, 1e-5f);
  EXPECT_NEAR(left.y, 0, 1e-5f);
  const Vec3 right = Piece("Four").Find("Normal/Right")->Position();
  EXPECT_NEAR(right.x, 20 + 2 * std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(right.y, 2 * std::sqrt(0.5f), 1e-5f);
  EXPECT_FLOAT_EQ(Piece("Four").Find("Normal/Right")->RotationZ(), 0) << "the mouths' rotations stay";

  GameObject& incomplete = Piece("Incomplete");
  EXPECT_EQ(incomplete.Find("Normal/Up")->LocalPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(incomplete.Find("Normal/Body")->GetComponent<SpriteRenderer>()->size, Vec2(1, 1));
}

}  // namespace
}  // namespace sluice

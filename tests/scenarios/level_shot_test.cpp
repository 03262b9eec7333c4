// Level 1 rendered offscreen as a player sees it after the start: the game scene's backdrop shows
// around the pieces, and the level's pieces (a fixed pipe, the figures on their platforms) are drawn
// where the level puts them. `sluice shot --level` writes the same picture as a PNG.

#include <gtest/gtest.h>

#include "support/catalogue.h"
#include "support/run_sluice.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "core/game.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/physics/physics_world.h"
#include "engine/random.h"
#include "engine/render/screenshot.h"
#include "engine/store.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"
#include "ui/in_game_ui.h"

namespace sluice {
namespace {

constexpr int kW = 540, kH = 960;
constexpr uint64_t kSeed = 1;
constexpr float kFrame = 1.0f / 60.0f;
// The game camera at this portrait size shows 28 world units from top to bottom around the origin.
constexpr float kPxPerUnit = kH / 28.0f;
int Px(float x) { return static_cast<int>(std::lround(kW / 2.0f + x * kPxPerUnit)); }
int Py(float y) { return static_cast<int>(std::lround(kH / 2.0f - y * kPxPerUnit)); }

std::string Show(Color c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
  return buf;
}
float Chroma(Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
float Lightness(Color c) { return (c.r + c.g + c.b) / 3; }

class LevelShot : public ::testing::Test {
 protected:
  void SetUp() override {
    store_->MakeCurrent();
    library_.MakeCurrent();
    Random::Seed(kSeed);  // the figures' idle animations are drawn at random
    std::string error;
    if (!AttachOffscreenRenderer(world_, kW, kH, &error))
      GTEST_SKIP() << "no OpenGL ES 3.0 context could be made offscreen: " << error;
    ASSERT_NE(library_.LoadScene("scenes/GamePlay", &world_), nullptr);
    PhysicsWorld::Ensure(world_);
    world_.Step(kFrame);
    Game::Instance->LoadMap(1);
    ASSERT_NE(Game::Instance->currentPlayingMap.Get(), nullptr);
    image_ = CaptureFrames(world_, 30);
    ASSERT_EQ(image_.width, kW);
  }

  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  AssetLibrary library_;
  World world_;
  Image image_;
};

TEST_F(LevelShot, BackdropShowsAroundThePieces) {
  // Open wall between the pieces, and the ground strip under the platforms: pale and unsaturated.
  for (auto [x, y] : {std::pair{-2.3f, -4.0f}, {0.0f, 6.0f}, {5.5f, -4.0f}}) {
    Color c = image_.At(Px(x), Py(y));
    EXPECT_GT(Lightness(c), 0.75f) << "(" << x << ", " << y << ") " << Show(c);
    EXPECT_LT(Chroma(c), 0.12f) << "(" << x << ", " << y << ") " << Show(c);
  }
}

TEST_F(LevelShot, PiecesAreDrawnWhereTheLevelPutsThem) {
  // FixedPipe2 stands at (-0.3, 1.3): its steel body, darker and bluer than the wall, fills its
  // 1.25-unit width; beside it the wall shows again.
  Color pipe = image_.At(Px(0.1f), Py(1.3f));
  Color wall = image_.At(Px(2.6f), Py(-2.5f));
  EXPECT_LT(Lightness(pipe), Lightness(wall) - 0.08f) << "pipe " << Show(pipe) << " wall " << Show(wall);
  EXPECT_GT(pipe.b, pipe.r) << Show(pipe);

  // The player's blue shirt at (-5.5, -8.6) and the enemy's black mask above its neck at (-0.3, -8.6),
  // sampled at its middle: the idle animation moves the head a little.
  Color shirt = image_.At(Px(-5.75f), Py(-8.75f));
  EXPECT_GT(shirt.b, shirt.r + 0.3f) << "shirt " << Show(shirt);
  Color mask = image_.At(Px(-0.3f), Py(-8.6f + 0.8f));
  EXPECT_LT(Lightness(mask), 0.3f) << "mask " << Show(mask);

  // The platform under the player: steel, below the figure's feet at y = -9.8.
  Color platform = image_.At(Px(-5.5f), Py(-10.3f));
  EXPECT_LT(Lightness(platform), 0.75f) << "platform " << Show(platform);
}

// A level's HUD fades in when the level loads; a shot finishes the fade of every screen before its
// picture, so that a shot of the first frames shows the HUD whole, and a hiding screen gone.
TEST(LevelShotFade, FinishFadeJumpsARunningFadeToItsEnd) {
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library;
  library.MakeCurrent();
  World world;
  ASSERT_NE(library.LoadScene("scenes/GamePlay", &world), nullptr);
  PhysicsWorld::Ensure(world);
  world.Step(kFrame);
  Game::Instance->LoadMap(1);
  world.Step(kFrame);
  InGameUI* hud = Game::Instance->inGameUI.Get();
  ASSERT_TRUE(hud && hud->ta);
  TweenAlpha& fade = *hud->ta;
  ASSERT_TRUE(fade.IsPlaying());
  EXPECT_LT(fade.Value(), 0.5f) << "one frame into its half-second fade";
  hud->FinishFade();
  EXPECT_FALSE(fade.IsPlaying());
  EXPECT_FLOAT_EQ(fade.Value(), 1.0f);
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(fade.Value(), 1.0f) << "a finished fade stays where it ended";

  hud->Hide();
  world.Step(kFrame);
  hud->FinishFade();
  EXPECT_FLOAT_EQ(fade.Value(), 0.0f) << "a hiding screen's fade ends transparent";
  hud->FinishFade();  // nothing runs: nothing changes
  EXPECT_FLOAT_EQ(fade.Value(), 0.0f);
}

// `sluice shot --level` starts the level the way `sluice sim --level` does and writes a PNG; a level
// outside the catalogue is refused with the same reason.
TEST(LevelShotCommand, WritesThePngOrRefusesAnUnknownLevel) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "sluice_level_shot_test.png";
  std::filesystem::remove(out);
  auto run = [&](const std::string& args, const std::string& assetRoot = "") {
    testing_support::CommandRun r =
        testing_support::RunSluice("shot " + args + " --out " + out.string(), true, assetRoot);
    return std::pair{r.exitCode, r.out};
  };

  auto [code, text] = run("--level 1 --frames 2 --size 270x480");
  if (code == 1 && text.find("cannot render offscreen") != std::string::npos) GTEST_SKIP() << text;
  ASSERT_EQ(code, 0) << text;
  std::ifstream png(out, std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_NE(text.find("270x480 after 2 frames"), std::string::npos) << text;

  std::filesystem::remove(out);
  testing_support::ThreeLevelAssets three;
  auto [refused, why] = run("--level 4", three.Path().string());
  EXPECT_EQ(refused, 1) << why;
  EXPECT_NE(why.find("data/ReferenceData.json: /fields/stringOfMaps: level 4 is not in the catalogue (levels 1 to 3)"),
            std::string::npos)
      << why;
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace sluice

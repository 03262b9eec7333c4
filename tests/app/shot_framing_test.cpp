// `sluice shot` frames the game's cameras for the picture's size from the scene load on, as the game
// does for its window: the world of the game scene on a 9:20 picture, before any level load frames it
// again, shows the floor where a 9:20 screen shows it.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <string>

#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;
using testing_support::TempRoot;

TEST(ShotFraming, TheGameSceneIsFramedForThePictureFromItsLoad) {
  TempRoot dir;
  const std::string png = (dir.Path() / "tutorial.png").string();
  // A fresh store: the tutorial's level stands alone one second in (the menu has faded, the curtain
  // and the zoom come later), framed only by the camera controller's creation.
  CommandRun r = RunSluice("shot --scene scenes/GamePlay --size 1080x2400 --frames 60 --out '" + png + "'", true);
  if (r.exitCode == 1 && r.out.find("cannot render offscreen") != std::string::npos) GTEST_SKIP() << r.out;
  ASSERT_EQ(r.exitCode, 0) << r.out;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(w, 1080);
  ASSERT_EQ(h, 2400);
  auto luminance = [&](int x, int y) {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  };
  // Orthographic size 17.5 on 9:20: the floor's top (y = -10) at 27.5 / 35 of the height (1886 px),
  // the ground's dark body below it. Framed as 9:16 (size 14) the floor would stand at 2057 px, with
  // the light lab wall at this row.
  EXPECT_LT(luminance(1000, 1990), 0.6);
  EXPECT_GT(luminance(1000, 1800), 0.75) << "the lab wall above the floor";
  stbi_image_free(pixels);
}

}  // namespace
}  // namespace sluice

// The atlas pages' mipmaps (made on the CPU by the GL backend): a sprite of one-texel black and white
// stripes drawn at about a quarter of its size must come out an even grey, which only a complete and
// averaged chain gives (level 0 alone, sampled at a non-integer step, shows the stripes; a missing
// level leaves the texture incomplete and black). The bit-exact match with the driver's own filter is
// checked by comparing screenshots (docs/performance.md).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite_renderer.h"
#include "engine/window.h"
#include "engine/world.h"

namespace sluice {
namespace {

// A target 1920 / 8 pixels high rasterizes art at an eighth: eight art pixels make a texel.
constexpr int kW = 120, kH = 240;
constexpr int kArtPerTexel = 8;
constexpr int kStripes = 64;        // texels across the sprite, one stripe each
constexpr float kDrawnPixels = 17;  // the sprite's drawn edge: 64 texels over 17 pixels
constexpr float kPixelsPerUnit = 10;

TEST(Mipmaps, AMinifiedStripedSpriteIsAnEvenGrey) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "sluice_mipmap_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream svg(dir / "stripes.svg");
    // Centred on the viewBox origin, the sprite's pivot.
    const int art = kStripes * kArtPerTexel, half = art / 2;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << art << "\" height=\"" << art << "\" viewBox=\""
        << -half << " " << -half << " " << art << " " << art << "\"><rect x=\"" << -half << "\" y=\"" << -half
        << "\" width=\"" << art << "\" height=\"" << art << "\" fill=\"#000000\"/>";
    for (int i = 0; i < kStripes; i += 2)
      svg << "<rect x=\"" << i * kArtPerTexel - half << "\" y=\"" << -half << "\" width=\"" << kArtPerTexel
          << "\" height=\"" << art
          << "\" fill=\"#FFFFFF\"/>";
    svg << "</svg>";
  }
  World world;
  WindowOptions wo;
  wo.width = kW;
  wo.height = kH;
  wo.hidden = true;
  wo.resizable = false;
  std::string error;
  auto window = Window::Open(wo, &error);
  if (!window) GTEST_SKIP() << "no OpenGL ES 3.0 context could be made offscreen: " << error;
  RendererOptions ro;
  ro.targetWidth = kW;
  ro.targetHeight = kH;
  ro.spriteDirectory = dir.string();
  ro.gui = false;
  ASSERT_NE(Renderer::Attach(world, std::move(window), ro, &error), nullptr) << error;

  GameObject* cam = world.CreateObject("Camera");
  cam->SetPosition({0, 0, -10});
  auto* c = cam->AddComponent<Camera>();
  c->orthographicSize = kH / (2 * kPixelsPerUnit);
  c->backgroundColor = {1, 0, 0, 1};
  auto* s = world.CreateObject("Stripes")->AddComponent<SpriteRenderer>();
  s->sprite = "stripes";
  s->size = {kDrawnPixels / kPixelsPerUnit, kDrawnPixels / kPixelsPerUnit};

  const Image shot = CaptureFrames(world, 1);
  ASSERT_FALSE(shot.Empty());
  // The inner pixels, clear of the sprite's edges.
  float lo = 1, hi = 0;
  for (int y = kH / 2 - 5; y <= kH / 2 + 5; ++y)
    for (int x = kW / 2 - 5; x <= kW / 2 + 5; ++x) {
      const Color p = shot.At(x, y);
      EXPECT_NEAR(p.r, p.g, 0.02f) << "grey, not the background, at " << x << "," << y;
      lo = std::min(lo, p.r);
      hi = std::max(hi, p.r);
    }
  EXPECT_NEAR(lo, 0.5f, 0.06f);
  EXPECT_NEAR(hi, 0.5f, 0.06f);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sluice

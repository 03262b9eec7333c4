#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sluice {
namespace {

TEST(SpriteAtlas, ReadsTheArtSizeAndThePivotFromTheSvgFrame) {
  struct Case {
    const char* svg;
    Vec2 size, pivot;
  };
  // The pivot is where the SVG origin lies in the frame, as fractions from the bottom left. For
  // "-64 -128 128 128" that is 64 / 128 = 0.5 across and 128 / 128 = 1 down from the top, so 0
  // from the bottom. Without a viewBox the origin is the top left corner, (0, 1).
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="64" viewBox="-64 -32 128 64">)", {128, 64},
       {0.5f, 0.5f}},
      // Bottom-centre pivot: the origin sits on the lower edge (SVG y points down).
      {R"(<svg width="128px" height="128px" viewBox="-64 -128 128 128">)", {128, 128}, {0.5f, 0}},
      {R"(<?xml version="1.0"?><svg viewBox="0,0,40,20" xmlns="http://www.w3.org/2000/svg">)", {40, 20}, {0, 1}},
      {R"(<svg
            height="10" width="30">)", {30, 10}, {0, 1}},
  };
  for (const Case& c : cases) {
    Vec2 size, pivot;
    ASSERT_TRUE(SpriteAtlas::ReadSvgFrame(c.svg, size, pivot)) << c.svg;
    EXPECT_EQ(size, c.size) << c.svg;
    EXPECT_NEAR(pivot.x, c.pivot.x, 1e-6f) << c.svg;
    EXPECT_NEAR(pivot.y, c.pivot.y, 1e-6f) << c.svg;
  }
  Vec2 size, pivot;
  // A percentage gives no size in pixels, and there is no viewBox to take one from.
  EXPECT_FALSE(SpriteAtlas::ReadSvgFrame("<svg width=\"100%\">", size, pivot));
  EXPECT_FALSE(SpriteAtlas::ReadSvgFrame("<html>", size, pivot));
}

std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
  return px;
}

// Reads a page pixel at a sprite's texture coordinate.
const uint8_t* At(const SpriteAtlas& atlas, const Sprite& s, float fu, float fv) {
  const auto& page = atlas.Pages()[static_cast<size_t>(s.page)];
  // The fractions must stay below 1, since exactly 1 would address the pixel just past the sprite.
  int x = static_cast<int>((s.u0 + (s.u1 - s.u0) * fu) * page.width);
  int y = static_cast<int>((s.v0 + (s.v1 - s.v0) * fv) * page.height);
  return page.rgba.data() + (static_cast<size_t>(y) * page.width + x) * 4;
}

TEST(SpriteAtlas, PacksSmallSpritesTogetherWithoutOverlapAndPremultiplies) {
  SpriteAtlas atlas;
  // Widths run from 30 to 69 and heights from 20 to 59 in scrambled order, so the packer gets
  // mixed shapes. Red is 5 x i, which ties a sprite's pixels to its index.
  for (int i = 0; i < 40; ++i)
    atlas.AddImage("s" + std::to_string(i), 30 + i, 20 + (i * 7) % 40,
                   Solid(30 + i, 20 + (i * 7) % 40, static_cast<uint8_t>(i * 5), 200, 100, 128), {1, 1});
  atlas.AddImage("big", 700, 600, Solid(700, 600, 255, 0, 0, 255), {7, 6});
  atlas.Pack();
  const Sprite* big = atlas.Find("big");
  ASSERT_NE(big, nullptr);
  std::vector<const Sprite*> small;
  for (int i = 0; i < 40; ++i) small.push_back(atlas.Find("s" + std::to_string(i)));
  for (const Sprite* s : small) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->page, small[0]->page) << "small sprites share a page so they batch";
    EXPECT_NE(s->page, big->page) << "a large sprite has a page of its own";
  }
  for (size_t a = 0; a < small.size(); ++a)
    for (size_t b = a + 1; b < small.size(); ++b) {
      const Sprite &x = *small[a], &y = *small[b];
      // Two rectangles are apart if one ends before the other starts on either axis; sharing an
      // edge is allowed.
      bool apart = x.u1 <= y.u0 || y.u1 <= x.u0 || x.v1 <= y.v0 || y.v1 <= x.v0;
      EXPECT_TRUE(apart) << x.name << " overlaps " << y.name;
    }
  // Content: premultiplied by alpha (200 x 128 / 255 = 100), at the centre and right at the corner.
  for (float f : {0.5f, 0.001f, 0.999f}) {
    const uint8_t* p = At(atlas, *small[7], f, f);
    // Sprite 7 has red 35: 35 x 128 = 4480, which is 17 x 255 with 145 left over. That is more
    // than 127, so it rounds up to 18.
    EXPECT_EQ(p[0], 35 * 128 / 255 + (35 * 128 % 255 > 127));
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[3], 128);
  }
  EXPECT_EQ(atlas.Find("missing"), nullptr);
  EXPECT_NE(atlas.Find("_white"), nullptr) << "built-ins survive packing";
}

// A shared page ends a row step below its lowest sprite: a page filled to its full edge keeps it, the
// next one (three sprites in one row) is cut, and its sprites still read their own pixels.
TEST(SpriteAtlas, CutsASharedPageBelowItsContent) {
  SpriteAtlas atlas;
  SpriteAtlas::Options o;
  o.pageSize = 1024;
  o.padding = 4;
  atlas.Build(o);
  constexpr int kEdge = 240;  // 248 with its padding: 4 x 4 fill a 1024 page, and are small there
  for (int i = 0; i < 19; ++i)
    atlas.AddImage("s" + std::to_string(i), kEdge, kEdge, Solid(kEdge, kEdge, static_cast<uint8_t>(10 * i), 0, 0, 255),
                   {1, 1});
  atlas.Pack();
  ASSERT_EQ(atlas.Pages().size(), 2u);
  EXPECT_EQ(atlas.Pages()[0].width, 1024);
  EXPECT_EQ(atlas.Pages()[0].height, 1024);
  const auto& cut = atlas.Pages()[1];
  EXPECT_EQ(cut.width, 1024);
  EXPECT_EQ(cut.height, kSharedPageRowStep) << "one row of 248-pixel sprites, rounded up to a row step";
  EXPECT_EQ(cut.rgba.size(), static_cast<size_t>(cut.width) * cut.height * 4);
  int onCut = 0;
  for (int i = 0; i < 19; ++i) {
    const Sprite* s = atlas.Find("s" + std::to_string(i));
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->v1, 1.0f);
    for (float f : {0.01f, 0.5f, 0.99f}) EXPECT_EQ(At(atlas, *s, f, f)[0], 10 * i) << s->name;
    onCut += s->page == 1;
  }
  EXPECT_GE(onCut, 3);
}

// A fresh folder `dir` holding "dot" (a red disc, 64 art pixels) and "sky" (a green 540x960 page).
void WriteDotAndSky(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "dot.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="-32 -32 64 64">
  <circle cx="0" cy="0" r="30" fill="#FF0000"/></svg>)";
  std::ofstream(dir / "sky.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="540" height="960" viewBox="-270 -480 540 960">
  <rect x="-270" y="-480" width="540" height="960" fill="#00FF00"/></svg>)";
}

TEST(SpriteAtlas, BuildsFromAFolderAndRasterizesLargeArtOnFirstUse) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "sluice_atlas_test";
  WriteDotAndSky(dir);
  std::ofstream(dir / "broken.svg") << "not an svg";

  SpriteAtlas atlas;
  SpriteAtlas::Options o;
  o.directory = dir.string();
  o.scale = 0.5f;
  o.pageSize = 512;
  o.density = {{"sk", "y", 2}};
  EXPECT_EQ(atlas.Build(o), 2);

  const Sprite* dot = atlas.Find("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->pixelWidth, 32);
  EXPECT_NEAR(dot->size.x, 64 / kSvgPixelsPerUnit, 1e-6f);
  const uint8_t* centre = At(atlas, *dot, 0.5f, 0.5f);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[3], 255);
  EXPECT_EQ(At(atlas, *dot, 0.02f, 0.02f)[3], 0) << "transparent outside the circle";

  size_t pagesBefore = atlas.Pages().size();
  int announced = -1;
  atlas.onNewPage = [&](int page) { announced = page; };
  const Sprite* sky = atlas.Find("sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(atlas.Pages().size(), pagesBefore + 1);
  EXPECT_EQ(announced, sky->page);
  EXPECT_EQ(sky->pixelWidth, 540) << "scale 0.5 x density 2";
  EXPECT_EQ(sky->pixelHeight, 960);
  EXPECT_EQ(At(atlas, *sky, 0.5f, 0.5f)[1], 255);
  EXPECT_EQ(atlas.Find("sky"), sky);
  EXPECT_EQ(atlas.Pages().size(), pagesBefore + 1) << "rasterized once";
  fs::remove_all(dir);
}

// The renderer's way of holding an atlas: sources freed as they are packed, pages freed once
// uploaded. Sprites keep their places, and art rasterized on first use still comes in with pixels.
TEST(SpriteAtlas, FreesSourcesAsItPacksAndPagesOnRelease) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "sluice_atlas_release_test";
  WriteDotAndSky(dir);

  SpriteAtlas atlas;
  SpriteAtlas::Options o;
  o.directory = dir.string();
  o.pageSize = 512;
  o.keepSources = false;
  ASSERT_EQ(atlas.Build(o), 2);
  const Sprite* dot = atlas.Find("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(At(atlas, *dot, 0.5f, 0.5f)[0], 255) << "the page holds the pixels of a freed source";
  const Sprite before = *dot;
  const auto& page = atlas.Pages()[static_cast<size_t>(dot->page)];
  const int width = page.width, height = page.height;

  atlas.ReleasePixels();
  EXPECT_TRUE(page.rgba.empty());
  EXPECT_EQ(page.width, width);
  EXPECT_EQ(page.height, height);
  dot = atlas.Find("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->page, before.page);
  EXPECT_EQ(dot->u0, before.u0);
  EXPECT_EQ(dot->v1, before.v1);

  const Sprite* sky = atlas.Find("sky");
  ASSERT_NE(sky, nullptr) << "first-use art rasterizes from its file after a release";
  EXPECT_EQ(At(atlas, *sky, 0.5f, 0.5f)[1], 255);

  atlas.Pack();  // packing again without a Build: the freed sprites come out blank, not garbage
  dot = atlas.Find("dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(At(atlas, *dot, 0.5f, 0.5f)[3], 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sluice

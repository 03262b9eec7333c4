// Renders small fixture scenes offscreen (SDL_VIDEODRIVER=offscreen) and checks pixels where shapes
// and text must be. Skips only when no OpenGL ES context can be made at all.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gui/gui.h"
#include "engine/render/bezier_path.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/world.h"

namespace sluice {
namespace {

// 120 x 200 pixels over a 6 x 10 world view centred on the origin: 20 pixels per unit.
constexpr int kW = 120, kH = 200;
constexpr float kPxPerUnit = 20;
int Px(float x) { return static_cast<int>(std::floor((x + 3) * kPxPerUnit)); }
int Py(float y) { return static_cast<int>(std::floor((5 - y) * kPxPerUnit)); }

const Color kSky = Color::Hex(0xF0F0F0);
const Color kRed = Color::Hex(0xE02020), kBlue = Color::Hex(0x2040E0), kGreen = Color::Hex(0x20A040),
            kYellow = Color::Hex(0xF0D020), kInk = Color::Hex(0x101010), kMagenta = Color::Hex(0xFF00FF);

bool Near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

std::string Show(Color c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f, %.2f)", c.r, c.g, c.b, c.a);
  return buf;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    renderer_ = AttachOffscreenRenderer(world_, kW, kH, &error);
    if (!renderer_) GTEST_SKIP() << "no OpenGL ES 3.0 context could be made offscreen: " << error;
  }

  Camera* AddCamera(float size, Color background) {
    GameObject* o = world_.CreateObject("Camera");
    o->SetPosition({0, 0, -10});
    auto* c = o->AddComponent<Camera>();
    c->orthographicSize = size;
    c->backgroundColor = background;
    return c;
  }

  SpriteRenderer* Square(Vec2 pos, float size, Color color, int order, float z = 0, int layer = 0) {
    GameObject* o = world_.CreateObject("Square");
    o->SetPosition({pos.x, pos.y, z});
    o->SetLayer(layer);
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = "_white";
    s->size = {size, size};
    s->color = color;
    s->sortingOrder = order;
    return s;
  }

  World world_;
  Renderer* renderer_ = nullptr;
};

// A GUI overlay drawing a label in the top strip, as the frame-time overlay does.
class TopLabel : public Component {
  SLUICE_COMPONENT(TopLabel)
 public:
  void OnGUI() override { Gui::Label({0, 0, kW, 24}, "888888", 24, {1, 0, 0, 1}, TextAnchor::UpperLeft); }
};

TEST_F(ScreenshotTest, ShapesTextAndOverlaysLandWhereTheyMust) {
  Camera* cam = AddCamera(5, kSky);
  cam->cullingMask = ~(1 << 9);
  // Order beats creation: blue is made first but has the higher sorting order.
  Square({-0.5f, 2.5f}, 2, kBlue, 1);
  Square({-1.5f, 2.5f}, 2, kRed, 0);
  // Same order: the nearer square (smaller z) is drawn over the farther one.
  Square({1.5f, 2.5f}, 1.5f, kGreen, 0, -1);
  Square({2.0f, 2.5f}, 1.5f, kYellow, 0, 1);
  // On a layer the camera's culling mask leaves out.
  Square({2.3f, 0.3f}, 0.8f, kMagenta, 5, 0, 9);

  GameObject* pipe = world_.CreateObject("Pipe");
  auto* path = pipe->AddComponent<BezierPath>();
  for (int i = 0; i < 4; ++i) path->SetPoint(i, {-2.0f + 4.0f * i / 3, -1.5f, 0});
  auto* tube = pipe->AddComponent<TubeMesh>();
  tube->width = 1;
  tube->color = kGreen;
  tube->Rebuild();

  GameObject* lineObj = world_.CreateObject("Line");
  auto* line = lineObj->AddComponent<LineRenderer>();
  line->positions = {{-2, -3, 0}, {2, -3, 0}};
  line->widthCurve = WidthCurve{{0, 0.3f}, {1, 0.9f}};
  line->color = line->endColor = kInk;

  GameObject* fx = world_.CreateObject("Particles");
  fx->SetPosition({-2, -4.3f, 0});
  auto* ps = fx->AddComponent<ParticleEffect>();
  ps->Stop();
  ps->sprite = "_white";
  ps->speed = 0;
  ps->spreadAngle = 0;
  ps->emissionRate = 0;
  ps->burstCount = 5;
  ps->lifetime = 10;
  ps->startSize = 0.5f;
  ps->SetStartColor(kBlue);
  ps->Play();
  EXPECT_EQ(ps->ParticleCount(), 5);

  GameObject* labelObj = world_.CreateObject("Label");
  labelObj->SetPosition({0, 0.3f, 0});
  auto* label = labelObj->AddComponent<TextRenderer>();
  label->text = "[101010]88";
  label->fontSize = 1.6f;
  label->color = kRed;

  world_.CreateObject("Overlay")->AddComponent<TopLabel>();

  Image img = CaptureFrames(world_, 2);
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  img.WritePng(::testing::TempDir() + "render_screenshot_test.png");

  struct Probe {
    const char* what;
    Vec2 at;
    Color want;
  };
  const Probe probes[] = {
      {"background", {2.8f, -4.8f}, kSky},
      {"red square alone", {-2.2f, 2.5f}, kRed},
      {"blue over red (higher order)", {-1.0f, 2.5f}, kBlue},
      {"green over yellow (nearer)", {1.9f, 2.5f}, kGreen},
      {"yellow alone", {2.6f, 2.5f}, kYellow},
      {"culled square", {2.3f, 0.3f}, kSky},
      {"tube middle", {0, -1.5f}, kGreen},
      {"tube edge inside", {0, -1.9f}, kGreen},
      {"outside the tube", {0, -2.2f}, kSky},
      {"thick end of the line", {1.9f, -3.35f}, kInk},
      {"thin end of the line is thin", {-1.9f, -3.35f}, kSky},
      {"particles", {-2, -4.3f}, kBlue},
  };
  for (const Probe& p : probes) {
    Color got = img.At(Px(p.at.x), Py(p.at.y));
    EXPECT_TRUE(Near(got, p.want)) << p.what << ": got " << Show(got) << ", want " << Show(p.want);
  }

  // The label: dark ink (its tag) inside its block, and none of the label's base red anywhere.
  Vec2 lo = label->BlockMin() + Vec2{0, 0.3f}, hi = label->BlockMax() + Vec2{0, 0.3f};
  int ink = 0, red = 0;
  for (int y = Py(hi.y); y <= Py(lo.y); ++y)
    for (int x = Px(lo.x); x <= Px(hi.x); ++x) {
      Color c = img.At(x, y);
      ink += Near(c, kInk, 0.15f);
      red += Near(c, kRed, 0.15f);
    }
  EXPECT_GT(ink, 40) << "glyph pixels of \"88\"";
  EXPECT_EQ(red, 0) << "the colour tag overrides the label colour";

  // The immediate-mode overlay: red glyph pixels in the top strip, where the scene is plain sky.
  int overlay = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < kW; ++x) {
      Color c = img.At(x, y);
      overlay += c.r > 0.8f && c.g < 0.3f && c.b < 0.3f;
    }
  EXPECT_GT(overlay, 30) << "the GUI label in the top strip";
}

TEST_F(ScreenshotTest, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera* main = AddCamera(5, kSky);
  Square({-1.5f, 3}, 2, kRed, 0);
  // A second camera drawn later (higher depth) into the bottom-right quarter, zoomed in on the red
  // square, clearing its viewport first.
  Camera* inset = AddCamera(1, kMagenta);
  inset->Owner().SetPosition({-1.5f, 3, -10});
  inset->depth = 1;
  inset->viewportRect = {0.5f, 0, 0.5f, 0.5f};
  main->depth = 0;
  // A third camera that only clears nothing and draws nothing changes nothing.
  Camera* idle = AddCamera(5, kBlue);
  idle->clearFlags = CameraClearFlags::Nothing;
  idle->cullingMask = 0;
  idle->depth = 2;

  Image img = CaptureFrames(world_, 1);
  EXPECT_TRUE(Near(img.At(kW - 1, 0), kSky)) << Show(img.At(kW - 1, 0));
  // In the inset the red square fills the whole view (it is 2 units wide, the inset shows 1.2 x 2).
  EXPECT_TRUE(Near(img.At(kW * 3 / 4, kH * 3 / 4), kRed)) << Show(img.At(kW * 3 / 4, kH * 3 / 4));
  // The main view still shows the square at its place.
  EXPECT_TRUE(Near(img.At(Px(-1.5f), Py(3)), kRed));
  // The upper half of the inset's column is the main view: sky there.
  EXPECT_TRUE(Near(img.At(kW * 3 / 4, kH / 4), kSky));
  EXPECT_EQ(renderer_->Stats().cameras, 3);
}

// The UI toolkit's widgets are drawn in screen pixels over every camera, whatever the world's
// sorting orders.
TEST_F(ScreenshotTest, UiWidgetsDrawOverTheWorldAtTheirPixelRects) {
  AddCamera(5, kSky);
  Square({0, -2.5f}, 4, kRed, 1000);
  GameObject* canvas = world_.CreateObject("Canvas");
  UiRoot* root = canvas->AddComponent<UiRoot>();
  root->referenceSize = {kW, kH};  // one reference pixel per screen pixel
  root->columnAspect = 0;
  GameObject* button = world_.CreateObject("Button", canvas);
  button->SetLocalPosition({0, -50, 0});
  UiRect::Ensure(*button).size = {40, 30};
  button->AddComponent<UiSprite>()->color = kGreen;  // no sprite name: a plain rectangle
  GameObject* caption = world_.CreateObject("Caption", button);
  UiRect::Ensure(*caption).SetStretch();
  auto* label = caption->AddComponent<UiLabel>();
  label->text = "[101010]88";
  label->fontSize = 24;

  Image img = CaptureFrames(world_, 1);
  // The rect spans x 40..80 and y 135..165 (centre 50 pixels below the screen's centre).
  EXPECT_TRUE(Near(img.At(42, 137), kGreen)) << Show(img.At(42, 137));
  EXPECT_TRUE(Near(img.At(78, 163), kGreen)) << Show(img.At(78, 163));
  EXPECT_TRUE(Near(img.At(37, 150), kRed)) << "the world square around it: " << Show(img.At(37, 150));
  EXPECT_TRUE(Near(img.At(60, 130), kRed)) << Show(img.At(60, 130));
  int ink = 0;
  for (int y = 135; y < 165; ++y)
    for (int x = 40; x < 80; ++x) ink += Near(img.At(x, y), kInk, 0.15f);
  EXPECT_GT(ink, 20) << "the label's glyphs inside the button";
}

TEST_F(ScreenshotTest, ThousandsOfDropletsAndTubesAreAHandfulOfDrawCalls) {
  AddCamera(14, kSky);
  const char* kinds[] = {"droplet_lavie", "droplet_acid", "droplet_poison", "droplet_purple"};
  for (int i = 0; i < 2000; ++i) {
    GameObject* d = world_.CreateObject("Droplet");
    d->SetPosition({-7 + 14.0f * (i % 50) / 50, -13 + 26.0f * static_cast<float>(i / 50) / 40, 0});
    auto* s = d->AddComponent<SpriteRenderer>();
    s->sprite = kinds[i % 4];
    s->size = {0.36f, 0.36f};
    s->sortingOrder = 30;
  }
  for (int i = 0; i < 10; ++i) {
    GameObject* p = world_.CreateObject("Tube");
    auto* path = p->AddComponent<BezierPath>();
    for (int k = 0; k < 4; ++k) path->SetPoint(k, {-5.0f + 10.0f * k / 3, -10.0f + 2 * i + (k % 2), 0});
    auto* tube = p->AddComponent<TubeMesh>();
    tube->sprite = "pipe_elastic_body_orange";
    tube->SetSortingOrder(20);
    tube->Rebuild();
  }
  CaptureFrames(world_, 1);
  const RenderStats& s = renderer_->Stats();
  EXPECT_EQ(s.items, 2010);
  // One draw call per atlas page at most (the art fits one or two pages).
  EXPECT_GE(s.drawCalls, 1);
  EXPECT_LE(s.drawCalls, 2) << "droplets and tubes must batch";
}

}  // namespace
}  // namespace sluice

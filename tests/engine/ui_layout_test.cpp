#include <gtest/gtest.h>

#include "engine/ui/panel.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {
namespace {

void ExpectRect(const UiRectF& r, UiRectF e, const char* what) {
  EXPECT_NEAR(r.x, e.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, e.y, 1e-3f) << what;
  EXPECT_NEAR(r.w, e.w, 1e-3f) << what;
  EXPECT_NEAR(r.h, e.h, 1e-3f) << what;
}

// The initializers depend on declaration order: world must exist before canvas, and canvas before
// root.
struct UiLayoutFixture : ::testing::Test {
  World world;
  GameObject* canvas = world.CreateObject("canvas");
  UiRoot* root = canvas->AddComponent<UiRoot>();
  UiDrawList list;

  // A null parent means the canvas. The name doubles as the sprite name, which is the key Quad
  // searches for, so names within one test need to differ.
  GameObject* Sprite(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject* o = world.CreateObject(name, parent ? parent : canvas);
    o->SetLocalPosition({pos.x, pos.y, 0});
    UiRect::Ensure(*o).size = size;
    o->AddComponent<UiSprite>()->sprite = name;
    return o;
  }
  // Returns the first match, or null when nothing was drawn under that name. The pointer is into
  // list.quads, so fetch it again after another Collect.
  const UiQuad* Quad(const std::string& sprite) const {
    for (auto& q : list.quads)
      if (q.sprite == sprite) return &q;
    return nullptr;
  }
  void Collect(Vec2 screen) { CollectUiDrawList(world, screen, list); }
};

TEST_F(UiLayoutFixture, ReferencePixelsScaleToTheScreen) {
  Sprite("box", nullptr, {100, 50}, {200, 100});
  GameObject* bar = Sprite("bar", nullptr, {0, 0}, {1080, 200});
  UiRect& r = *bar->GetComponent<UiRect>();
  r.SetAnchor({0.5f, 1});
  r.pivot = {0.5f, 1};
  GameObject* curtain = Sprite("curtain", nullptr, {0, 0}, {});
  curtain->GetComponent<UiRect>()->SetStretch();

  // A 540x960 window is the reference at half scale.
  Collect({540, 960});
  ExpectRect(Quad("box")->rect, {270, 430, 100, 50}, "box");
  ExpectRect(Quad("bar")->rect, {0, 0, 540, 100}, "bar at the top edge");
  ExpectRect(Quad("curtain")->rect, {0, 0, 540, 960}, "curtain");

  // A landscape window without the column: Fit matches the height, the canvas widens, the top anchor
  // still holds.
  root->columnAspect = 0;
  Collect({1920, 1080});
  const float s = 1080.0f / 1920.0f;
  ExpectRect(Quad("bar")->rect, {960 - 540 * s, 0, 1080 * s, 200 * s}, "bar, landscape");
  ExpectRect(Quad("curtain")->rect, {0, 0, 1920, 1080}, "curtain, landscape");

  // MatchWidth on the same window: the reference width fills it and the canvas is short.
  root->scaleMode = UiScaleMode::MatchWidth;
  Collect({1920, 1080});
  const float w = 1920.0f / 1080.0f;
  ExpectRect(Quad("box")->rect, {960, 540 - 100 * w, 200 * w, 100 * w}, "box, match width");
  ExpectRect(Quad("bar")->rect, {0, 0, 1920, 200 * w}, "bar, match width");
}

TEST_F(UiLayoutFixture, ScaleAndPivotOfParentsCarryDown) {
  GameObject* group = world.CreateObject("group", canvas);  // no rect: a plain grouping object
  group->SetLocalPosition({-100, 0, 0});
  group->SetLocalScale({2, 2, 1});
  GameObject* corner = Sprite("corner", group, {10, 10}, {50, 20});
  // With the pivot at the bottom left, the position names that corner, so the rect grows right and
  // up from it.
  corner->GetComponent<UiRect>()->pivot = {0, 0};
  // A child anchored to its parent's top-right corner.
  GameObject* panelObj = Sprite("frame", nullptr, {0, 0}, {400, 300});
  GameObject* pin = Sprite("pin", panelObj, {0, 0}, {20, 20});
  pin->GetComponent<UiRect>()->SetAnchor({1, 1});

  Collect({1080, 1920});
  // Pivot at canvas (-100 + 2*10, 2*10) = (-80, 20); size doubled.
  ExpectRect(Quad("corner")->rect, {540 - 80, 960 - 20 - 40, 100, 40}, "corner");
  // The frame's top-right corner is 200 right of and 150 above the canvas centre, at screen (740,
  // 810). The pin is centred there, so its own corner is 10 less on both axes.
  ExpectRect(Quad("pin")->rect, {540 + 200 - 10, 960 - 150 - 10, 20, 20}, "pin");
}

TEST_F(UiLayoutFixture, AlphaMultipliesThroughNestedPanelsAndWidgets) {
  GameObject* outer = world.CreateObject("outer", canvas);
  outer->AddComponent<Panel>()->alpha = 0.5f;
  GameObject* inner = world.CreateObject("inner", outer);
  inner->AddComponent<Panel>()->alpha = 0.5f;
  GameObject* button = Sprite("button", inner, {0, 0}, {100, 100});
  auto* bs = button->GetComponent<UiSprite>();
  bs->color = Color(1, 1, 1, 0.8f);  // the sprite's own tint: not passed down
  bs->alpha = 0.5f;                  // the widget's alpha: passed down
  GameObject* caption = world.CreateObject("caption", button);
  UiRect::Ensure(*caption).size = {100, 40};
  auto* label = caption->AddComponent<UiLabel>();
  label->text = "Turn: [FF4747]1/5";
  label->fontSize = 40;
  Sprite("sibling", outer, {0, 0}, {10, 10});

  Collect({1080, 1920});
  // Two panels, the tint and the widget alpha multiply to 0.1.
  EXPECT_NEAR(Quad("button")->color.a, 0.5f * 0.5f * 0.8f * 0.5f, 1e-5f);
  EXPECT_NEAR(Quad("sibling")->color.a, 0.5f, 1e-5f);
  ASSERT_EQ(list.texts.size(), 1u);
  const UiText& t = list.texts[0];
  // The caption takes 0.5 * 0.5 * 0.5 = 0.125; the button's tint of 0.8 is left out.
  EXPECT_NEAR(t.color.a, 0.125f, 1e-5f);
  ASSERT_EQ(t.runs.size(), 2u);
  EXPECT_EQ(t.runs[0].text, "Turn: ");
  EXPECT_EQ(t.runs[1].text, "1/5");
  // The markup replaces the colour of the second run but keeps the inherited alpha.
  const Color red = Color::Hex(0xFF4747, 0.125f);
  EXPECT_NEAR(t.runs[1].color.r, red.r, 1e-5f);
  EXPECT_NEAR(t.runs[1].color.g, red.g, 1e-5f);
  EXPECT_NEAR(t.runs[1].color.a, red.a, 1e-5f);
  EXPECT_FLOAT_EQ(t.size, 40);
  EXPECT_GT(t.order, Quad("button")->order);

  // A transparent panel hides everything beneath it; so does an inactive object.
  outer->GetComponent<Panel>()->alpha = 0;
  Collect({1080, 1920});
  EXPECT_TRUE(list.quads.empty());
  EXPECT_TRUE(list.texts.empty());
  // Outer is opaque again, so only the inactive inner object can account for the missing button.
  outer->GetComponent<Panel>()->alpha = 1;
  inner->SetActive(false);
  Collect({1080, 1920});
  EXPECT_EQ(Quad("button"), nullptr);
  EXPECT_NE(Quad("sibling"), nullptr);
}

TEST_F(UiLayoutFixture, ClippingPanelsIntersectAndFollowTheClipOffset) {
  GameObject* view = world.CreateObject("view", canvas);
  UiRect::Ensure(*view).size = {400, 400};
  auto* panel = view->AddComponent<Panel>();
  panel->clipping = true;
  Sprite("item", view, {0, 0}, {100, 100});
  GameObject* innerView = world.CreateObject("innerView", view);
  innerView->SetLocalPosition({200, 0, 0});
  auto* innerPanel = innerView->AddComponent<Panel>();
  innerPanel->clipping = true;
  // The first panel sets no clipSize and clips to its 400x400 rect; this one has no rect set here
  // and gives its own size.
  innerPanel->clipSize = {200, 100};
  Sprite("deep", innerView, {0, 0}, {50, 50});

  Collect({1080, 1920});
  const UiQuad* q = Quad("item");
  ASSERT_TRUE(q->clipped);
  ExpectRect(q->clip, {340, 760, 400, 400}, "view clip");
  // The inner window spans x 640 to 840, but the outer one ends at 740, so a width of 100 remains.
  ExpectRect(Quad("deep")->clip, {640, 910, 100, 100}, "inner clip, cut by the outer one");

  // Scrolling: the panel moves up by 100 and its clip offset down by 100; the window stays put while
  // the item moves up.
  view->SetLocalPosition({0, 100, 0});
  // The clip centre is position plus offset, 100 - 100 = 0, so both have to change together for
  // the window to stay still.
  panel->clipOffset = {0, -100};
  Collect({1080, 1920});
  ExpectRect(Quad("item")->clip, {340, 760, 400, 400}, "window after scrolling");
  ExpectRect(Quad("item")->rect, {490, 810, 100, 100}, "item after scrolling");
}

// A window wider than 9:16 gets a centred 9:16 column; taller screens keep the full width.
TEST_F(UiLayoutFixture, WideScreensGetAPortraitColumnThatTheBarsCannotTouch) {
  GameObject* curtain = Sprite("curtain", nullptr, {0, 0}, {});
  curtain->GetComponent<UiRect>()->SetStretch();
  curtain->GetComponent<UiSprite>()->blocksTouches = true;
  Sprite("wide", nullptr, {0, 0}, {3000, 100});  // wider than any column: cut at its sides
  UiSystem& ui = UiSystem::Of(world);

  // A 3:4 tablet: the column is 2048 x 9/16 = 1152 wide, from x = 192 to 1344, at 1152 / 1080 scale.
  const Vec2 tablet{1536, 2048};
  ui.SetScreenSize(tablet);
  Collect(tablet);
  ExpectRect(Quad("curtain")->rect, {192, 0, 1152, 2048}, "stretched rect on the tablet");
  ASSERT_TRUE(Quad("wide")->clipped);
  ExpectRect(Quad("wide")->clip, {192, 0, 1152, 2048}, "the column's clip");
  EXPECT_EQ(ui.HitTest({768, 1024}), curtain);
  EXPECT_EQ(ui.HitTest({100, 1024}), nullptr) << "a touch on the left bar";
  EXPECT_EQ(ui.HitTest({1400, 1024}), nullptr) << "a touch on the right bar";

  // Taller than 9:16 (9:20, 9:21): the full width, nothing clipped.
  for (Vec2 tall : {Vec2{1080, 2400}, Vec2{1080, 2520}, Vec2{1080, 1920}}) {
    ui.SetScreenSize(tall);
    Collect(tall);
    ExpectRect(Quad("curtain")->rect, {0, 0, tall.x, tall.y}, "stretched rect on a phone");
    EXPECT_FALSE(Quad("wide")->clipped);
    EXPECT_EQ(ui.HitTest({20, tall.y * 0.5f}), curtain);
  }

  // Without the column a wide window's canvas is the whole window again.
  root->columnAspect = 0;
  ui.SetScreenSize(tablet);
  Collect(tablet);
  ExpectRect(Quad("curtain")->rect, {0, 0, 1536, 2048}, "no column");
  EXPECT_EQ(ui.HitTest({100, 1024}), curtain);
}

TEST_F(UiLayoutFixture, RootsDrawBySortingOrder) {
  Sprite("under", nullptr, {0, 0}, {10, 10});
  GameObject* overlay = world.CreateObject("overlay");
  overlay->AddComponent<UiRoot>()->sortingOrder = 5;
  GameObject* o = world.CreateObject("over", overlay);
  UiRect::Ensure(*o).size = {10, 10};
  o->AddComponent<UiSprite>()->sprite = "over";
  // Raising this root from below 5 to above it shows that sortingOrder decides, since this canvas
  // was created first.
  root->sortingOrder = 10;  // the first canvas now draws last
  Collect({1080, 1920});
  ASSERT_EQ(list.quads.size(), 2u);
  EXPECT_EQ(list.quads[0].sprite, "over");
  EXPECT_EQ(list.quads[1].sprite, "under");
}

}  // namespace
}  // namespace sluice

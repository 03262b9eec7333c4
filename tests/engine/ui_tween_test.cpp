/*
 * Drives tweens by stepping a World with fixed time deltas and checks the value written to the
 * panel, widget or transform after each step. A tween turns elapsed time over duration into a
 * factor between from and to; the play calls set its direction, while Rewind and ResetToBeginning
 * place it at an end. The fixture's tween is already past Start when a test body begins, whereas
 * the standalone tests build their own worlds and show which calls work before the first step.
 */
#include <gtest/gtest.h>

#include "engine/ui/panel.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_sprite.h"
#include "engine/world.h"

namespace sluice {
namespace {

struct TweenFixture : ::testing::Test {
  World world;
  GameObject* obj = world.CreateObject("fade");
  Panel* panel = obj->AddComponent<Panel>();
  TweenAlpha* tween = obj->AddComponent<TweenAlpha>();
  int finished = 0;

  // The duration of 0.5 s makes each 0.1 s step move alpha by 0.2. The step here comes before any
  // play call, so it leaves the factor at the start.
  void SetUp() override {
    tween->from = 0;
    tween->to = 1;
    tween->duration = 0.5f;
    tween->onFinished.Subscribe([this] { ++finished; });
    world.Step(0.1f);  // Start runs; the tween is idle
  }
};

TEST_F(TweenFixture, PlayForwardReachesToAndFinishesOnce) {
  EXPECT_FALSE(tween->IsPlaying());
  tween->Rewind();
  tween->PlayForward();
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);  // applied at once, before any time passes
  for (float expected : {0.2f, 0.4f, 0.6f, 0.8f}) {
    world.Step(0.1f);
    EXPECT_NEAR(panel->alpha, expected, 1e-4f);
    EXPECT_TRUE(tween->IsPlaying());
  }
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
  EXPECT_FALSE(tween->IsPlaying());
  EXPECT_EQ(finished, 1);
  // A further step after the end must not raise onFinished again.
  world.Step(0.1f);
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(tween->Value(), 1.0f);
}

TEST_F(TweenFixture, RewindMidwayStopsAtFromAndReplaysWhole) {
  tween->PlayForward();
  world.Step(0.2f);
  // Rewind goes to the from end, writes the value at once and stops playback. It does not count as
  // finishing: the total is still 1 after the complete replay below.
  tween->Rewind();
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  EXPECT_FALSE(tween->IsPlaying());
  world.Step(0.2f);
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);

  // The fade of a screen's Show: new ends, rewind, play forward.
  tween->from = 1;
  tween->to = 0;
  tween->Rewind();
  EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
  tween->PlayForward();
  world.Step(0.25f);
  EXPECT_NEAR(panel->alpha, 0.5f, 1e-4f);
  world.Step(0.25f);
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenFixture, ReverseRunsBackFromWhereItIs) {
  tween->PlayForward();
  world.Step(0.3f);  // factor 0.6
  tween->PlayReverse();
  world.Step(0.1f);
  // Reverse continues from factor 0.6 and loses 0.1 / 0.5 = 0.2, rather than jumping to the to end
  // first.
  EXPECT_NEAR(panel->alpha, 0.4f, 1e-4f);
  world.Step(0.2f);
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tween->IsForward());
  // Reset after a reverse play goes to the start of that direction: the `to` end.
  tween->ResetToBeginning();
  EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
  // Playing reverse on a tween already at 0 finishes on the next step.
  tween->Rewind();
  // No distance is left to cover, yet onFinished is still raised, so a caller waiting for it is
  // not left hanging.
  tween->PlayReverse();
  world.Step(0.1f);
  EXPECT_EQ(finished, 2);
}

TEST_F(TweenFixture, UnscaledByDefaultScaledOnRequest) {
  Time::SetTimeScale(0);
  tween->PlayForward();
  world.Step(0.25f);
  EXPECT_NEAR(panel->alpha, 0.5f, 1e-4f);  // menus still fade in a paused game

  // From here the tween uses scaled time, which stands still at a scale of 0.
  tween->ignoreTimeScale = false;
  tween->Rewind();
  tween->PlayForward();
  world.Step(0.25f);
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  Time::SetTimeScale(0.5f);
  world.Step(0.25f);
  // 0.25 s at half speed is 0.125 s, a quarter of the 0.5 s duration.
  EXPECT_NEAR(panel->alpha, 0.25f, 1e-4f);
}

TEST_F(TweenFixture, DelayHoldsThenCarriesTheRestOfTheFrame) {
  tween->delay = 0.15f;
  tween->PlayForward();
  world.Step(0.1f);
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  world.Step(0.1f);  // 0.05 s past the delay
  // The 0.05 s left over after the delay counts as play time: 0.05 / 0.5 = 0.1.
  EXPECT_NEAR(panel->alpha, 0.1f, 1e-4f);
}

TEST_F(TweenFixture, ZeroDurationJumpsToTheEnd) {
  // There is no duration to divide by, so the first step goes straight to the end and finishes.
  tween->duration = 0;
  tween->PlayForward();
  world.Step(0.01f);
  EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenFixture, InactiveObjectPausesTheTween) {
  tween->PlayForward();
  world.Step(0.1f);
  obj->SetActive(false);
  world.Step(0.3f);
  obj->SetActive(true);
  world.Step(0.1f);
  // Only the two active steps count, 0.2 each. Activating the object again resumes the tween and
  // does not restart it.
  EXPECT_NEAR(panel->alpha, 0.4f, 1e-4f);
}

// The fourth step brings the total to 1.2: Once stops at 1, Loop wraps to 0.2, and PingPong turns
// back to 0.8.
TEST(Tween, LoopAndPingPongStyles) {
  struct Case {
    TweenStyle style;
    std::vector<float> expected;  // alpha after each 0.3 s step, duration 1
  };
  const Case cases[] = {
      {TweenStyle::Once, {0.3f, 0.6f, 0.9f, 1.0f, 1.0f}},
      {TweenStyle::Loop, {0.3f, 0.6f, 0.9f, 0.2f, 0.5f}},
      {TweenStyle::PingPong, {0.3f, 0.6f, 0.9f, 0.8f, 0.5f}},
  };
  for (const Case& c : cases) {
    World world;
    GameObject* o = world.CreateObject("o");
    Panel* p = o->AddComponent<Panel>();
    TweenAlpha* t = o->AddComponent<TweenAlpha>();
    t->from = 0;
    t->to = 1;
    t->style = c.style;
    t->PlayForward();
    // A step of zero lets Start run without moving the tween, so the expected values begin at a
    // clean 0.3.
    world.Step(0);  // Start
    for (size_t i = 0; i < c.expected.size(); ++i) {
      world.Step(0.3f);
      EXPECT_NEAR(p->alpha, c.expected[i], 1e-4f) << "style " << int(c.style) << " step " << i;
    }
    // The repeating styles have no end and keep playing.
    EXPECT_EQ(t->IsPlaying(), c.style != TweenStyle::Once);
  }
}

TEST(Tween, ScaleAndPositionDriveTheTransform) {
  World world;
  GameObject* o = world.CreateObject("star");
  auto* s = o->AddComponent<TweenScale>();
  auto* p = o->AddComponent<TweenPosition>();
  s->from = o->LocalScale();
  s->to = o->LocalScale() * 1.5f;
  s->duration = 0.1f;
  p->from = {0, 0, 0};
  p->to = {10, -20, 0};
  p->duration = 1;
  // Both tweens share the steps below, so by the last check this one has run 0.05 + 0.05 + 0.4 =
  // 0.5 s. EaseIn squares that factor to 0.25.
  p->ease = TweenEase::EaseIn;
  world.Step(0);
  s->ResetToBeginning();
  s->PlayForward();
  p->PlayForward();
  world.Step(0.05f);
  EXPECT_NEAR(o->LocalScale().x, 1.25f, 1e-4f);
  world.Step(0.05f);
  EXPECT_EQ(o->LocalScale(), (Vec3{1.5f, 1.5f, 1.5f}));
  world.Step(0.4f);  // half way through an ease-in: a quarter of the distance
  EXPECT_NEAR(o->LocalPosition().x, 2.5f, 1e-3f);
  EXPECT_NEAR(o->LocalPosition().y, -5.0f, 1e-3f);
}

// The sprite is added before the panel, so the choice of target does not follow the order of
// components. No step is run: Rewind must find its target without Start.
TEST(Tween, AlphaPrefersThePanelElseTheWidget) {
  World world;
  GameObject* both = world.CreateObject("both");
  auto* sprite = both->AddComponent<UiSprite>();
  auto* panel = both->AddComponent<Panel>();
  auto* t1 = both->AddComponent<TweenAlpha>();
  t1->from = 0.25f;
  t1->Rewind();
  EXPECT_FLOAT_EQ(panel->alpha, 0.25f);
  EXPECT_FLOAT_EQ(sprite->alpha, 1.0f);

  GameObject* widgetOnly = world.CreateObject("widget");
  auto* label = widgetOnly->AddComponent<UiSprite>();
  auto* t2 = widgetOnly->AddComponent<TweenAlpha>();
  t2->from = 0.75f;
  t2->Rewind();
  EXPECT_FLOAT_EQ(label->alpha, 0.75f);

  // Nothing to drive: the tween still runs and reports its value.
  GameObject* bare = world.CreateObject("bare");
  auto* t3 = bare->AddComponent<TweenAlpha>();
  t3->from = 0.5f;
  t3->Rewind();
  EXPECT_FLOAT_EQ(t3->Value(), 0.5f);
}

TEST(Tween, PlayOnEnableStartsWhenShown) {
  World world;
  GameObject* o = world.CreateObject("blink");
  o->SetActive(false);
  auto* p = o->AddComponent<Panel>();
  auto* t = o->AddComponent<TweenAlpha>();
  t->from = 0;
  t->to = 1;
  t->playOnEnable = true;
  world.Step(0.5f);
  EXPECT_FALSE(t->IsPlaying());
  o->SetActive(true);
  EXPECT_TRUE(t->IsPlaying());
  // The tween takes the full 0.5 s because it runs on unscaled time; game time would be clamped to
  // a third of a second per step.
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(p->alpha, 0.5f);
}

}  // namespace
}  // namespace sluice

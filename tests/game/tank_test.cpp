// Tanks: a liquid tank's change of kind with its input block and transformation effect, and the fake
// droplets that shimmer inside a tank.

#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/tweens.h"
#include "liquid/tank_fake_controller.h"
#include "liquid_rig.h"

namespace sluice {
namespace {

using testing::LiquidRig;
using S = SprayStatus;

// Members initialise in declaration order, and the order matters: the rig must exist before the
// tank is made in it, the tank before its child effect object, and that object before its
// components. The tank begins as lavie, so SetType to another kind counts as a change.
struct TransformingTank {
  LiquidRig rig;
  LiquidTank* tank = rig.Tank("Tank", S::lavie);
  GameObject* fx = rig.world.CreateObject("FxTransform", &tank->Owner());
  ParticleEffect* particles = fx->AddComponent<ParticleEffect>();
  TweenPosition* tween = fx->AddComponent<TweenPosition>();
  GameplayController* input = GameplayController::Instance();

  TransformingTank() {
    // Kept from playing by itself, so that IsPlaying() in the tests can only be the result of a
    // change of kind.
    particles->playOnAwake = false;
    tween->to = {0, 1, 0};
    // Differs on purpose from the 1.5 s the tests expect, which shows that the change sets the
    // duration itself. The 0.4 alpha below does the same for the tint, expected at 1.0.
    tween->duration = 5;
    tank->Fx_transform = fx;
    tank->colorAcid = Color(0.1f, 0.2f, 0.3f, 0.4f);
    rig.Start();
    // Set after the start, so a false seen later comes from SetType.
    input->canControl = true;
  }
  // Gives the one active look, or null when there is none. A second active look resets the result
  // to null, so comparing with a single look also fails when two show together.
  GameObject* ShownLook() const {
    GameObject* shown = nullptr;
    for (GameObject* look : {tank->r_Lavie.Get(), tank->r_Acid.Get(), tank->r_Smoke.Get(), tank->r_Poison.Get(),
                             tank->r_Purple.Get()})
      if (look->IsActiveSelf()) shown = shown ? nullptr : look;
    return shown;
  }
};

TEST(LiquidTankTest, ChangeOfKindBlocksInputWhileTheTransformationPlays) {
  TransformingTank t;
  EXPECT_FALSE(t.fx->IsActiveSelf()) << "hidden before the tank's first frame";
  t.tank->SetType(S::acid);
  EXPECT_EQ(t.tank->type, S::acid);
  EXPECT_FALSE(t.input->canControl);
  EXPECT_TRUE(t.fx->IsActiveSelf());
  EXPECT_TRUE(t.particles->IsPlaying());
  const Color tint = t.particles->startColor;
  EXPECT_EQ(tint.r, 0.1f);
  EXPECT_EQ(tint.b, 0.3f);
  EXPECT_EQ(tint.a, 1.0f) << "the tint's alpha is not used";
  EXPECT_EQ(t.tween->duration, 1.5f);

  // 0.7 s and then 0.1 s more put one check on each side of the swap at 0.75 s.
  t.rig.Run(0.7);
  EXPECT_EQ(t.ShownLook(), t.tank->r_Lavie.Get()) << "the old look stays for 0.75 s";
  EXPECT_EQ(t.tank->mouth->startStatus, S::lavie);
  // A linear rise from 0 to 1 in 1.5 s would be near 0.47 by now, so 0.3 leaves some margin.
  EXPECT_GT(t.fx->LocalPosition().y, 0.3f) << "the position tween plays over the transformation";
  t.rig.Run(0.1);
  EXPECT_EQ(t.ShownLook(), t.tank->r_Acid.Get());
  EXPECT_EQ(t.tank->mouth->startStatus, S::acid);
  EXPECT_FALSE(t.input->canControl);
  t.rig.Run(0.75);  // 1.55 s
  EXPECT_TRUE(t.input->canControl);
  // Control returns before the effect is hidden; the two do not end together.
  EXPECT_TRUE(t.fx->IsActiveSelf());
  t.rig.Run(0.2);  // 1.75 s
  EXPECT_FALSE(t.fx->IsActiveSelf());

  // The same kind again changes nothing.
  t.tank->SetType(S::acid);
  // Checked without running a frame, because a real change takes control away inside SetType
  // itself.
  EXPECT_TRUE(t.input->canControl);
  EXPECT_FALSE(t.fx->IsActiveSelf());
}

TEST(LiquidTankTest, ChangeToNoneHidesEveryLookAndPlaysNothing) {
  TransformingTank t;
  t.tank->SetType(S::none);
  EXPECT_FALSE(t.input->canControl);
  EXPECT_EQ(t.ShownLook(), nullptr);
  // ShownLook() is also null for two active looks, so the old look is checked directly.
  EXPECT_FALSE(t.tank->r_Lavie->IsActiveSelf());
  EXPECT_FALSE(t.fx->IsActiveSelf());
  // Long enough to pass the 0.75 s at which a change to a real kind would have updated the mouth.
  t.rig.Run(1.0);
  EXPECT_EQ(t.tank->mouth->startStatus, S::lavie) << "the outlet is not regenerated";
}

TEST(LiquidTankTest, ASecondTransformationPlaysTheEffectAgain) {
  TransformingTank t;
  t.tank->SetType(S::acid);
  // Runs past 1.75 s, by which time the first effect is hidden again.
  t.rig.Run(2.0);
  // Emptied so that the particles counted below must come from the second play.
  t.particles->Clear();
  t.tank->SetType(S::lavie);
  EXPECT_TRUE(t.fx->IsActiveSelf());
  EXPECT_TRUE(t.particles->IsPlaying());
  t.rig.Run(0.1);
  EXPECT_GT(t.particles->ParticleCount(), 0);
}

struct FakeTank {
  // Nine more than the 131 indices the shimmer draws from, so indices 131 to 139 can show that the
  // rest are left alone.
  static constexpr int kFakes = 140;
  LiquidRig rig;
  GameObject* tank = rig.world.CreateObject("Tank", rig.root);
  TankFakeController* fakes = nullptr;
  FakeTank() {
    tank->SetPosition({2, 5, 0});
    std::vector<Ref<GameObject>> drops;
    for (int i = 0; i < kFakes; ++i) {
      GameObject* d = rig.world.CreateObject("Fake" + std::to_string(i), tank);
      // Rows of ten, 0.01 apart: droplet 37 sits at (0.07, 0.03). Droplet 0 lies at the tank's
      // origin, which the position test relies on.
      d->SetLocalPosition({0.01f * static_cast<float>(i % 10), 0.01f * static_cast<float>(i / 10), 0});
      drops.emplace_back(d);
    }
    // An authored fake droplet with physics, as a droplet prefab copied into the tank would have.
    drops[0]->AddComponent<Rigidbody>();
    drops[0]->AddComponent<CircleCollider>()->SetRadius(0.05f);
    // The controller's object is created inactive so that its array is set before it wakes.
    GameObject* holder = rig.world.CreateObject("Shimmer", tank);
    holder->SetActive(false);
    fakes = holder->AddComponent<TankFakeController>();
    fakes->giotNuocFake = drops;
    holder->SetActive(true);
  }
  // Counts inactive droplets in the half-open range from `from` up to but not including `to`.
  int Hidden(int from, int to) const {
    int n = 0;
    for (int i = from; i < to; ++i) n += fakes->giotNuocFake[static_cast<size_t>(i)]->IsActiveSelf() ? 0 : 1;
    return n;
  }
};

TEST(TankFakeControllerTest, EveryTenthOfASecondShowsAllAndHidesUpToTwentyOfTheFirst131) {
  FakeTank t;
  t.rig.Start();
  EXPECT_EQ(t.Hidden(0, FakeTank::kFakes), 0);
  for (int step = 0; step < 20; ++step) {
    // The extra millisecond keeps a run from ending just short of the next shimmer step.
    t.rig.Run(0.1 + 1e-3);
    const int hidden = t.Hidden(0, TankFakeController::kShimmerIndexCount);
    // Only bounds are checked, since draws may repeat an index. The upper bound also fails if
    // hidden droplets pile up from step to step.
    EXPECT_GE(hidden, 1);
    EXPECT_LE(hidden, TankFakeController::kHiddenPerStep);
    EXPECT_EQ(t.Hidden(TankFakeController::kShimmerIndexCount, FakeTank::kFakes), 0) << "indices past 130";
  }
  t.fakes->HideGiotNuocWhenHint();
  EXPECT_EQ(t.Hidden(0, FakeTank::kFakes), FakeTank::kFakes);
  // Time for about five more steps, any of which would show droplets again.
  t.rig.Run(0.5);
  EXPECT_EQ(t.Hidden(0, FakeTank::kFakes), FakeTank::kFakes) << "the shimmer stops for good";
}

TEST(TankFakeControllerTest, FakeDropletsStayInsideTheTankWhereverItIs) {
  FakeTank t;
  GameObject* withBody = t.fakes->giotNuocFake[0].Get();
  t.rig.Start();
  t.rig.Run(2.0);
  EXPECT_EQ(withBody->LocalPosition().x, 0.0f);
  EXPECT_EQ(withBody->LocalPosition().y, 0.0f) << "no body: the fake droplet does not fall or get pushed";
  t.tank->SetPosition({-3, 1, 0});
  t.rig.Run(0.5);
  // Droplet 0 has a zero local offset, so its world position must equal the tank's new one.
  EXPECT_EQ(withBody->Position().x, -3.0f);
  EXPECT_EQ(withBody->Position().y, 1.0f);
}

TEST(TankFakeControllerTest, AShortArrayDrawsOnlyItsOwnIndices) {
  LiquidRig rig;
  GameObject* holder = rig.world.CreateObject("Shimmer", rig.root);
  auto* fakes = holder->AddComponent<TankFakeController>();
  for (int i = 0; i < 5; ++i) fakes->giotNuocFake.emplace_back(rig.world.CreateObject("F", holder));
  rig.Start();
  rig.Run(1.0);  // would read past the array if it drew up to 130
  int hidden = 0;
  for (auto& f : fakes->giotNuocFake) hidden += f->IsActiveSelf() ? 0 : 1;
  EXPECT_GE(hidden, 1);
}

}  // namespace
}  // namespace sluice

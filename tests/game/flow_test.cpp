// Flow propagation: the precedence of kinds, the depth-first pass with its visited list and tank
// changes, and trigger tanks opening their other side through nested runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "liquid_rig.h"

namespace sluice {
namespace {

using testing::LiquidRig;
using S = SprayStatus;

TEST(FlowRankTest, EverySetOfKindsRanksByThePrecedence) {
  // Bit i of the index is member i of {none, lavie, acid, smoke, pruple, poison}; the character at
  // that index is the rank: N none, L lavie, A acid, S smoke, P pruple, X poison.
  const std::string expected =
      "NNLLAAAASSXXAAAA"
      "PPPPPPPPPPPPPPPP"
      "XXXXAAAAXXXXAAAA"
      "PPPPPPPPPPPPPPPP";
  const S members[] = {S::none, S::lavie, S::acid, S::smoke, S::pruple, S::poison};
  const std::string codes = "NLASPX";
  for (int mask = 0; mask < 64; ++mask) {
    std::vector<S> set;
    for (int i = 0; i < 6; ++i)
      if (mask >> i & 1) set.push_back(members[i]);
    const char want = expected[static_cast<size_t>(mask)];
    EXPECT_EQ(codes[static_cast<size_t>(WaterMouth::Rank(set))], want) << "set " << mask;
    std::reverse(set.begin(), set.end());
    EXPECT_EQ(codes[static_cast<size_t>(WaterMouth::Rank(set))], want) << "set " << mask << " reversed";
  }
}

TEST(FlowTest, LavieAndSmokeTanksJoinedByOnePipeBothTurnPoison) {
  LiquidRig rig;
  LiquidTank* lavie = rig.Tank("A", S::lavie, true, {0, 0, 0});
  LiquidTank* smoke = rig.Tank("D", S::smoke, true, {4, 0, 0});
  MoveablePipe* pipe = rig.Pipe("Pipe", {1.5f, 0, 0}, 180, {2.5f, 0, 0}, 0, rig.root);
  WaterMouth* a = lavie->mouth.Get();
  WaterMouth* d = smoke->mouth.Get();
  MoveAbleMouth* tail = pipe->duoiOng.Get();
  MoveAbleMouth* head = pipe->dauOng.Get();
  rig.Start();
  ASSERT_EQ(rig.map->startMouths.size(), 2u);
  EXPECT_EQ(rig.map->startMouths[0].Get(), a);
  EXPECT_EQ(head->sprayStatusS, (std::vector<S>{S::none})) << "no start mouth reaches the pipe";

  tail->Connect(static_cast<ImMoveAbleMouth*>(a));
  head->Connect(static_cast<ImMoveAbleMouth*>(d));
  GameplayController::Instance()->canControl = true;
  LiquidRig::StatusChange();
  // A's run carried {none, lavie} through both ends to D; D's run carried its set back to A.
  EXPECT_EQ(d->sprayStatusS, (std::vector<S>{S::smoke, S::none, S::lavie}));
  EXPECT_EQ(a->sprayStatusS, (std::vector<S>{S::lavie, S::none, S::smoke}));
  EXPECT_EQ(smoke->type, S::poison);
  EXPECT_EQ(lavie->type, S::poison);
  EXPECT_FALSE(GameplayController::Instance()->canControl) << "a change of kind blocks input";
  EXPECT_EQ(a->startStatus, S::lavie) << "the outlet is regenerated only by the transformation";

  // Once regenerated, the tanks keep their new kind after the liquids that changed them are gone,
  // and a free end whose other end is still plugged in takes the liquid.
  rig.Run(1.0);
  EXPECT_EQ(a->startStatus, S::poison);
  head->Disconnect();
  LiquidRig::StatusChange();
  EXPECT_EQ(a->sprayStatusS, (std::vector<S>{S::poison}));
  EXPECT_EQ(d->sprayStatusS, (std::vector<S>{S::poison}));
  EXPECT_EQ(head->GetSprayStatus(), S::poison);
  EXPECT_FALSE(head->isConnect());
}

TEST(FlowTest, AMouthIsEnteredOncePerRunAndLaterSetsDoNotTravelBack) {
  // Source -> X -> Y and Source -> Y: Y is reached first through X and not updated again. A second
  // start mouth (acid) feeding Y later carries acid onward from Y but not back to X.
  LiquidRig rig;
  LiquidTank* source = rig.Tank("Source", S::lavie);
  WaterMouth* x = rig.Mouth("X");
  WaterMouth* y = rig.Mouth("Y");
  WaterMouth* z = rig.Mouth("Z");
  LiquidTank* acid = rig.Tank("AcidTank", S::acid);
  LiquidRig::Link(source->mouth.Get(), x);
  LiquidRig::Link(source->mouth.Get(), y);
  LiquidRig::Link(x, y);
  LiquidRig::Link(y, z);
  LiquidRig::Link(acid->mouth.Get(), y);
  WaterMouth* lonely = rig.Mouth("Lonely");
  rig.Start();
  EXPECT_EQ(x->sprayStatusS, (std::vector<S>{S::none, S::lavie}));
  EXPECT_EQ(y->sprayStatusS, (std::vector<S>{S::none, S::lavie, S::acid}));
  EXPECT_EQ(z->GetSprayStatus(), S::acid);
  EXPECT_EQ(x->GetSprayStatus(), S::lavie);
  EXPECT_EQ(lonely->sprayStatusS, (std::vector<S>{S::none}));
  // The visited list kept is the last start mouth's run: AcidTankOutlet, Y, Z (X is not linked from Y).
  EXPECT_EQ(rig.map->checkedMouths.size(), 3u);
}

TEST(FlowTest, TriggerTanksOpenInNestedRunsFromLevelStart) {
  // Lavie -> T1.M1; T1 (acid) opens M2 -> T2.M1; T2 (purple) opens M2 -> Exit.
  LiquidRig rig;
  LiquidTank* lavie = rig.Tank("Lavie", S::lavie);
  TriggerTank* t1 = rig.Trigger("T1", S::acid);
  TriggerTank* t2 = rig.Trigger("T2", S::pruple);
  WaterMouth* exit = rig.Mouth("Exit");
  LiquidRig::Link(lavie->mouth.Get(), t1->mouth1.Get());
  LiquidRig::Link(t1->mouth2.Get(), t2->mouth1.Get());
  LiquidRig::Link(t2->mouth2.Get(), exit);
  int raises = 0;
  struct Counter {
    int* n;
    void Count() { ++*n; }
  } counter{&raises};
  rig.map->onCheckConpleted.Subscribe(&counter, &Counter::Count);
  rig.Start();

  EXPECT_EQ(raises, 3) << "the first run and one nested run per trigger tank that opened";
  EXPECT_TRUE(t1->mouth1->isImpacted);
  EXPECT_TRUE(t1->mouth1->sprayStatusS.empty()) << "a trigger mouth takes nothing in";
  EXPECT_FALSE(t1->mouth1->isTriggerOn);
  EXPECT_EQ(t1->mouth2->sprayStatusS, (std::vector<S>{S::acid}));
  EXPECT_TRUE(t2->mouth1->isImpacted);
  EXPECT_EQ(t2->mouth2->sprayStatusS, (std::vector<S>{S::pruple}));
  EXPECT_EQ(exit->sprayStatusS, (std::vector<S>{S::none, S::pruple})) << "only the last tank's kind, outwards";
  EXPECT_EQ(t1->Fx_BotKhi->LocalRotationZ(), -90.0f);
  EXPECT_EQ(t2->Fx_BotKhi->LocalRotationZ(), -90.0f);

  // A status change starts from nothing and opens the same sides again.
  raises = 0;
  LiquidRig::StatusChange();
  EXPECT_EQ(raises, 3);
  EXPECT_EQ(exit->GetSprayStatus(), S::pruple);
  rig.map->onCheckConpleted.Unsubscribe(&counter, &Counter::Count);
}

TEST(FlowTest, TriggerTankSidesKindsAndBubbling) {
  const struct {
    const char* what;
    S kind;
    bool feedM1, feedM2;
    bool m1On, m2On;
    float bubblesAngle;
    bool bubbling;
    S exitRank;  // of the mouth beyond M2
  } cases[] = {
      {"liquid at M1 opens M2", S::acid, true, false, false, true, -90, true, S::acid},
      {"liquid at M2 opens M1", S::acid, false, true, true, false, 90, true, S::none},
      {"both sides open both", S::acid, true, true, true, true, -90, true, S::acid},
      {"nothing reached stays shut", S::acid, false, false, false, false, 0, true, S::none},
      {"smoke does not bubble", S::smoke, true, false, false, true, -90, false, S::smoke},
      {"kind none emits nothing", S::none, true, false, false, true, -90, false, S::none},
  };
  for (const auto& c : cases) {
    LiquidRig rig;
    LiquidTank* feed = rig.Tank("Feed", S::lavie);
    TriggerTank* t = rig.Trigger("T", c.kind);
    WaterMouth* beyond = rig.Mouth("Beyond");
    if (c.feedM1) LiquidRig::Link(feed->mouth.Get(), t->mouth1.Get());
    if (c.feedM2) LiquidRig::Link(feed->mouth.Get(), t->mouth2.Get());
    LiquidRig::Link(t->mouth2.Get(), beyond);
    rig.Start();
    EXPECT_EQ(t->mouth1->isTriggerOn, c.m1On) << c.what;
    EXPECT_EQ(t->mouth2->isTriggerOn, c.m2On) << c.what;
    EXPECT_EQ(t->Fx_BotKhi->LocalRotationZ(), c.bubblesAngle) << c.what;
    EXPECT_EQ(t->Fx_BotKhi->IsActiveSelf(), c.bubbling) << c.what;
    EXPECT_EQ(beyond->GetSprayStatus(), c.exitRank) << c.what;
    if (c.kind == S::none) {
      for (GameObject* look : {t->r_Lavie.Get(), t->r_Acid.Get(), t->r_Smoke.Get(), t->r_Poison.Get(),
                               t->r_Purple.Get()})
        EXPECT_FALSE(look->IsActiveSelf()) << c.what;
    }
  }
}

}  // namespace
}  // namespace sluice

// Mouths and their connection rules: which fixed mouths a held end is offered, the choice among
// them, the glass test, plugging in and out with the connect effect, and the joins made when a level
// is built.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/map.h"
#include "engine/log.h"
#include "engine/render/particle_effect.h"
#include "pipe_rig.h"
#include "pipes/im_moveable_pipe.h"

namespace sluice {
namespace {

using testing::Pos;
using testing::Rot;

// The tail plugged into a fixed mouth at the origin; the held head at (2.5, 0).
struct HeldHead {
  // Declared first because the mouths and the pipe below are created through it, and members are
  // initialised in declaration order.
  testing::PipeRig rig;
  ImMoveAbleMouth* anchor = rig.Fixed("Anchor", {0, 0, 0}, 180);
  MoveablePipe* pipe = rig.Pipe("Pipe", {0, 0, 0}, 0, {2.5f, 0, 0}, 180);
  MoveAbleMouth* head = pipe->dauOng.Get();
  // Plugging in the tail is what gives the head an anchor. Offers to the held end are judged from
  // there.
  HeldHead() { pipe->duoiOng->Connect(anchor); }
};

// Keeps the order of the list, so callers can check the order of offers too.
std::vector<std::string> Names(const std::vector<ImMoveAbleMouth*>& mouths) {
  std::vector<std::string> names;
  for (auto* m : mouths) names.push_back(m->Owner().Name());
  return names;
}

TEST(MouthOfferTest, OnlyFreeAcceptingMouthsThatFaceTheAnchorAreOffered) {
  // A candidate at (3, 0): the direction from the anchor is +x, so its rotation r puts its negated
  // right axis 180 - |r| degrees away from it.
  const struct {
    const char* what;
    float rotation;
    // Null where a case needs no change; the loop tests for it before calling.
    std::function<void(HeldHead&, ImMoveAbleMouth*)> prepare;
    bool offered;
  } cases[] = {
      {"facing the anchor", 180, nullptr, true},
      {"139 degrees off", 41, nullptr, true},
      {"140 degrees off", 40, nullptr, false},
      {"facing away", 0, nullptr, false},
      {"canConnect off", 180, [](HeldHead&, ImMoveAbleMouth* c) { c->canConnect = false; }, false},
      {"already taken by another pipe",
       180,
       [](HeldHead& h, ImMoveAbleMouth* c) {
         // The other pipe's ends lie well away from the held head, so only its connection to the
         // candidate affects the outcome.
         MoveablePipe* other = h.rig.Pipe("Other", {6, 0, 0}, 0, {8, 0, 0}, 0);
         other->dauOng->Connect(c);
       },
       false},
      {"no anchor: the other end is not plugged in",
       180,
       [](HeldHead& h, ImMoveAbleMouth*) { h.pipe->duoiOng->Disconnect(); },
       false},
      {"out of reach", 180, [](HeldHead&, ImMoveAbleMouth* c) { c->Owner().SetPosition({4, 0, 0}); }, false},
  };
  // Every case gets a fresh rig, so changes made by one prepare do not reach the next. The limit
  // is strict: rotation 41 gives 180 - 41 = 139 degrees and is offered, rotation 40 gives exactly
  // 140 and is not.
  for (const auto& c : cases) {
    HeldHead h;
    ImMoveAbleMouth* candidate = h.rig.Fixed("Candidate", {3, 0, 0}, c.rotation);
    // Runs after the candidate is placed, so it can still move it: the "out of reach" case puts it
    // at x 4, 1.5 from the head instead of 0.5.
    if (c.prepare) c.prepare(h, candidate);
    EXPECT_EQ(h.head->GetAroundWaterMouth().size(), c.offered ? 1u : 0u) << c.what;
    // With nothing on offer the choice is null, not the last or nearest refused mouth.
    EXPECT_EQ(h.head->GetMouthConnectAble(), c.offered ? candidate : nullptr) << c.what;
  }
}

TEST(MouthOfferTest, TheNearestIsChosenAndEqualDistancesKeepTheEarlier) {
  const struct {
    const char* what;
    Vec3 first, second;
    const char* chosen;
  } cases[] = {
      {"equal distances", {2.5f, 0.6f, 0}, {2.5f, -0.6f, 0}, "First"},
      {"equal distances, the other way round", {2.5f, -0.6f, 0}, {2.5f, 0.6f, 0}, "First"},
      {"the second is nearer", {2.5f, 0.8f, 0}, {2.5f, -0.5f, 0}, "Second"},
  };
  // With the head at (2.5, 0) the first two cases tie at 0.6. Swapping the sides shows that
  // creation order breaks the tie, not the position. In the third case 0.5 beats 0.8.
  for (const auto& c : cases) {
    HeldHead h;
    h.rig.Fixed("First", c.first, 180);
    h.rig.Fixed("Second", c.second, 180);
    // Both mouths must be on offer, otherwise the chosen one could win merely because the other
    // was filtered out.
    EXPECT_EQ(Names(h.head->GetAroundWaterMouth()), (std::vector<std::string>{"First", "Second"})) << c.what;
    ImMoveAbleMouth* target = h.head->GetMouthConnectAble();
    ASSERT_NE(target, nullptr) << c.what;
    EXPECT_EQ(target->Owner().Name(), c.chosen) << c.what;
  }
}

TEST(MouthGlassTest, AGlassColliderWithinReachIsTouched) {
  HeldHead h;
  GameObject* glass = h.rig.world.CreateObject("Glass");
  glass->SetTag("RemoveCheat");
  glass->AddComponent<BoxCollider>()->SetSize({1, 4});
  GameObject* wall = h.rig.world.CreateObject("Wall");  // untagged: not glass
  // The wall lies right on the head in both passes. The false result in the second pass therefore
  // shows that an untagged collider does not count.
  wall->SetPosition({2.5f, 0, 0});
  wall->AddComponent<BoxCollider>()->SetSize({1, 1});
  // The glass is 1 wide, so its near edge is at 2.75 and then 3.25. Seen from the head at 2.5 the
  // gaps are 0.25, which touches, and 0.75, which does not.
  for (float x : {3.25f, 3.75f}) {
    glass->SetPosition({x, 0, 0});
    EXPECT_EQ(h.head->CheckCheat(), x < 3.5f) << "glass edge at " << x - 0.5f;
  }
}

TEST(MouthConnectTest, PlugAndUnplugLinkBothWaysAndPlayTheEffect) {
  HeldHead h;
  ImMoveAbleMouth* target = h.rig.Fixed("Target", {3, 0, 0}, 90);
  auto* fx = h.rig.world.CreateObject("Fx", &target->Owner())->AddComponent<ParticleEffect>();
  // Kept from starting by itself and stopped, so that IsPlaying below can only become true through
  // Connect.
  fx->playOnAwake = false;
  fx->Stop();
  target->FX_connect = fx;
  h.head->connectWaterMouth.emplace_back(target);  // already listed: not listed twice

  h.head->Connect(target);
  EXPECT_EQ(h.head->connectingMouth.Get(), target);
  EXPECT_EQ(target->connectingMouth.Get(), h.head);
  ASSERT_EQ(h.head->connectWaterMouth.size(), 1u);
  EXPECT_EQ(h.head->connectWaterMouth[0].Get(), target);
  ASSERT_EQ(target->connectWaterMouth.size(), 1u);
  EXPECT_EQ(target->connectWaterMouth[0].Get(), h.head);
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_NEAR(fx->startRotation, 0, 1e-3f) << "right axis along world up";
  // The tail was plugged in by the rig, so this second plug locks the pipe.
  EXPECT_EQ(h.pipe->pipeState(), PIPE_STATE::locked);

  // Called on one end only, yet it must clear the link and the list entry on both sides.
  h.head->Disconnect();
  EXPECT_FALSE(h.head->isConnect());
  EXPECT_FALSE(target->isConnect());
  EXPECT_TRUE(h.head->connectWaterMouth.empty());
  EXPECT_TRUE(target->connectWaterMouth.empty());

  target->Owner().SetRotationZ(0);
  fx->Stop();
  // The angle is worked out at each play from the mouth's current rotation, measured from world
  // up: rotation 90 gave 0, rotation 0 gives 90.
  target->PlayFX_connect();
  EXPECT_NEAR(fx->startRotation, 90, 1e-3f) << "right axis along world +x";
}

// A level built in code: the start step of its Map collects and joins the pieces.
class LevelBuildTest : public ::testing::Test {
 protected:
  // The position is in world space. The mouths are added by the test afterwards, which is fine as
  // long as the level is still inactive.
  GameObject* Piece(const std::string& name, Vec3 position) {
    GameObject* piece = rig_.world.CreateObject(name, level_);
    piece->SetPosition(position);
    piece->AddComponent<ImMoveablePipe>();
    return piece;
  }
  testing::PipeRig rig_;
  // The initialiser uses rig_, which must therefore be declared above it.
  GameObject* level_ = [this] {
    GameObject* level = rig_.world.CreateObject("Level");
    level->SetActive(false);  // built whole, then started
    level->AddComponent<Map>();
    return level;
  }();
};

TEST_F(LevelBuildTest, APipeEndLyingOnAFixedMouthAttachesThePipeByItsTail) {
  GameObject* piece = Piece("Piece", {4, 2, 0});
  ImMoveAbleMouth* up = rig_.Fixed("Up", {4, 3, 0}, 90, piece);
  rig_.Fixed("Down", {4, 1, 0}, -90, piece);
  ImMoveAbleMouth* outlet = rig_.Fixed("Outlet", {0, 0, 0}, 0, Piece("Other", {-3, 0, 0}));
  // The head (not the tail) lies on Up; the head's check point lies on Outlet.
  MoveablePipe* pipe = rig_.Pipe("Hose", {1, 1, 0}, 0, {4, 3, 0}, 0, level_);
  pipe->isConnectInitial = true;
  pipe->tranformCheckInit = rig_.world.CreateObject("Check", level_);
  // Lies 0.1 from Outlet, close enough for the initial connection to find it.
  pipe->tranformCheckInit->SetPosition({0.1f, 0, 0});
  LogCapture log;
  // Everything must be in place by now: activating the level lets the next frame run the start
  // step, which collects and joins the pieces.
  level_->SetActive(true);
  rig_.Frames(1);

  MoveAbleMouth* tail = pipe->duoiOng.Get();
  MoveAbleMouth* head = pipe->dauOng.Get();
  Vec3 root = pipe->Owner().Position();
  EXPECT_NEAR(root.x, 4, 1e-5f);
  // Up is rotated by 90 degrees, so its right axis points along +y and the root ends up at about
  // (4, 3.593).
  EXPECT_NEAR(root.y, 3 + ImMoveAbleMouth::kPipeRootOffset, 1e-5f) << "0.5930002 along Up's right axis";
  EXPECT_NEAR(pipe->Owner().LocalRotationZ(), 90, 1e-4f);
  EXPECT_EQ(tail->connectingMouth.Get(), up) << "the tail is joined although the head was found";
  EXPECT_EQ(up->connectingMouth.Get(), tail);
  EXPECT_EQ(head->connectingMouth.Get(), outlet) << "the initial connection";
  EXPECT_EQ(log.Count("Lock Pipe but connectingImMoveAbleMouth is null"), 0) << "the second plug locks";
  EXPECT_EQ(pipe->pipeState(), PIPE_STATE::locked);
  EXPECT_NEAR(Pos(head).x, testing::kSeatOffset, 1e-4f) << "seated on Outlet's marker";
  // A seated end is turned 180 degrees from its mouth: 180 for Outlet at 0, and -90 for Up at 90.
  EXPECT_NEAR(Rot(head), 180, 1e-3f);
  EXPECT_NEAR(Pos(tail).y, 3 + testing::kSeatOffset, 1e-4f) << "seated on Up's marker";
  EXPECT_NEAR(Rot(tail), -90, 1e-3f);
}

TEST_F(LevelBuildTest, TouchingMouthsOfDifferentPiecesAreJoinedThoseOfOnePieceAreNot) {
  GameObject* a = Piece("A", {0, 0, 0});
  GameObject* b = Piece("B", {0, 0, 0});
  // A1 and A2 are only 0.2 apart, nearer than the 0.25 between A1 and B1, so distance alone would
  // join the siblings. Belonging to one piece is what keeps them apart.
  ImMoveAbleMouth* a1 = rig_.Fixed("A1", {0, 0, 0}, 0, a);
  ImMoveAbleMouth* a2 = rig_.Fixed("A2", {0.2f, 0, 0}, 180, a);
  ImMoveAbleMouth* b1 = rig_.Fixed("B1", {0.25f, 0, 0}, 180, b);
  level_->SetActive(true);
  rig_.Frames(1);

  // connectingMouth holds a single mouth, so the later join with A2 replaces A1 there, while
  // connectWaterMouth keeps both. A1 still points back at B1.
  EXPECT_EQ(b1->connectingMouth.Get(), a2) << "the last foreign mouth joined";
  ASSERT_EQ(b1->connectWaterMouth.size(), 2u);
  EXPECT_EQ(b1->connectWaterMouth[0].Get(), a1);
  EXPECT_EQ(b1->connectWaterMouth[1].Get(), a2);
  EXPECT_EQ(a1->connectingMouth.Get(), b1);
  EXPECT_EQ(a2->connectingMouth.Get(), b1);
  ASSERT_EQ(a1->connectWaterMouth.size(), 2u) << "its sibling (from the piece) and B1, once each";
  // Siblings are listed as neighbours for the liquid without being plugged together, which is why
  // A2 appears here but not in A1's connectingMouth.
  EXPECT_EQ(a1->connectWaterMouth[0].Get(), a2);
  EXPECT_EQ(a1->connectWaterMouth[1].Get(), b1);
  EXPECT_TRUE(b1->isConnect());
}

}  // namespace
}  // namespace sluice

/*
 * Checks how bone figures are loaded, animated and drawn. Most tests share a fixture that parses a
 * small two-bone document, binds it to game objects and advances a World by fixed steps; a
 * SkeletonAnimation then moves the track time on, poses the bones and slots of its Skeleton, and
 * raises events that the fixture collects. The expected numbers come from the keys in that
 * document, so changing a key there means recomputing them. The remaining tests parse faulty
 * documents, start a figure whose file does not exist, and compare the game's own figure files
 * with the names and sprites they need.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/log.h"
#include "engine/render/draw_context.h"
#include "engine/render/sprite_atlas.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Lengths in art pixels at 100 per world unit, so bone positions read as hundredths.
constexpr const char* kArm = R"({
  "scale": 0.01,
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 100, "y": 0, "rotation": 10}],
  "slots": [{"name": "arm", "bone": "arm", "sprite": "a"}, {"name": "hand", "bone": "arm", "sprite": "b", "x": 50}],
  "animations": {
    "wave": {
      "duration": 1,
      "bones": {"arm": {
        "rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 10, "curve": "stepped"},
                      {"time": 1, "x": 0, "y": 20}]}},
      "events": [{"time": 0, "name": "start"}, {"time": 0.5, "name": "mid"}, {"time": 1, "name": "end"}]
    },
    "die": {
      "slots": {"arm": {"sprite": [{"time": 0.25, "name": "dead"}]},
                "hand": {"color": [{"time": 0, "color": "FFFFFF"}, {"time": 0.5, "color": "00000000"}]}},
      "events": [{"time": 0.5, "name": "End_idle"}]
    }
  }
})";

// The second argument is the name that parse errors begin with. A bad document is reported with
// EXPECT, since gtest's ASSERT cannot be used in a function that returns a value; the caller then
// gets a null pointer.
std::shared_ptr<const SkeletonData> ArmData() {
  SkeletonLoadResult r = SkeletonData::Parse(kArm, "arm.json");
  EXPECT_TRUE(r.data) << r.error;
  return r.data;
}

// Members initialise in declaration order, so world has to stay above figure, whose initialiser
// creates an object in it.
struct AnimFixture : ::testing::Test {
  World world;
  GameObject* figure = world.CreateObject("figure");
  GameObject* authoredArm = nullptr;
  Skeleton* skeleton = nullptr;
  SkeletonAnimation* anim = nullptr;
  // Event names in the order they fired. Tests that play several animations clear the list between
  // them.
  std::vector<std::string> events;
  int completes = 0;

  // The arm object has to exist before SetData, which binds bones to objects already below the
  // figure and makes those it cannot find. The Skeleton is given its data before the
  // SkeletonAnimation that drives it is added.
  void SetUp() override {
    // The document already holds the arm bone (with an effect under it); the root bone is made.
    GameObject* wrapper = world.CreateObject("bones", figure);
    authoredArm = world.CreateObject("arm", wrapper);
    world.CreateObject("fx", authoredArm);
    skeleton = figure->AddComponent<Skeleton>();
    skeleton->SetData(ArmData());
    anim = figure->AddComponent<SkeletonAnimation>();
    anim->OnEvent.Subscribe([this](const std::string& e) { events.push_back(e); });
    anim->OnComplete.Subscribe([this](const std::string&) { ++completes; });
  }
  GameObject* Arm() const { return skeleton->Bone("arm"); }
  // Advances game time by step times frames: Run(0.4f, 6) covers 2.4 seconds in six separate
  // updates, so events are also tested across frame borders.
  void Run(float step, int frames) {
    for (int i = 0; i < frames; ++i) world.Step(step);
  }
};

// The arm is found although it hangs under the "bones" wrapper and not under a root object. The
// root has no object of its own in the scene, so one is made directly under the figure.
TEST_F(AnimFixture, BonesAreChildObjectsFoundByNameOrMade) {
  EXPECT_EQ(Arm(), authoredArm);
  GameObject* root = skeleton->Bone("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Parent(), figure);
  EXPECT_EQ(skeleton->Bone("nope"), nullptr);
  // Setup pose: art pixels times the data's scale, in the bone's parent space.
  EXPECT_NEAR(Arm()->LocalPosition().x, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Arm()->LocalRotationZ(), 10);
}

TEST_F(AnimFixture, LoopFiresEveryEventOncePerPass) {
  using V = std::vector<std::string>;
  // One row plays "wave", which lasts a second, for step times frames: 4 frames of 0.3 reach 1.2,
  // so one pass completes and the second has fired only its "start".
  struct Case {
    float step;
    int frames;
    V expected;
    int completes;
  };
  const Case cases[] = {
      // Frames that land exactly on the end and on the middle event.
      {0.25f, 8, {"start", "mid", "end", "start", "mid", "end"}, 2},
      {0.3f, 4, {"start", "mid", "end", "start"}, 1},
      // One long frame runs whole passes; the next pass's event at 0.5 waits for the next frame.
      {2.5f, 1, {"start", "mid", "end", "start", "mid", "end", "start"}, 2},
  };
  for (const Case& c : cases) {
    // Cleared before SetAnimation, so that an event raised inside that call would be counted too.
    events.clear();
    completes = 0;
    // Raises the limit on a single frame's time, so that the 2.5 second step reaches the animation
    // whole.
    world.GetTime().maximumDeltaTime = 10;
    ASSERT_TRUE(anim->SetAnimation(0, "wave", true));
    Run(c.step, c.frames);
    EXPECT_EQ(events, c.expected) << "step " << c.step;
    EXPECT_EQ(completes, c.completes) << "step " << c.step;
  }
  // Left over from the last row: 2.5 seconds less two whole passes of 1 second.
  EXPECT_NEAR(anim->TrackTime(), 0.5f, 1e-5f);
  EXPECT_TRUE(anim->IsLooping());
  EXPECT_FALSE(anim->IsComplete());
}

// The six frames add up to 2.4 seconds, yet the track stops at the duration of 1. The last keys
// stay applied: the angle is the setup 10 plus 90, and y is 20 art pixels times 0.01.
TEST_F(AnimFixture, OneShotHoldsItsLastFrameAndFiresNothingMore) {
  ASSERT_TRUE(anim->SetAnimation(0, "wave", false));
  Run(0.4f, 6);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "mid", "end"}));
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(anim->IsComplete());
  EXPECT_FLOAT_EQ(anim->TrackTime(), 1.0f);
  EXPECT_NEAR(Arm()->LocalRotationZ(), 100.0f, 1e-4f);
  EXPECT_NEAR(Arm()->LocalPosition().y, 0.2f, 1e-5f);
}

TEST_F(AnimFixture, PoseFollowsTheKeysInGameTime) {
  ASSERT_TRUE(anim->SetAnimation(0, "wave", true));
  EXPECT_FLOAT_EQ(Arm()->LocalRotationZ(), 10);  // time 0 is applied at once
  // A quarter of the way through, the rotate keys give 90 * 0.25 = 22.5, added to the setup angle
  // of 10; y is halfway from 0 to 10 art pixels, which is 0.05 units.
  world.Step(0.25f);
  EXPECT_NEAR(Arm()->LocalRotationZ(), 10 + 22.5f, 1e-4f);
  EXPECT_NEAR(Arm()->LocalPosition().y, 0.05f, 1e-5f);  // linear towards the next key
  Run(0.25f, 2);
  EXPECT_NEAR(Arm()->LocalPosition().y, 0.1f, 1e-5f);  // a stepped key holds until the next
  // Game time: a paused game freezes the figure; the component's own scale speeds it up.
  Time::SetTimeScale(0);
  // The step is real but scaled to zero, so the track stays at the 0.75 reached by three steps of
  // 0.25.
  world.Step(0.1f);
  EXPECT_NEAR(anim->TrackTime(), 0.75f, 1e-5f);
  // Restored before the next step, which otherwise would not move the track either. With the
  // component's scale of 2, that step of 0.1 adds 0.2.
  Time::SetTimeScale(1);
  anim->timeScale = 2;
  world.Step(0.1f);
  EXPECT_NEAR(anim->TrackTime(), 0.95f, 1e-5f);
}

TEST_F(AnimFixture, AHandlerMaySwitchAnimationMidStep) {
  // The figures' idle chain: the end event of one animation starts the next.
  anim->OnEvent.Subscribe([this](const std::string& e) {
    // Restarting "die" from its own end event is deliberate: it makes a loop out of one-shot
    // animations, each begun from inside the event call of the one before.
    if (e == "mid" || e == "End_idle") anim->SetAnimation(0, "die", false);
  });
  ASSERT_TRUE(anim->SetAnimation(0, "wave", true));
  Run(0.3f, 2);  // "mid" switches: the old animation's "end" never comes
  EXPECT_EQ(events, (std::vector<std::string>{"start", "mid"}));
  EXPECT_EQ(anim->CurrentAnimation(), "die");
  // The second frame reached 0.6, past "mid" at 0.5; the 0.1 left over is not carried into the new
  // animation.
  EXPECT_FLOAT_EQ(anim->TrackTime(), 0);
  events.clear();
  Run(0.25f, 8);
  // "die" has its last key and event at 0.5, two frames of 0.25, so eight frames hold four passes.
  EXPECT_EQ(events, std::vector<std::string>(4, "End_idle"));
  EXPECT_EQ(completes, 0);  // each pass was replaced before it completed
}

TEST_F(AnimFixture, SlotsSwapSpritesAndFadeAndResetWithTheNextAnimation) {
  const int arm = skeleton->Data()->FindSlot("arm");
  const int hand = skeleton->Data()->FindSlot("hand");
  ASSERT_TRUE(anim->SetAnimation(0, "die", false));
  // The sprite key sits at 0.25, so until then the slot shows the sprite from its setup.
  EXPECT_EQ(skeleton->SlotSprite(arm), "a");
  world.Step(0.25f);
  EXPECT_EQ(skeleton->SlotSprite(arm), "dead");
  // The colour fades from opaque at 0 to fully transparent at 0.5, which is half alpha at 0.25.
  EXPECT_NEAR(skeleton->SlotColor(hand).a, 0.5f, 1e-5f);
  ASSERT_TRUE(anim->SetAnimation(0, "wave", true));
  // "wave" has no slot timelines, so these values can only come from the reset to the setup pose,
  // and they are back before the world steps again.
  EXPECT_EQ(skeleton->SlotSprite(arm), "a");
  EXPECT_FLOAT_EQ(skeleton->SlotColor(hand).a, 1);
}

TEST_F(AnimFixture, UnknownAnimationOrTrackChangesNothing) {
  ASSERT_TRUE(anim->SetAnimation(0, "wave", true));
  // Capturing starts after the valid call, so the two warnings belong to the two refused ones.
  // "die" does exist; its call is refused for track 1 alone.
  LogCapture log;
  EXPECT_FALSE(anim->SetAnimation(0, "Idle_9", false));
  EXPECT_FALSE(anim->SetAnimation(1, "die", false));
  EXPECT_EQ(anim->CurrentAnimation(), "wave");
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
}

TEST_F(AnimFixture, DrawsEachSlotAtItsBoneInOrder) {
  SpriteAtlas atlas;
  // Four pixels of four bytes each. The last argument of AddImage is the sprite's size in world
  // units, which the quad widths below depend on.
  std::vector<uint8_t> white(4 * 4, 255);
  atlas.AddImage("a", 2, 2, white, {1, 0.5f});
  atlas.AddImage("b", 2, 2, white, {0.2f, 0.2f});
  atlas.Pack();
  DrawContext dc;
  dc.Reset(&atlas, nullptr, {});
  skeleton->sortingOrder = 7;
  // Set directly and drawn without a step; no animation is playing, so the angle is exactly 90 and
  // does not include the setup's 10.
  Arm()->SetLocalRotationZ(90);
  skeleton->Draw(dc);

  ASSERT_EQ(dc.Items().size(), 2u);
  const DrawItem& first = dc.Items()[0];
  const DrawItem& second = dc.Items()[1];
  EXPECT_EQ(first.sortingOrder, 7);
  EXPECT_GT(first.z, second.z);  // later slots are nearer, so they draw on top
  // Averages the item's vertices, which gives the middle of a quad whichever way it is turned.
  auto centre = [&](const DrawItem& it) {
    Vec2 c;
    for (uint32_t i = 0; i < it.vertexCount; ++i) {
      const RenderVertex& v = dc.Vertices()[it.firstVertex + i];
      c += Vec2{v.x, v.y} / static_cast<float>(it.vertexCount);
    }
    return c;
  };
  // The arm sprite sits on the bone at (1, 0); the hand 0.5 along the bone, which now points up.
  const Vec2 a = centre(first), b = centre(second);
  EXPECT_NEAR(a.x, 1, 1e-4f);
  EXPECT_NEAR(a.y, 0, 1e-4f);
  EXPECT_NEAR(b.x, 1, 1e-4f);
  EXPECT_NEAR(b.y, 0.5f, 1e-4f);
  // Turned with the bone: the 1 x 0.5 arm quad is now 0.5 wide.
  float minX = 1e9f, maxX = -1e9f;
  for (uint32_t i = 0; i < first.vertexCount; ++i) {
    minX = std::min(minX, dc.Vertices()[first.firstVertex + i].x);
    maxX = std::max(maxX, dc.Vertices()[first.firstVertex + i].x);
  }
  EXPECT_NEAR(maxX - minX, 0.5f, 1e-4f);
}

// Errors are compared in full: the document name, the path to the value inside the JSON, then the
// reason. Any rewording in the parser has to be repeated here.
TEST(SkeletonData, BadDocumentsNameTheFaultyValue) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"{", "t.json: not valid JSON"},
      {R"({"bones": []})", "t.json: /bones: expected a non-empty array of bones"},
      {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})",
       "t.json: /bones/1/parent: unknown bone \"c\" (parents come first)"},
      {R"({"bones": [{"name": "a", "x": "1"}]})", "t.json: /bones/0/x: expected a number"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "FF00GG"}]})",
       "t.json: /slots/0/color: bad hexadecimal digit in colour \"FF00GG\""},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"leg": {}}}}})",
       "t.json: /animations/x/bones/leg: unknown bone \"leg\""},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})",
       "t.json: /animations/x/bones/a/rotate/1/time: keys out of time order"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"spin": []}}}}})",
       "t.json: /animations/x/bones/a/spin: unknown timeline (expected translate, rotate or scale)"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"duration": 1, "events": [{"time": 2, "name": "e"}]}}})",
       "t.json: /animations/x/duration: shorter than the last key or event"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {"events": [{"time": 1, "name": "e"}, {"time": 0, "name": "f"}]}}})",
       "t.json: /animations/x/events/1/time: events out of time order"},
  };
  for (const Case& c : cases) {
    SkeletonLoadResult r = SkeletonData::Parse(c.json, "t.json");
    EXPECT_FALSE(r.data) << c.json;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(SkeletonData, MissingFileIsLoggedOnceAndLeavesAnInertSkeleton) {
  World world;
  LogCapture log;
  // Created suspended so that both names are set before the components start; Resume then triggers
  // the load that fails.
  GameObject* o = world.CreateSuspended("ghost");
  auto* sk = o->AddComponent<Skeleton>();
  sk->skeletonName = "no_such_figure";
  auto* anim = o->AddComponent<SkeletonAnimation>();
  anim->animationName = "Idle_1";
  world.Resume(o);
  world.Step(0.1f);
  EXPECT_EQ(sk->Data(), nullptr);
  EXPECT_EQ(sk->BoneCount(), 0u);
  EXPECT_EQ(anim->CurrentAnimation(), "");
  // Two components depend on the missing data and a frame has run, but the failure is reported as
  // a single error.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

// The game's three figures: the animation names the characters ask for, idles that end with
// "End_idle", the bones the hit effects attach to, and sprites the artist drew.
TEST(SkeletonData, FigureAnimationsHaveWhatTheCharactersNeed) {
  struct Figure {
    const char* name;
    std::vector<std::string> idles;
    std::string win;
  };
  const Figure figures[] = {
      {"player", {"Idle_1", "Idle_2", "Idle_3"}, "LOL"},
      {"enemy", {"Idle_01", "Idle_02 (chem be kinh)", "Idle_03 (le luoi)", "Idle_04 (tac tuong)"},
       "LOL (luc nhan vat chinh chet)"},
      {"iron", {"Idle_01", "Idle_02 ( dap be kinh )", "Idle_03"}, "LOL"},
  };
  const std::filesystem::path sprites = std::filesystem::path(SLUICE_ASSET_DIR) / "sprites";
  for (const Figure& f : figures) {
    SkeletonLoadResult r = SkeletonData::LoadFile(SkeletonData::Directory() + "/" + f.name + ".json");
    ASSERT_TRUE(r.data) << r.error;
    const SkeletonData& d = *r.data;
    for (const char* bone : {"hip", "body", "head", "arm_l", "arm_r", "leg_l", "leg_r"})
      EXPECT_GE(d.FindBone(bone), 0) << f.name << " " << bone;
    // The pointer and the event list are checked with ASSERT because the lines after them
    // dereference both.
    for (const std::string& idle : f.idles) {
      const AnimationClip* a = d.FindAnimation(idle);
      ASSERT_NE(a, nullptr) << f.name << " " << idle;
      ASSERT_FALSE(a->events.empty()) << f.name << " " << idle;
      EXPECT_EQ(a->events.back().name, "End_idle") << f.name << " " << idle;
      // The end event has to fall exactly on the duration, so that a handler starting the next
      // idle on it does not cut the current one short.
      EXPECT_FLOAT_EQ(a->events.back().time, a->duration) << f.name << " " << idle;
    }
    for (const std::string& other : {f.win, std::string("Radioactive infected"), std::string("Death")})
      EXPECT_NE(d.FindAnimation(other), nullptr) << f.name << " " << other;
    for (const SlotData& s : d.slots)
      EXPECT_TRUE(std::filesystem::exists(sprites / (s.sprite + ".svg"))) << s.sprite;
    // Sprites swapped in by animation keys need a file just as the setup sprites do, except that a
    // key may carry an empty name.
    for (const AnimationClip& a : d.animations)
      for (const SlotTimeline& t : a.slots)
        for (const auto& k : t.sprite)
          EXPECT_TRUE(k.value.empty() || std::filesystem::exists(sprites / (k.value + ".svg"))) << k.value;
  }
}

}  // namespace
}  // namespace sluice

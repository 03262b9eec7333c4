// The input controller driven through the engine's scripted pointer, a camera and a real physics
// world: grabbing, dragging and plugging in, unplugging and the can-connect check, the glass drop,
// ends that cannot be grabbed, input switched off mid-hold, vibration and the hold drawing orders.

#include <gtest/gtest.h>

#include <string>

#include "core/map.h"
#include "engine/audio/audio_source.h"
#include "engine/haptics.h"
#include "engine/log.h"
#include "pipe_rig.h"
#include "pipes/gameplay_controller.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"

namespace sluice {
namespace {

using testing::Pos;

// A pipe hanging from Anchor (its tail plugged in, the head free at its idle spot) and a free
// Target mouth within reach, 2 units to the right and below.
class GameplayControllerTest : public ::testing::Test {
 protected:
  GameplayControllerTest() {
    // The member function Screen below shares this name, but a name before :: is looked up only as
    // a type or namespace, so this still reaches the class. The size is set first because the
    // pixel positions that the scripts use depend on it.
    Screen::SetSize(1080, 1920);
    input_ = &Input::Ensure(rig_.world);
    GameObject* cam = rig_.world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->SetPosition({0, 0, -10});
    camera_ = cam->AddComponent<Camera>();
    game_ = rig_.world.CreateObject("Game")->AddComponent<Game>();
    GameObject* sounds = rig_.world.CreateObject("SoundAndMusic");
    soundBox_ = rig_.world.CreateObject("soundBox", sounds)->AddComponent<AudioSource>();
    sounds->AddComponent<SoundAndMusicController>()->soundBox = soundBox_;

    // The anchor sits at the origin turned to -90 and the tail, one seat offset below it, is
    // turned to 90, so the two face each other. The head starts 1.5 units further down at -90, the
    // angle it needs to enter the target, which is turned to 90.
    anchor_ = rig_.Fixed("Anchor", {0, 0, 0}, -90);
    target_ = rig_.Fixed("Target", {2, -2, 0}, 90);
    pipe_ = rig_.Pipe("Pipe", {0, -testing::kSeatOffset, 0}, 90, {0, -testing::kSeatOffset - 1.5f, 0}, -90);
    head_ = pipe_->dauOng.Get();
    tail_ = pipe_->duoiOng.Get();
    tail_->Connect(anchor_);

    controller_ = GameplayController::Instance();
    controller_->mainCamera = camera_;
    controller_->canControl = true;
    // Subscribed after the tail was connected, so the setup's own connection cannot be counted and
    // each test starts from 0.
    controller_->OnStatusChange.Subscribe([this] { ++statusChanges_; });
  }

  // Turns world units into the pixels the scripted pointer takes, so the tests can give finger
  // positions in the coordinates of the scene.
  Vec2 Screen(Vec3 world) const { return camera_->WorldToScreenPoint(world).xy(); }
  ScriptedPointer& Script() { return input_->Script(); }
  // Runs frames until the script is done, then `extra` more.
  void Play(int extra = 1) {
    // The limit of 600 frames keeps a script that never finishes from hanging the test. With
    // `extra` 0 the test sees the state as the script left it, for example an end still held under
    // the finger.
    for (int i = 0; i < 600 && !Script().Done(); ++i) rig_.Frames(1);
    rig_.Frames(extra);
  }
  // Connects the end directly instead of through the pointer, so tests take their baseline counts
  // after this call. The ASSERT leaves only this helper when it fails; the calling test runs on.
  void PlugHeadIntoTarget() {
    head_->Connect(target_);
    ASSERT_EQ(pipe_->pipeState(), PIPE_STATE::locked);
  }
  Vec3 Seat() const { return target_->connectPosition->Position(); }

  // Holds the world in which the objects behind the raw pointers below are created; those pointers
  // own nothing and are of use only while the rig lives.
  testing::PipeRig rig_;
  Input* input_ = nullptr;
  Camera* camera_ = nullptr;
  Game* game_ = nullptr;
  AudioSource* soundBox_ = nullptr;
  ImMoveAbleMouth* anchor_ = nullptr;
  ImMoveAbleMouth* target_ = nullptr;
  MoveablePipe* pipe_ = nullptr;
  MoveAbleMouth* head_ = nullptr;
  MoveAbleMouth* tail_ = nullptr;
  GameplayController* controller_ = nullptr;
  int statusChanges_ = 0;
};

TEST_F(GameplayControllerTest, DraggingAnEndOverAnAcceptingMouthAndLettingGoPlugsItIn) {
  pipe_->moveLine->sortingOrder = 3;
  pipe_->dauOngLine->sortingOrder = 3;
  // The script stops without a release, 0.2 above the target's centre, so the checks that follow
  // see the end offered to the mouth but still held.
  Script().Press(Screen(Pos(head_))).Drag(Screen({2, -1.8f, 0}), 10);
  Play(0);
  EXPECT_TRUE(controller_->Flag);
  EXPECT_EQ(controller_->hitPipe.Get(), pipe_);
  EXPECT_TRUE(pipe_->isMoving);
  EXPECT_NEAR(Pos(head_).x, 2, 1e-3f) << "the end follows the finger";
  EXPECT_NEAR(testing::Rot(head_), -90, 1e-3f) << "turned to point into the offered mouth";
  EXPECT_EQ(pipe_->moveLine->sortingOrder, GameplayController::kHeldLineOrder);
  EXPECT_EQ(pipe_->lockedLine->sortingOrder, GameplayController::kHeldLineOrder);
  EXPECT_EQ(pipe_->dauOngLine->sortingOrder, GameplayController::kHeldHeadLineOrder);
  // Hovering over the mouth reports nothing; the connection and its single status change come with
  // the release.
  EXPECT_EQ(statusChanges_, 0);

  Script().Release();
  Play();
  EXPECT_EQ(head_->connectingMouth.Get(), target_);
  EXPECT_EQ(pipe_->pipeState(), PIPE_STATE::locked);
  EXPECT_NEAR(Pos(head_).y, Seat().y, 1e-4f) << "locked onto the seat";
  EXPECT_EQ(game_->connectCount, 1);
  EXPECT_EQ(statusChanges_, 1);
  EXPECT_TRUE(soundBox_->IsPlaying()) << "the connect sound";
  EXPECT_FALSE(controller_->Flag);
  EXPECT_FALSE(pipe_->isMoving);
  EXPECT_EQ(controller_->startPos, GameplayController::kReleasedStartPos);
}

TEST_F(GameplayControllerTest, AnUnpluggedEndPlugsBackOnlyAfterTravellingHalfAUnit) {
  const struct {
    const char* what;
    // Measured against the half unit needed: 0.3 out and back stays below it and 1.0 goes beyond
    // it, while 0 stands for a plain tap.
    float away;  // world units the finger goes to the right of the seat and back
    bool plugged;
  } cases[] = {
      {"a tap unplugs and does not plug back", 0, false},
      {"a short wiggle over the mouth", 0.3f, false},
      {"carried a unit away and back", 1.0f, true},
  };
  for (const auto& c : cases) {
    PlugHeadIntoTarget();
    // Read after the end was plugged in, so the differences below cover the gesture alone.
    const int status = statusChanges_, connections = game_->connectCount;
    const Vec2 seat = Screen(Seat());
    if (c.away == 0) {
      Script().Tap(seat);
    } else {
      Script().Press(seat).Drag(Screen(Seat() + Vec3{c.away, 0, 0}), 4).Drag(seat, 4).Release();
    }
    Play();
    EXPECT_EQ(head_->isConnect(), c.plugged) << c.what;
    // Unplugging is one status change and plugging back a second, so the case that reconnects
    // gives 2. The connect count rises for the plug only, hence 1 against 0.
    EXPECT_EQ(statusChanges_ - status, c.plugged ? 2 : 1) << c.what;
    EXPECT_EQ(game_->connectCount - connections, c.plugged ? 1 : 0) << c.what;
    if (!c.plugged) {
      const float before = Vec3::Distance(Pos(head_), pipe_->GetIdlePositionDauOng());
      rig_.Frames(5);
      // After five frames the end must have covered over 30% of the way to its idle spot; the
      // check is relative because the starting distance differs from case to case.
      EXPECT_LT(Vec3::Distance(Pos(head_), pipe_->GetIdlePositionDauOng()), before * 0.7f) << c.what << ": springs back";
      // Lets the end come to rest before the next case plugs it in again.
      rig_.Frames(200);
    } else {
      head_->Disconnect();
    }
  }
}

TEST_F(GameplayControllerTest, TouchingGlassDropsTheEndWithTheGlassSound) {
  GameObject* glass = rig_.world.CreateObject("Glass");
  glass->SetTag(MoveAbleMouth::kGlassTag);
  glass->SetPosition({-2, -2, 0});
  glass->AddComponent<BoxCollider>()->SetSize({1, 1});

  // The finger's path ends 0.2 above the centre of the glass, and the head comes from x = 0, so it
  // meets the glass from the right before it can reach x = -2.
  Script().Press(Screen(Pos(head_))).Drag(Screen({-2, -1.8f, 0}), 10);
  rig_.Frames(1);
  // Shows that the end really was taken; without this, a grab that never happened would pass for a
  // drop below.
  ASSERT_TRUE(controller_->Flag);
  // Stops on the frame of the drop, so the position check is made before the spring-back has moved
  // the end far from the glass.
  for (int i = 0; i < 10 && controller_->Flag; ++i) rig_.Frames(1);
  EXPECT_FALSE(controller_->Flag) << "dropped";
  EXPECT_FALSE(pipe_->isMoving);
  EXPECT_TRUE(soundBox_->IsPlaying()) << "the glass sound";
  EXPECT_GT(Pos(head_).x, -2) << "dropped before reaching the finger's spot";
  Play(0);

  // The finger goes on to the target and lifts there: the end is no longer held.
  Script().Drag(Screen({2, -1.8f, 0}), 10).Release();
  Play();
  // The release happens over an accepting mouth, so only the lost hold keeps the end from being
  // plugged in.
  EXPECT_FALSE(head_->isConnect());
  rig_.Frames(200);
  EXPECT_LT(Vec3::Distance(Pos(head_), pipe_->GetIdlePositionDauOng()), 1e-3f);
}

TEST_F(GameplayControllerTest, AnchorsAndTheTailOfAOneMouthPipeCannotBeGrabbed) {
  // Placed up and to the left, away from the first pipe, so that a tap on its tail touches no
  // other end.
  MoveablePipe* oneMouth = rig_.Pipe("OneMouth", {-3, 3, 0}, 0, {-1, 3, 0}, 180);
  oneMouth->type = MoveablePipe_Type::One_Mouth;
  oneMouth->duoiOng->canMove = false;
  for (const MoveAbleMouth* end : {tail_, oneMouth->duoiOng.Get()}) {
    Script().Tap(Screen(Pos(end)));
    Play();
    EXPECT_FALSE(controller_->Flag) << end->moveablePipe->Owner().Name();
    EXPECT_FALSE(controller_->hitPipe);
  }
  EXPECT_TRUE(tail_->isConnect()) << "the anchor stays plugged in";
  EXPECT_EQ(statusChanges_, 0);
  EXPECT_EQ(controller_->startPos, GameplayController::kReleasedStartPos) << "a release with nothing held";
}

// The hint view's inert copy stays a quarter of a second after its close button gave control back:
// its pipes are for looking at and are never taken, so none of its ends can be plugged into the live
// level's mouths.
TEST_F(GameplayControllerTest, TheEndsOfAHintCopyCannotBeGrabbed) {
  // The isHint flag of the map above the pipe is what differs between the two halves of the test:
  // the same end is refused while it is set and taken once it is cleared.
  Map* copy = rig_.world.CreateObject("HintCopy")->AddComponent<Map>();
  pipe_->Owner().SetParent(&copy->Owner());
  copy->isHint = true;
  Script().Press(Screen(Pos(head_))).Drag(Screen({2, -1.8f, 0}), 10);
  Play();
  EXPECT_FALSE(controller_->Flag);
  EXPECT_FALSE(controller_->hitPipe);
  EXPECT_FALSE(head_->isConnect());
  EXPECT_EQ(statusChanges_, 0);

  copy->isHint = false;  // the same pipe in a live level is taken
  Script().Press(Screen(Pos(head_)));
  Play();
  EXPECT_TRUE(controller_->Flag);
}

TEST_F(GameplayControllerTest, AHoldResumesWhenControlReturnsAndLastsUntilTheNextRelease) {
  Script().Press(Screen(Pos(head_))).Drag(Screen({-1, -2, 0}), 5);
  Play(0);
  ASSERT_TRUE(controller_->Flag);

  // Control is off for half a second, and the next drag and its release both fall inside that
  // time. The head therefore stays at x = -1, where the first drag left it, and the hold outlives
  // the lifted finger.
  controller_->DelayCanControl(0.5f);
  Script().Drag(Screen({-1.5f, -2.5f, 0}), 5).Release();
  Play(5);
  EXPECT_FALSE(controller_->canControl);
  EXPECT_NEAR(Pos(head_).x, -1, 1e-3f) << "nothing processed, and no spring-back while held";
  EXPECT_TRUE(controller_->Flag) << "the release was not seen";

  rig_.Frames(30);
  EXPECT_TRUE(controller_->canControl);
  EXPECT_TRUE(controller_->Flag);
  EXPECT_NEAR(Pos(head_).x, -1.5f, 1e-3f) << "following the finger again";
  EXPECT_NEAR(Pos(head_).y, -2.5f, 1e-3f);

  Script().Tap(Screen({3, 4, 0}));  // no end there: only the release counts
  Play();
  EXPECT_FALSE(controller_->Flag);
  EXPECT_FALSE(pipe_->isMoving);
}

TEST_F(GameplayControllerTest, EveryEndUnderTheFingerIsTakenAndTheLastIsHeld) {
  // A second pipe hanging from its own anchor, its head plugged in on the first pipe's head.
  ImMoveAbleMouth* anchor2 = rig_.Fixed("Anchor2", {-2, 0, 0}, -90);
  MoveablePipe* second = rig_.Pipe("Second", {-2, -testing::kSeatOffset, 0}, 90, {-1, -2, 0}, -90);
  second->duoiOng->Connect(anchor2);
  ImMoveAbleMouth* spot = rig_.Fixed("Spot", {0, -2.35f, 0}, 90);
  second->dauOng->Connect(spot);
  // Puts the free head of the first pipe exactly on the plugged head of the second, so one press
  // finds both.
  pipe_->dauOng->Owner().SetPosition(spot->connectPosition->Position());
  ASSERT_EQ(second->pipeState(), PIPE_STATE::locked);

  Script().Press(Screen(spot->connectPosition->Position()));
  Play(0);
  EXPECT_FALSE(second->dauOng->isConnect()) << "unplugged on the way";
  // The first head was already free, so taking it reports nothing; the one change is the second
  // head being unplugged.
  EXPECT_EQ(statusChanges_, 1);
  EXPECT_EQ(controller_->hitPipe.Get(), second) << "created last, so reported last";
  EXPECT_FALSE(pipe_->isMoving) << "the first pipe is not held";
  EXPECT_TRUE(second->isMoving);
  Script().Release();
  Play(60);
  EXPECT_LT(Vec3::Distance(Pos(head_), pipe_->GetIdlePositionDauOng()), 0.01f) << "sprang back";
}

TEST_F(GameplayControllerTest, VibrationFollowsTheSetting) {
  for (bool vibration : {true, false}) {
    DataPlayer::SetVibration(vibration);
    PlugHeadIntoTarget();
    // The request count keeps running across both passes, so each pass compares with its own
    // starting value.
    const int before = Haptics::Requested().vibrations;
    LogCapture log;
    Script().Tap(Screen(Seat()));
    Play();
    ASSERT_FALSE(head_->isConnect());
    EXPECT_EQ(log.Count("Vibrate"), vibration ? 1 : 0);
    EXPECT_TRUE(soundBox_->IsPlaying()) << "the disconnect sound either way";
    // Called directly because a tap leaves the end unplugged. With the setting on, the disconnect
    // and this connect make 2 requests, and the 25 milliseconds checked below belong to the
    // connect, the later of them.
    controller_->Connect(head_, target_);
    EXPECT_EQ(Haptics::Requested().vibrations - before, vibration ? 2 : 0);
    if (vibration) {
      EXPECT_EQ(Haptics::Requested().lastMilliseconds, 25);
    }
    // Frees the end again so that the next pass can plug it in.
    head_->Disconnect();
  }
}

TEST_F(GameplayControllerTest, TheTutorialKeepsTheLinesDrawingOrders) {
  // Set before the press, since the drawing orders are changed when an end is taken. The drag goes
  // to an empty spot, so the hold alone is tested and the order must still be 3.
  game_->isTut = true;
  pipe_->moveLine->sortingOrder = 3;
  Script().Press(Screen(Pos(head_))).Drag(Screen({-1, -2, 0}), 3);
  Play(0);
  ASSERT_TRUE(controller_->Flag);
  EXPECT_EQ(pipe_->moveLine->sortingOrder, 3);
}

}  // namespace
}  // namespace sluice

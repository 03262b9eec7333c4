// The tutorial on the real game scene: it plays on the first start only, teaches the two pipes of the
// tutorial level (which a pointer can play through to level 1's end screen), ends on a figure's death
// and gives way to a level load. Map151_Tut's pointers follow their two mouths.

#include <gtest/gtest.h>

#include <memory>

#include "characters/character.h"
#include "characters/enemy.h"
#include "core/game.h"
#include "core/map.h"
#include "core/in_game_mission_controller.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/input/scripted_pointer.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/ui/panel.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "pipes/gameplay_controller.h"
#include "pipes/im_moveable_pipe.h"
#include "pipes/moveable_pipe.h"
#include "progress/data_player.h"
#include "ui/end_game_ui.h"
#include "ui/game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/map151_tut.h"
#include "ui/tutorial_controller.h"
#include "game_scene_rig.h"

namespace sluice {
namespace {

using testing::GameSceneRig;
// Taken out of the rig so that Map151TutTest, which does not derive from it, steps with the same
// frame length as the fixture's tests.
constexpr float kFrame = GameSceneRig::kFrame;
// The script's steps, real seconds from the start (it begins with the second frame): input comes on
// at the end of step 7.
constexpr double kInputOn = 10.04;

// The game scene started on a store of the test's choosing (a fresh one by default).
class TutorialTest : public ::testing::Test, protected testing::GameSceneRig {
 protected:
  TutorialTest() { Begin(); }
  // Starts the game on whatever `store` holds and reads both pointers again, because a second call
  // replaces the run they came from. A test that restarts must also drop its own pointers into the
  // earlier run.
  void Begin() {
    Start(AdFill::Fill, false);  // the tests start right after the game's first frame
    game_ = game;
    tutorial_ = TutorialController::Instance.Get();
  }
  // Takes an absolute time on the script's clock and runs only what is left of it, so successive
  // calls do not add up: RunUntil(5.3) after RunUntil(3.0) runs about 2.3 seconds.
  void RunUntil(double realTime) { RunFor(realTime - world->GetTime().realTime); }
  // Drags the pipe's head onto the fixed mouth with the pointer and lets go there.
  void Plug(MoveablePipe* pipe, ImMoveAbleMouth* mouth) {
    // Both screen points are computed while the gesture is being built, before PlayPointer runs
    // it, so the camera has to be at rest at its normal size. The tests plug only after the zoom
    // has been pulled back.
    Pointer().Press(ScreenOf(pipe->dauOng->Owner().Position())).Wait(2)
        .Drag(ScreenOf(mouth->Owner().Position()), 20).Wait(2).Release();
    PlayPointer();
    RunFor(0.05);
  }
  // The path starts at the tutorial level's root object and has to exist there, since the result
  // is used directly.
  ImMoveAbleMouth* Mouth(const char* path) const {
    return tutorial_->tutMap->Owner().Find(path)->GetComponent<ImMoveAbleMouth>();
  }
  int FigureSorting(Character* c) const { return c->anim->Owner().GetComponent<Skeleton>()->sortingOrder; }
  // The tests read a value above 0.7 as dark and one below 0.05 as lifted, which leaves room for
  // the fade between them.
  float Curtain() const { return tutorial_->blackPurdah->Value(); }
  // Asks the panel's object, not the menu component, and counts a missing menu as not shown.
  bool MenuShown() const {
    MainMenuUI* menu = game_->uiController->mainMenuUI();
    return menu && menu->panel->Owner().IsActiveSelf();
  }

  Game* game_ = nullptr;
  TutorialController* tutorial_ = nullptr;
};

TEST_F(TutorialTest, TheScriptLeadsThroughBothPipesToLevelOnesEndScreenAndOnlyOnce) {
  ASSERT_TRUE(game_ && tutorial_);
  Map* level = tutorial_->tutMap.Get();
  ASSERT_TRUE(level);
  EXPECT_TRUE(tutorial_->IsRunning());
  EXPECT_FALSE(level->Owner().IsActiveInHierarchy()) << "the script begins with the next frame";
  // This single step makes the tutorial level the current map. It counts as level 1 in both the
  // map order and the mission, which is why the win below is recorded for level 1.
  world->Step(kFrame);
  EXPECT_TRUE(game_->isTut);
  EXPECT_EQ(game_->currentPlayingMap.Get(), level);
  EXPECT_TRUE(level->Owner().IsActiveInHierarchy());
  EXPECT_EQ(game_->currentPlayingMapOrder, 1);
  EXPECT_EQ(game_->currentMission.Get(), level->inGameMission.Get());
  EXPECT_EQ(game_->currentMission->mapOrder, 1);
  EXPECT_FALSE(MenuShown());
  EXPECT_FALSE(GameplayController::Instance()->canControl);
  EXPECT_EQ(FigureSorting(tutorial_->player.Get()), TutorialController::kAboveCurtain);

  RunUntil(3.0);
  EXPECT_GT(Curtain(), 0.7f) << "the curtain has fallen";
  RunUntil(5.3);
  // A third of the normal size of 14, about 4.67.
  EXPECT_NEAR(Camera::Main()->orthographicSize, 14.0f / 3, 0.01f) << "zoomed onto the player";
  EXPECT_NEAR(Camera::Main()->Owner().Position().x, tutorial_->player->Owner().Position().x, 0.01f);
  RunUntil(9.5);
  EXPECT_NEAR(Camera::Main()->orthographicSize, 14.0f, 0.01f) << "pulled back";
  EXPECT_LT(Curtain(), 0.05f);
  EXPECT_EQ(FigureSorting(tutorial_->enemy.Get()), TutorialController::kUnderCurtain);
  EXPECT_FALSE(GameplayController::Instance()->canControl);
  // The flag was still off at 9.5, so this brackets the moment at which input comes on.
  RunUntil(kInputOn + 0.2);
  EXPECT_TRUE(GameplayController::Instance()->canControl);
  EXPECT_TRUE(tutorial_->tut1->IsActiveSelf());
  EXPECT_FALSE(tutorial_->tut2->IsActiveSelf());
  EXPECT_EQ(tutorial_->pipe1->renderDauOng->sortingOrder, TutorialController::kAboveCurtain);

  Plug(tutorial_->pipe1.Get(), Mouth("Pipe3/Up"));
  ASSERT_EQ(tutorial_->pipe1->pipeState(), PIPE_STATE::locked);
  // Stops as soon as the second pointer shows, or after 0.2 seconds, which is two of the script's
  // 0.1-second polls.
  RunUntilTrue([&] { return tutorial_->tut2->IsActiveSelf(); }, 0.2);
  EXPECT_FALSE(tutorial_->tut1->IsActiveSelf());
  Plug(tutorial_->pipe2.Get(), Mouth("Sprinkler/Up"));
  ASSERT_EQ(tutorial_->pipe2->pipeState(), PIPE_STATE::locked);
  EXPECT_EQ(game_->connectCount, 2);

  Ref<Enemy> foe = level->enemys[0];
  // RunUntilTrue gives back the time it took, so a result under the limit of 6 means the condition
  // was met before time ran out.
  EXPECT_LT(RunUntilTrue([&] { return foe->isDie; }, 6), 6) << "the sprinkler's poison kills the enemy";
  EXPECT_FALSE(tutorial_->tutMap->player->isDie);
  // Longer than one 0.1-second poll, so the script has noticed the death and ended the tutorial.
  RunFor(0.15);
  EXPECT_FALSE(game_->isTut);
  EXPECT_TRUE(DataPlayer::IsPlayTutorial());
  // The controller stays for three seconds after the end; together with the 0.15 above this runs
  // 3.35 seconds.
  RunFor(3.2);
  EXPECT_EQ(game_->winCount, 1);
  EXPECT_FALSE(tutorial_->Owner().IsActiveSelf()) << "the controller goes off after the end";
  EndGameUI* end = game_->uiController->endGameUI();
  ASSERT_TRUE(end && end->canClick);
  EXPECT_TRUE(end->victoryPanel->IsActiveSelf());
  EXPECT_TRUE(DataPlayer::IsCompletedLevel(1));
  EXPECT_EQ(DataPlayer::CurrentPlayingLevel(), 2);
  EXPECT_EQ(DataPlayer::GetStarOfLevel(1), 3);

  // A restart on the same store opens on the menu.
  Begin();
  // The store kept the played flag from the first run, and that alone makes this start differ from
  // the first one.
  EXPECT_TRUE(MenuShown());
  EXPECT_FALSE(game_->isTut);
  EXPECT_FALSE(TutorialController::Instance->IsRunning());
  EXPECT_FALSE(TutorialController::Instance->tutMap->Owner().IsActiveInHierarchy());
}

TEST_F(TutorialTest, ThePointersFollowTheFirstPipeAndTheCurtainStaysLiftedAfterADisconnection) {
  RunUntil(kInputOn + 0.7);
  EXPECT_GT(Curtain(), 0.7f) << "dark again for the first pipe";
  GameplayController* input = GameplayController::Instance();
  MoveAbleMouth* head = tutorial_->pipe1->dauOng.Get();
  // Connects through the controller instead of the pointer, so that the time measured next starts
  // exactly at the connection, with no drag in it.
  input->Connect(head, Mouth("Pipe3/Up"));
  ASSERT_EQ(tutorial_->pipe1->pipeState(), PIPE_STATE::locked);
  // One poll of 0.1 seconds, plus two frames for the steps on either side of it.
  EXPECT_LE(RunUntilTrue([&] { return tutorial_->tut2->IsActiveSelf(); }, 0.5), 0.1 + 2 * kFrame);
  EXPECT_FALSE(tutorial_->tut1->IsActiveSelf());
  EXPECT_EQ(FigureSorting(tutorial_->enemy.Get()), TutorialController::kAboveCurtain);
  RunFor(0.8);
  EXPECT_LT(Curtain(), 0.05f) << "lifted for the second pipe";

  input->Disconnect(head);
  // The second step notices within one poll, the first step comes back after the next.
  EXPECT_LE(RunUntilTrue([&] { return tutorial_->tut1->IsActiveSelf(); }, 0.5), 0.2 + 2 * kFrame);
  EXPECT_FALSE(tutorial_->tut2->IsActiveSelf());
  RunFor(0.8);
  // The first step is back, but without the darkness it had at its first showing.
  EXPECT_LT(Curtain(), 0.05f) << "the curtain stays lifted";
  // A disconnection only goes back a step: the tutorial is still on and is not yet marked as
  // played.
  EXPECT_TRUE(game_->isTut);
  EXPECT_FALSE(DataPlayer::IsPlayTutorial());
}

TEST_F(TutorialTest, ADeathWhileTheFirstPipeIsLooseEndsIt) {
  RunUntil(kInputOn + 0.5);
  tutorial_->player->Die();
  // Running stops on the frame that clears isTut, so the waits below count from the end itself:
  // 2.5 seconds fall short of the three, and 0.7 more make 3.2.
  EXPECT_LE(RunUntilTrue([&] { return !game_->isTut; }, 0.5), 0.1 + 2 * kFrame);
  // A death uses up the tutorial just as a win does, unlike a level load or leaving through a
  // menu.
  EXPECT_TRUE(DataPlayer::IsPlayTutorial());
  EXPECT_FALSE(tutorial_->tut1->IsActiveSelf());
  EXPECT_FALSE(tutorial_->tut2->IsActiveSelf());
  RunFor(2.5);
  EXPECT_TRUE(tutorial_->Owner().IsActiveSelf()) << "three seconds of game time before it goes";
  RunFor(0.7);
  EXPECT_FALSE(tutorial_->Owner().IsActiveSelf());
  EXPECT_EQ(game_->loseCount, 1);
}

TEST_F(TutorialTest, ALevelLoadStopsItWithoutMarkingItPlayed) {
  struct Case {
    const char* name;
    double loadAt;  // real seconds after the start frame
  } cases[] = {{"at once (play --level)", 0}, {"during the zoom", 4.3}, {"with the first pipe shown", kInputOn + 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a store without the played flag or the progress of the case before it.
    store = PrefStore::InMemory();
    Begin();
    RunUntil(c.loadAt);
    // Held as Refs because the load may destroy the level; the check further down tests the Ref
    // before using it.
    Ref<Map> tutorialLevel = tutorial_->tutMap;
    Ref<Character> tutorialPlayer = tutorial_->player;
    game_->LoadMap(2);
    EXPECT_FALSE(tutorial_->IsRunning());
    EXPECT_FALSE(game_->isTut);
    EXPECT_FALSE(tutorial_->Owner().IsActiveSelf());
    // Exactly zero straight after the call: the curtain is cleared at once, not faded out.
    EXPECT_EQ(Curtain(), 0.0f);
    if (c.loadAt == 0) {
      EXPECT_TRUE(tutorialPlayer->animTrack0.empty()) << "nothing of the tutorial level started";
      EXPECT_FALSE(tutorialLevel->Owner().IsActiveInHierarchy());
    }
    RunFor(1.5);
    EXPECT_FALSE(tutorialLevel && tutorialLevel->Owner().IsActiveInHierarchy()) << "gone, or never shown";
    EXPECT_EQ(game_->currentPlayingMapOrder, 2);
    // The load at 4.3 catches the camera on its way, as the zoom is complete only by 5.3, so both
    // size and position have to be put back.
    EXPECT_FLOAT_EQ(Camera::Main()->orthographicSize, 14.0f);
    EXPECT_EQ(Camera::Main()->Owner().Position(), Vec3(0, 0, -10));
    EXPECT_EQ(game_->realTimePlay, 2) << "the play timer runs";
    // Two of the cases load before the script would have turned input on, so the load itself must
    // leave it on.
    EXPECT_TRUE(GameplayController::Instance()->canControl);
    EXPECT_FALSE(DataPlayer::IsPlayTutorial());
  }
}

TEST_F(TutorialTest, LeavingTheLevelThroughAMenuStopsIt) {
  RunUntil(4.5);  // zooming onto the player
  game_->DestroyMap();  // the settings screen's Home
  RunFor(0.2);
  EXPECT_FALSE(tutorial_->IsRunning());
  EXPECT_FALSE(game_->isTut);
  EXPECT_FALSE(tutorial_->Owner().IsActiveSelf());
  RunFor(5);
  EXPECT_FLOAT_EQ(Camera::Main()->orthographicSize, 14.0f) << "no zoom goes on over the menus";
  EXPECT_EQ(Camera::Main()->Owner().Position(), Vec3(0, 0, -10));
  EXPECT_FALSE(DataPlayer::IsPlayTutorial());
}

TEST(Map151TutTest, PointersFollowTheTwoMouthsAndHideInAHintCopy) {
  World world;
  GameObject* root = world.CreateObject("Level");
  Map* map = root->AddComponent<Map>();
  map->isHint = false;
  GameObject* pointers = world.CreateObject("Pointers", root);
  GameObject* tut1 = world.CreateObject("tut1", pointers);
  GameObject* tut2 = world.CreateObject("tut2", pointers);
  ImMoveAbleMouth* mouth1 = world.CreateObject("Mouth1", root)->AddComponent<ImMoveAbleMouth>();
  ImMoveAbleMouth* mouth2 = world.CreateObject("Mouth2", root)->AddComponent<ImMoveAbleMouth>();
  ImMoveAbleMouth* other = world.CreateObject("Other", root)->AddComponent<ImMoveAbleMouth>();
  // Added after the object hangs under the root that carries the Map: nothing here assigns `map`,
  // yet it is already set before the first step.
  Map151_Tut* tut = pointers->AddComponent<Map151_Tut>();
  tut->tut1 = tut1;
  tut->tut2 = tut2;
  tut->mouth1 = mouth1;
  tut->mouth2 = mouth2;
  EXPECT_EQ(tut->map.Get(), map);

  // A hint copy shows neither pointer. Otherwise tut1 shows while mouth1 is free, whatever mouth2
  // does, and tut2 shows once both are connected; with only mouth1 connected, neither does.
  const struct {
    bool first, second, hint;
    bool show1, show2;
  } cases[] = {{false, false, false, true, false}, {false, true, false, true, false}, {true, false, false, false, false},
               {true, true, false, false, true}, {false, false, true, false, false}, {true, true, true, false, false}};
  for (const auto& c : cases) {
    mouth1->connectingMouth = c.first ? other : nullptr;
    mouth2->connectingMouth = c.second ? other : nullptr;
    map->isHint = c.hint;
    // One step is enough for the pointers to follow. The cases share the same objects, so the
    // pointers must also switch back: the hint row after the fully connected one has to hide tut2
    // again.
    world.Step(kFrame);
    EXPECT_EQ(tut1->IsActiveSelf(), c.show1) << c.first << c.second << c.hint;
    EXPECT_EQ(tut2->IsActiveSelf(), c.show2) << c.first << c.second << c.hint;
  }
}

}  // namespace
}  // namespace sluice

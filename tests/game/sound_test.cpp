// Sound, music and vibration: the settings gate every sound, music follows the requested clip, and
// vibration goes to the haptics layer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/haptics.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"
#include "services/vibration_controller.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"

namespace sluice {
namespace {

// Drives the sound controller and the vibration controller and checks the outcome on audio sources
// and on the haptics request counters. The SoundTest fixture joins a controller to one source for
// music and one for one-shots, with an in-memory preference store so that each test has its own
// settings. Scene and document tests check that clips are bound by name when assets load.
// VibrationTest steps a world by small frames, since patterns play out over its time, and compares
// counts before and after.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store becomes current before the controller exists, so nothing the controller or a test
    // does with settings can reach another test's store.
    store_->MakeCurrent();
    GameObject* go = world_.CreateObject("SoundAndMusic");
    music_ = world_.CreateObject("musicBox", go)->AddComponent<AudioSource>();
    sound_ = world_.CreateObject("soundBox", go)->AddComponent<AudioSource>();
    controller_ = go->AddComponent<SoundAndMusicController>();
    controller_->musicBox = music_;
    controller_->soundBox = sound_;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Step(1.0f / 60.0f);
  }

  World world_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  AudioSource* music_ = nullptr;
  AudioSource* sound_ = nullptr;
  SoundAndMusicController* controller_ = nullptr;
};

TEST_F(SoundTest, OneShotsPlayTheirClipOnlyWithSoundOn) {
  using C = SoundAndMusicController;
  // Lambdas without captures convert to plain function pointers, which lets the table pair each
  // play method with the clip it must start.
  const struct {
    void (*play)(C&);
    const char* clip;
  } cases[] = {
      {[](C& c) { c.PlayClick(); }, "clip_UI_Button"},
      {[](C& c) { c.PlayWin(); }, "clip_UI_Win"},
      {[](C& c) { c.PlayLose(); }, "clip_UI_Lose"},
      {[](C& c) { c.PlayConnectPipe(); }, "clip_IG_Connect"},
      {[](C& c) { c.PlayDisconnectPipe(); }, "clip_IG_Disconnect"},
      {[](C& c) { c.PlayTounchGlass(); }, "clip_IG_tounchGlass"},
      {[](C& c) { c.PlayCollectStar(); }, "clip_UI_CollectStar"},
      {[](C& c) { c.PlayCollectCoin(); }, "clip_UI_CollectCoin"},
  };
  for (const auto& c : cases) {
    // The previous case ended with its clip run out, so silence here is due to the setting and not
    // to a source that was never asked.
    DataPlayer::SetSound(false);
    c.play(*controller_);
    EXPECT_FALSE(sound_->IsPlaying()) << c.clip << " with Sound off";

    DataPlayer::SetSound(true);
    c.play(*controller_);
    EXPECT_TRUE(sound_->IsPlaying()) << c.clip;
    // The clip's length tells which clip sounds: it stops exactly when that clip ends.
    const double length = AudioClip::Named(c.clip).Length();
    // Stepping to 95 percent and then to 105 percent brackets the end of the clip. A clip of 2 s
    // must still sound at 1.9 s and be silent at 2.1 s, so a wrong clip passes only if its length
    // is nearly the same.
    world_.Step(static_cast<float>(length) * 0.95f);
    EXPECT_TRUE(sound_->IsPlaying()) << c.clip;
    world_.Step(static_cast<float>(length) * 0.1f);
    EXPECT_FALSE(sound_->IsPlaying()) << c.clip;
  }
  EXPECT_FALSE(music_->IsPlaying()) << "no one-shot goes to musicBox";
}

TEST_F(SoundTest, SoundOffLeavesMusicPlaying) {
  DataPlayer::SetSound(false);
  controller_->PlayMusicMenu();
  // The click is asked for while the music runs, which shows that a refused one-shot does not
  // touch the other source.
  controller_->PlayClick();
  EXPECT_TRUE(music_->IsPlayingClip());
  EXPECT_FALSE(sound_->IsPlaying());
}

TEST_F(SoundTest, MusicOffChangesTheClipButLeavesMusicStopped) {
  controller_->PlayMusicMenu();
  EXPECT_EQ(music_->clip, "clip_Music_NhacMenu");
  EXPECT_TRUE(music_->loop);
  EXPECT_TRUE(music_->IsPlayingClip());

  DataPlayer::SetMusic(false);
  // Writing the setting is followed by this call, which brings the source into line with it.
  controller_->CheckMusic();  // as the settings toggle does
  EXPECT_FALSE(music_->IsPlayingClip()) << "turning Music off stops the loop at once";

  controller_->PlayMusicIngame();  // the HUD is shown
  // The clip is exchanged even while music is off, so that turning it on later starts the music of
  // the current screen and not the menu's.
  EXPECT_EQ(music_->clip, "clip_Music_NhacIngame");
  EXPECT_TRUE(music_->loop);
  EXPECT_FALSE(music_->IsPlayingClip());

  DataPlayer::SetMusic(true);
  controller_->CheckMusic();
  EXPECT_TRUE(music_->IsPlayingClip());
  EXPECT_EQ(music_->clip, "clip_Music_NhacIngame");
}

TEST_F(SoundTest, SameClipKeepsTheLoopRunningAnotherRestartsIt) {
  controller_->PlayMusicIngame();
  // Plays counts starts, which reveals a restart that IsPlayingClip alone would hide.
  ASSERT_EQ(music_->Plays(), 1);
  // Half a second of play, so the loop is well under way when the same clip is asked for again.
  Frames(30);
  controller_->PlayMusicIngame();  // the HUD shown again: a level replay
  EXPECT_EQ(music_->Plays(), 1);
  EXPECT_TRUE(music_->IsPlayingClip());

  controller_->PlayMusicMenu();
  EXPECT_EQ(music_->Plays(), 2);
  EXPECT_EQ(music_->clip, "clip_Music_NhacMenu");
  controller_->PlayMusicMenu();
  EXPECT_EQ(music_->Plays(), 2);
}

TEST_F(SoundTest, TheHudAndTheMenuAskForTheirMusic) {
  auto* hud = world_.CreateObject("HUD")->AddComponent<InGameUI>();
  auto* menu = world_.CreateObject("Menu")->AddComponent<MainMenuUI>();
  // Neither screen was handed the controller by this test; showing it is enough to change the
  // music.
  hud->Show();
  EXPECT_EQ(music_->clip, "clip_Music_NhacIngame");
  EXPECT_TRUE(music_->IsPlayingClip());
  menu->Show();
  EXPECT_EQ(music_->clip, "clip_Music_NhacMenu");
  // One start for each screen, since the two clips differ.
  EXPECT_EQ(music_->Plays(), 2);
}

TEST_F(SoundTest, NewestControllerWinsAndMissingSourcesAreHarmless) {
  EXPECT_EQ(SoundAndMusicController::Instance.Get(), controller_);
  auto* newer = world_.CreateObject("Newer")->AddComponent<SoundAndMusicController>();
  // The newer controller takes over as soon as it is added, before any frame has run.
  EXPECT_EQ(SoundAndMusicController::Instance.Get(), newer);
  // The older controller is counted only after a frame, which leaves time for a destruction put
  // off to the frame's end.
  Frames(1);
  EXPECT_EQ(world_.FindObjectsOfType<SoundAndMusicController>().size(), 1u) << "the older one is destroyed";

  // The newer one has no audio sources: every operation does nothing.
  newer->PlayClick();
  newer->PlayMusicMenu();
  newer->CheckMusic();
  EXPECT_FALSE(music_->IsPlaying());
  EXPECT_FALSE(sound_->IsPlaying());
}

TEST(SoundScene, GameSceneBindsTheControllerToItsSourcesAndClips) {
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  // Store and library are made current before the scene loads, so that whatever the scene's
  // components look up is already in place.
  store->MakeCurrent();
  AssetLibrary library;
  library.MakeCurrent();
  World world;
  ASSERT_NE(library.LoadScene("scenes/GamePlay", &world), nullptr);
  PhysicsWorld::Ensure(world);
  world.Step(1.0f / 60.0f);

  SoundAndMusicController* c = SoundAndMusicController::Instance.Get();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->musicBox && c->soundBox);
  // With one shared source, a one-shot and the music loop could not be told apart.
  ASSERT_NE(c->musicBox.Get(), c->soundBox.Get());
  c->musicBox->Stop();
  // Asking for a clip that is already running changes nothing, so the source is emptied first; the
  // checks below then prove that the controller set and started the clip itself.
  c->musicBox->SetClip(AudioClip(), true);  // whatever the menu started
  c->PlayMusicIngame();
  EXPECT_EQ(c->musicBox->clip, "clip_Music_NhacIngame");
  EXPECT_TRUE(c->musicBox->IsPlayingClip());
  c->PlayWin();
  EXPECT_TRUE(c->soundBox->IsPlaying());
  EXPECT_EQ(c->clip_UI_Win, audio::ClipId::Win);
  EXPECT_EQ(c->clip_IG_tounchGlass, audio::ClipId::TouchGlass);
}

TEST(SoundScene, DocumentsNameClipsExactly) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("sluice_sound_test_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "prefabs");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // library reads it.
  std::ofstream(root / "prefabs/Good.json")
      << R"({ "components": [ { "SoundAndMusicController": { "clip_UI_Win": "clip_UI_Lose" } } ] })";
  std::ofstream(root / "prefabs/Bad.json")
      << R"({ "components": [ { "SoundAndMusicController": { "clip_UI_Win": "clip_UI_win" } } ] })";
  AssetLibrary library(root);
  World world;
  std::vector<std::string> faults;

  GameObject* good = library.Instantiate("prefabs/Good");
  ASSERT_NE(good, nullptr);
  // The document gives the win field the lose clip on purpose: the value must come from the text,
  // not from the field's name.
  EXPECT_EQ(good->GetComponent<SoundAndMusicController>()->clip_UI_Win, audio::ClipId::Lose);

  // The bad document differs only in the case of one letter, so names are matched with case, and
  // one unknown name makes the whole template fail.
  EXPECT_EQ(library.LoadTemplate("prefabs/Bad", faults), nullptr);
  ASSERT_EQ(faults.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the message may go on after the quoted name.
  EXPECT_EQ(faults[0].rfind("prefabs/Bad.json: /components/0/SoundAndMusicController/clip_UI_Win: unknown ClipId "
                            "'clip_UI_win'",
                            0),
            0u)
      << faults[0];
  fs::remove_all(root);
}

class VibrationTest : public ::testing::Test {
 protected:
  // Stops a pattern that a failed test left running, while the fixture's world still exists.
  void TearDown() override { VibrationController::Cancel(); }
  // Frames of 1/128 s (exact in binary, so waits end on predictable frames).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Step(1.0f / 128.0f);
  }
  World world_;
};

TEST_F(VibrationTest, CallsReachHaptics) {
  // The counters are shared by the whole process, so tests compare against a value taken at their
  // start.
  const Haptics::Requests before = Haptics::Requested();
  VibrationController::Vibrate(25);
  Haptics::Requests now = Haptics::Requested();
  EXPECT_EQ(now.vibrations, before.vibrations + 1);
  EXPECT_EQ(now.lastMilliseconds, 25);

  VibrationController::Vibrate();
  now = Haptics::Requested();
  EXPECT_EQ(now.vibrations, before.vibrations + 2);
  EXPECT_EQ(now.lastMilliseconds, VibrationController::kDefaultMilliseconds);

  VibrationController::Vibrate(0);
  VibrationController::Vibrate(-5);
  EXPECT_EQ(Haptics::Requested().vibrations, before.vibrations + 2) << "no vibration of no duration";

  VibrationController::Cancel();
  EXPECT_EQ(Haptics::Requested().cancels, before.cancels + 1);
}

TEST_F(VibrationTest, PatternAlternatesPausesAndVibrations) {
  const int start = Haptics::Requested().vibrations;
  auto played = [&] { return Haptics::Requested().vibrations - start; };

  // 20 ms pause, 30 on, 40 off, 50 on; played once.
  VibrationController::Vibrate({20, 30, 40, 50}, -1);
  EXPECT_EQ(played(), 0) << "the first entry is a pause";
  // Four frames are 31.25 ms, past the 20 ms pause but well before the second vibration, due at 20
  // + 30 + 40 = 90 ms.
  Frames(4);
  EXPECT_EQ(played(), 1);
  EXPECT_EQ(Haptics::Requested().lastMilliseconds, 30);
  // Sixteen frames in all make 125 ms, past the 90 ms mark.
  Frames(12);
  EXPECT_EQ(played(), 2);
  EXPECT_EQ(Haptics::Requested().lastMilliseconds, 50);
  // Another 390 ms goes far beyond the pattern's 140 ms, so a second round would show up in the
  // count.
  Frames(50);
  EXPECT_EQ(played(), 2);
  // A running pattern keeps an object in the world, so the count shows whether it was cleaned up.
  EXPECT_EQ(world_.ObjectCount(), 0u) << "a finished pattern leaves nothing behind";
}

TEST_F(VibrationTest, RepeatingPatternRunsUntilCancelled) {
  const int start = Haptics::Requested().vibrations;
  auto played = [&] { return Haptics::Requested().vibrations - start; };

  // Repeats "on 30, off 20" from index 1, every 50 ms.
  VibrationController::Vibrate({0, 30, 20}, 1);
  Frames(128);  // one second; each step may end up to a frame late
  // Without delay there are 20 rounds of 50 ms in a second, plus the one at the start: 21. If both
  // waits end a whole 7.8 ms frame late, a round takes about 65.6 ms, which still gives 15.
  EXPECT_GE(played(), 15);
  EXPECT_LE(played(), 21);
  VibrationController::Cancel();
  const int atCancel = played();
  // About 156 ms, enough for at least two more rounds if the pattern were still alive.
  Frames(20);
  EXPECT_EQ(played(), atCancel);

  // A plain vibration replaces a running pattern.
  VibrationController::Vibrate({0, 30, 20}, 1);
  VibrationController::Vibrate(25);
  // Taken after the plain vibration, so its own request is included and only leftovers of the
  // pattern could raise the count.
  const int afterReplace = played();
  Frames(20);
  EXPECT_EQ(played(), afterReplace);
}

TEST_F(VibrationTest, BadPatternsAreHarmless) {
  const int start = Haptics::Requested().vibrations;
  VibrationController::Vibrate({0, 30}, 2);  // repeat beyond the pattern: refused
  VibrationController::Vibrate({}, -1);
  EXPECT_EQ(world_.ObjectCount(), 0u);
  // Repeating entries that add up to 0 ms would never let time advance, so such a loop must not be
  // entered.
  VibrationController::Vibrate({10, 0, 0}, 1);  // repeating part of no time: plays once
  Frames(10);
  EXPECT_EQ(Haptics::Requested().vibrations, start) << "zero-length vibrations do nothing";
  EXPECT_EQ(world_.ObjectCount(), 0u);
}

}  // namespace
}  // namespace sluice

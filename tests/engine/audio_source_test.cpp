#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Sets an environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AudioClip, TheElevenClipsByName) {
  const char* names[] = {"clip_IG_Connect", "clip_IG_Disconnect", "clip_IG_glassBreak", "clip_IG_tounchGlass",
                         "clip_Music_NhacIngame", "clip_Music_NhacMenu", "clip_UI_Button", "clip_UI_CollectCoin",
                         "clip_UI_CollectStar", "clip_UI_Lose", "clip_UI_Win"};
  for (const char* n : names) {
    AudioClip c = AudioClip::Named(n);
    ASSERT_TRUE(c) << n;
    EXPECT_EQ(c.Name(), n);
    EXPECT_GT(c.Length(), 0.05) << n;
    EXPECT_EQ(c.IsLoop(), std::string(n).find("Music") != std::string::npos) << n;
  }
  EXPECT_FALSE(AudioClip::Named("clip_UI_button"));  // names are exact
  EXPECT_EQ(AudioClip().Length(), 0);
}

struct HeadlessAudio : ::testing::Test {
  World world;
  GameObject* obj = world.CreateObject("soundBox");
  AudioSource* source = obj->AddComponent<AudioSource>();
  const AudioClip click = AudioClip::Named("clip_UI_Button");
  const AudioClip menu = AudioClip::Named("clip_Music_NhacMenu");
  const AudioClip ingame = AudioClip::Named("clip_Music_NhacIngame");
};

TEST_F(HeadlessAudio, OneShotsPlayForTheirLengthInRealTime) {
  EXPECT_FALSE(source->IsPlaying());
  source->PlayOneShot(click);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(source->IsPlayingClip());  // one-shots leave the main clip alone
  Time::SetTimeScale(0);                   // sounds do not pause with the game
  world.Step(static_cast<float>(click.Length()) * 0.9f);
  EXPECT_TRUE(source->IsPlaying());
  world.Step(static_cast<float>(click.Length()) * 0.2f);
  EXPECT_FALSE(source->IsPlaying());

  // Overlapping one-shots: playing until the longest ends; Stop ends them all.
  const AudioClip star = AudioClip::Named("clip_UI_CollectStar");
  source->PlayOneShot(click);
  source->PlayOneShot(star);
  world.Step(static_cast<float>(click.Length()) * 1.5f);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, LoopingClipPlaysUntilStoppedAndPlayRestartsIt) {
  source->SetClip(menu, true);
  EXPECT_FALSE(source->IsPlaying());  // setting a clip does not start it
  source->Play();
  world.GetTime().maximumDeltaTime = 100;
  world.Step(static_cast<float>(menu.Length()) * 3);
  EXPECT_TRUE(source->IsPlayingClip());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());

  // A one-shot main clip: Play from the start again resets its clock.
  source->SetClip(click, false);
  source->Play();
  world.Step(static_cast<float>(click.Length()) * 0.8f);
  source->Play();
  world.Step(static_cast<float>(click.Length()) * 0.8f);
  EXPECT_TRUE(source->IsPlaying());
  world.Step(static_cast<float>(click.Length()) * 0.3f);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, SettingTheSameClipKeepsItPlayingAnotherStopsIt) {
  // The music box: showing the same screen twice must not restart or stop the loop.
  source->SetClip(menu, true);
  source->Play();
  source->SetClip(menu, true);
  EXPECT_TRUE(source->IsPlaying());
  source->SetClip(ingame, true);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->clip, "clip_Music_NhacIngame");
  EXPECT_TRUE(source->loop);
}

TEST_F(HeadlessAudio, DisablingOrDestroyingTheSourceStopsIt) {
  source->SetClip(menu, true);
  source->Play();
  source->PlayOneShot(click);
  obj->SetActive(false);
  obj->SetActive(true);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, AnUnknownAuthoredClipWarnsAndPlaysNothing) {
  source->clip = "clip_Nope";
  LogCapture log;
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(log.Contains("AudioSource 'soundBox': unknown clip \"clip_Nope\""));
}

TEST(AudioSystem, NoDeviceMeansSilenceNotFailure) {
  ScopedEnv env("SDL_AUDIODRIVER", "no_such_driver");
  LogCapture log;
  World world;
  AudioSystem* sys = world.AddSystem<AudioSystem>();
  EXPECT_FALSE(sys->IsOpen());
  ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("runs silently"), std::string::npos);
  AudioSource* s = world.CreateObject("box")->AddComponent<AudioSource>();
  s->PlayOneShot(AudioClip::Named("clip_UI_Win"));
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(sys->ActiveVoices(), 0);
}

TEST(AudioSystem, DummyDevicePlaysEveryClipThroughTheMixer) {
  ScopedEnv env("SDL_AUDIODRIVER", "dummy");
  World world;
  AudioSystem* sys = world.AddSystem<AudioSystem>();
  ASSERT_TRUE(sys->IsOpen());
  EXPECT_GE(sys->SampleRate(), 8000);
  // Only one system owns the device at a time.
  {
    LogCapture log;
    AudioSystem second;
    EXPECT_FALSE(second.IsOpen());
  }
  GameObject* box = world.CreateObject("box");
  AudioSource* a = box->AddComponent<AudioSource>();
  AudioSource* b = box->AddComponent<AudioSource>();
  // Every clip goes through the WAV route into a mixer chunk.
  EXPECT_EQ(sys->PreloadAll(), static_cast<int>(audio::kAllClips.size()));
  // The device runs in real time: only clips of a second or more are sure to be still sounding when
  // counted, however loaded the machine, so only those are counted.
  int expected = 0;
  for (audio::ClipId id : audio::kAllClips) {
    if (AudioClip(id).Length() < 1.0) continue;
    a->PlayOneShot(AudioClip(id));
    EXPECT_EQ(sys->ActiveVoices(), ++expected) << audio::ClipName(id);
  }
  EXPECT_GE(expected, 6);
  b->SetClip(AudioClip::Named("clip_Music_NhacMenu"), true);
  b->Play();
  a->Stop();
  EXPECT_EQ(sys->ActiveVoices(), 1);
  EXPECT_TRUE(b->IsPlaying());
  b->SetMute(true);
  EXPECT_TRUE(b->IsPlaying());
  world.Destroy(box);
  world.Step(0.01f);
  EXPECT_EQ(sys->ActiveVoices(), 0);
  world.Quit();
  EXPECT_FALSE(sys->IsOpen());
}

}  // namespace
}  // namespace sluice

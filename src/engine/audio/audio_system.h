#pragma once
// AudioSystem: the world's sound output on SDL2_mixer. On construction it opens the audio device; if
// none opens (no sound hardware, no driver) it logs a warning and stays silent, and everything that
// plays sound carries on as if it had (AudioSource keeps its own clock).
//
// Clips are synthesized at the device's rate the first time they are played (or all at once with
// PreloadAll), written as in-memory WAV files and loaded through the mixer's WAV loader, which converts
// them to the device format.
//
// Only one AudioSystem in the process owns the device at a time; another one made meanwhile stays
// silent.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/world.h"

struct Mix_Chunk;

namespace sluice {

// One playing sound on a mixer channel; stays valid only while that play lasts.
struct AudioVoice {
  int channel = -1;
  uint64_t serial = 0;
  explicit operator bool() const { return channel >= 0; }
};

class AudioSystem : public EngineSystem {
 public:
  // openDevice false makes a silent system (tests, `sim`).
  explicit AudioSystem(bool openDevice = true);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // A device is open and sound is heard.
  bool IsOpen() const { return open_; }
  int SampleRate() const { return rate_; }

  // Starts the clip on a free channel at `volume` (0..1), looping forever when `loop`. An empty voice
  // when silent, the clip is none or every channel is busy.
  AudioVoice Play(const AudioClip& clip, bool loop, float volume);
  void Stop(const AudioVoice& voice);
  // The voice's sound is still playing (always false when silent).
  bool IsPlaying(const AudioVoice& voice) const;
  void SetVolume(const AudioVoice& voice, float volume);

  // Number of mixer channels sounding now (0 when silent).
  int ActiveVoices() const;

  // Makes the mixer chunks of every clip now rather than at first play. Returns how many clips are
  // ready to play (all eleven, or 0 when silent).
  int PreloadAll();

  void Quit(World&) override { Close(); }

 private:
  Mix_Chunk* Chunk(const AudioClip& clip);
  bool Live(const AudioVoice& v) const;
  void Close();

  bool open_ = false;
  int rate_ = 0;
  std::array<Mix_Chunk*, audio::kAllClips.size()> chunks_{};
  std::vector<uint64_t> serials_;  // per channel: the serial of its latest play
  uint64_t nextSerial_ = 1;
};

}  // namespace sluice

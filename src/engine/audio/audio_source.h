#pragma once
// AudioSource: plays clips from a scene object: a main clip (set with SetClip, optionally looping,
// started from its beginning with Play) and any number of overlapping one-shots (PlayOneShot).
//
// Whether it is playing is known with or without a device: the source keeps each sound's start on the
// world's real-time clock and its length, so in a headless run (no AudioSystem, or a silent one)
// IsPlaying is true exactly for the clip's length after it started, or until Stop for a loop. With a
// device a sound also ends when the mixer ends it.
//
// Sounds go on in real time whatever the time scale; they stop when the source is disabled or
// destroyed.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/reflect.h"

namespace sluice {

class AudioSource : public Component {
  SLUICE_COMPONENT(AudioSource)
 public:
  std::string clip;          // name of the main clip ("" for none)
  bool loop = false;
  float volume = 1;          // 0..1
  bool mute = false;         // keeps playing, unheard
  bool playOnAwake = false;

  // Plays `c` once over whatever is playing; `volumeScale` multiplies the source's volume.
  void PlayOneShot(const AudioClip& c, float volumeScale = 1);
  // Makes `c` the main clip. Changing to a different clip stops the main clip if it was playing;
  // setting the clip it already has changes only the loop flag and keeps it playing.
  void SetClip(const AudioClip& c, bool looping);
  AudioClip Clip() const { return AudioClip::Named(clip); }
  // (Re)starts the main clip from its beginning.
  void Play();
  // Stops the main clip and every one-shot.
  void Stop();
  // The main clip or a one-shot is still sounding.
  bool IsPlaying() const;
  // The main clip is still sounding.
  bool IsPlayingClip() const;
  // How many times Play (or playOnAwake) has started the main clip since the source was made; tells
  // a restart of a loop from an uninterrupted one.
  int Plays() const { return plays_; }

  void SetVolume(float v);
  void SetMute(bool m);

  void Awake() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

  static void Fields(FieldTable<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip).Field("loop", &AudioSource::loop).Field("volume", &AudioSource::volume)
     .Field("mute", &AudioSource::mute).Field("playOnAwake", &AudioSource::playOnAwake);
  }

 private:
  struct Sound {
    AudioVoice voice;
    double start = 0;   // world real time, s
    double length = 0;  // s
    bool loop = false;
    float scale = 1;
  };
  AudioSystem* System() const;
  double Now() const;
  bool Sounding(const Sound& s) const;
  Sound Start(const AudioClip& c, bool looping, float scale);
  float Effective(float scale) const { return mute ? 0.0f : volume * scale; }

  Sound main_;
  bool mainPlaying_ = false;
  int plays_ = 0;
  std::vector<Sound> oneShots_;
};

}  // namespace sluice

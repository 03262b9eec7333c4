/*
 * Keeps a record of start time, length and mixer voice for the main clip and for each one-shot,
 * and works out on demand whether a sound is still going. Play and PlayOneShot fill the records
 * through Start; Stop, SetVolume and SetMute act through the stored voices. With no AudioSystem
 * the same records still answer, from the clock alone.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

AudioSystem* AudioSource::System() const { return GetWorld().GetSystem<AudioSystem>(); }

double AudioSource::Now() const { return GetWorld().GetTime().realTime; }

bool AudioSource::Sounding(const Sound& s) const {
  if (!s.loop && Now() - s.start >= s.length) return false;
  if (!s.voice) return true;  // silent run or dropped by a full mixer: the clock decides
  AudioSystem* sys = System();
  return !sys || !sys->IsOpen() || sys->IsPlaying(s.voice);
}

AudioSource::Sound AudioSource::Start(const AudioClip& c, bool looping, float scale) {
  Sound s;
  s.start = Now();
  s.length = c.Length();
  s.loop = looping;
  s.scale = scale;
  if (AudioSystem* sys = System()) s.voice = sys->Play(c, looping, Effective(scale));
  return s;
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  if (!c) return;
  // Ended one-shots are dropped here and not when they end, so the list stays about as short as
  // the number of sounds that overlap.
  std::erase_if(oneShots_, [&](const Sound& s) { return !Sounding(s); });
  oneShots_.push_back(Start(c, false, volumeScale));
}

void AudioSource::SetClip(const AudioClip& c, bool looping) {
  if (c != Clip()) {
    if (mainPlaying_) {
      if (AudioSystem* sys = System()) sys->Stop(main_.voice);
      mainPlaying_ = false;
    }
    clip = std::string(c.Name());
  }
  loop = looping;
}

void AudioSource::Play() {
  const AudioClip c = Clip();
  if (!c) {
    if (!clip.empty()) Log::Warning("AudioSource '" + Owner().Name() + "': unknown clip \"" + clip + "\"");
    return;
  }
  // The old voice has to be stopped before main_ is overwritten, since main_ holds the handle to
  // it.
  if (mainPlaying_)
    if (AudioSystem* sys = System()) sys->Stop(main_.voice);
  main_ = Start(c, loop, 1);
  mainPlaying_ = true;
  ++plays_;
}

void AudioSource::Stop() {
  AudioSystem* sys = System();
  if (sys) {
    if (mainPlaying_) sys->Stop(main_.voice);
    for (const Sound& s : oneShots_) sys->Stop(s.voice);
  }
  mainPlaying_ = false;
  oneShots_.clear();
}

bool AudioSource::IsPlayingClip() const { return mainPlaying_ && Sounding(main_); }

bool AudioSource::IsPlaying() const {
  if (IsPlayingClip()) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const Sound& s) { return Sounding(s); });
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (AudioSystem* sys = System()) {
    if (mainPlaying_) sys->SetVolume(main_.voice, Effective(main_.scale));
    // The stored scale is applied again: a one-shot at scale 0.5 goes to 0.4 when the volume
    // becomes 0.8.
    for (const Sound& s : oneShots_) sys->SetVolume(s.voice, Effective(s.scale));
  }
}

void AudioSource::SetMute(bool m) {
  mute = m;
  SetVolume(volume);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

SLUICE_REGISTER_COMPONENT(AudioSource);

}  // namespace sluice

/*
 * Opens the mixer device, turns clips into mixer chunks on first use and hands out voices that
 * name one play on one channel. Play gets its samples from Chunk and tags the channel with a new
 * serial; Stop, IsPlaying and SetVolume first go through Live, which turns away a voice whose
 * channel has since been reused. Without a device these calls return without effect.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/wav.h"
#include "engine/log.h"

namespace sluice {

namespace {
constexpr int kChannels = 32;
bool g_deviceTaken = false;

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

AudioSystem::AudioSystem(bool openDevice) {
  if (!openDevice) return;
  if (g_deviceTaken) {
    Log::Info("Audio: the device is already in use by another world; this one stays silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no audio subsystem (") + SDL_GetError() + "); the game runs silently");
    return;
  }
  if (Mix_OpenAudio(audio::kDefaultSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warning(std::string("Audio: no audio device (") + Mix_GetError() + "); the game runs silently");
    // open_ is still false, so Close would skip this; the subsystem has to be released here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  // MakeClip gives no samples for a rate outside these limits.
  rate_ = std::clamp(freq, audio::kMinSampleRate, audio::kMaxSampleRate);
  Mix_AllocateChannels(kChannels);
  serials_.assign(kChannels, 0);
  open_ = true;
  g_deviceTaken = true;
}

AudioSystem::~AudioSystem() { Close(); }

void AudioSystem::Close() {
  if (!open_) return;
  // Channels are halted first (-1 means all of them) so that none still reads a chunk being freed.
  Mix_HaltChannel(-1);
  for (Mix_Chunk*& c : chunks_) {
    if (c) Mix_FreeChunk(c);
    c = nullptr;
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  g_deviceTaken = false;
}

Mix_Chunk* AudioSystem::Chunk(const AudioClip& clip) {
  if (!open_ || !clip) return nullptr;
  // A reference to the slot, so the load below fills the cache. A failed load leaves it null and
  // is tried again at the next call.
  Mix_Chunk*& c = chunks_[static_cast<size_t>(clip.Id())];
  if (c) return c;
  const audio::Pcm pcm = audio::MakeClip(clip.Id(), rate_);
  const std::vector<uint8_t> wav = audio::EncodeWav16(pcm.samples, pcm.channels, pcm.sampleRate);
  if (wav.empty()) return nullptr;
  c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!c) Log::Error(std::string("Audio: cannot load ") + std::string(clip.Name()) + ": " + Mix_GetError());
  return c;
}

int AudioSystem::PreloadAll() {
  int ready = 0;
  for (audio::ClipId id : audio::kAllClips) ready += Chunk(AudioClip(id)) ? 1 : 0;
  return ready;
}

AudioVoice AudioSystem::Play(const AudioClip& clip, bool loop, float volume) {
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return {};
  const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0) return {};  // every channel busy: the sound is dropped
  if (static_cast<size_t>(ch) >= serials_.size()) serials_.resize(static_cast<size_t>(ch) + 1, 0);
  Mix_Volume(ch, MixVolume(volume));
  serials_[static_cast<size_t>(ch)] = nextSerial_;
  return {ch, nextSerial_++};
}

// Serials start at 1 and grow by one per play. If voice {3, 7} has ended and channel 3 is started
// again as serial 9, the old voice no longer matches and cannot stop the new sound.
bool AudioSystem::Live(const AudioVoice& v) const {
  return open_ && v.channel >= 0 && static_cast<size_t>(v.channel) < serials_.size() &&
         serials_[static_cast<size_t>(v.channel)] == v.serial;
}

void AudioSystem::Stop(const AudioVoice& v) {
  if (Live(v)) Mix_HaltChannel(v.channel);
}

bool AudioSystem::IsPlaying(const AudioVoice& v) const { return Live(v) && Mix_Playing(v.channel) != 0; }

int AudioSystem::ActiveVoices() const { return open_ ? Mix_Playing(-1) : 0; }

void AudioSystem::SetVolume(const AudioVoice& v, float volume) {
  if (Live(v)) Mix_Volume(v.channel, MixVolume(volume));
}

}  // namespace sluice

#pragma once
// The game's sound clips, all synthesized by our own code while the game runs (see synth.h); nothing
// is loaded from disk. Each clip has a fixed name, the one the sound controller and the breakable tank
// ask for, and is made on demand at any sample rate; the same id and rate always give the same
// samples. Making all of them takes tens of milliseconds in an optimised build (bench_audio).
//
// One-shot effects are mono, start and end in silence and peak at their ClipInfo::peakDb. The two
// music clips are stereo loops: the frame after the last one is the first one (no gap, no fade), so
// a player looping the whole buffer plays them seamlessly; they peak lower than the effects.

#include <array>
#include <optional>
#include <string_view>

#include "engine/audio/synth.h"

namespace sluice::audio {

enum class ClipId {
  Connect,      // a pipe end plugs into a mouth: bright rising pop
  Disconnect,   // a pipe end comes out: softer falling pop
  GlassBreak,   // a glass tank shatters
  TouchGlass,   // a dragged end knocks on glass
  MusicIngame,  // in-level music loop
  MusicMenu,    // menu music loop
  Button,       // any UI button
  CollectCoin,  // a coin reward ticks in
  CollectStar,  // a mission star ticks in
  Lose,         // end of level, lost
  Win,          // end of level, won
  TakeDamage,   // a figure is hit by acid, poison or purple: a wet splat
};

inline constexpr std::array<ClipId, 12> kAllClips = {
    ClipId::Connect,    ClipId::Disconnect, ClipId::GlassBreak,  ClipId::TouchGlass,
    ClipId::MusicIngame, ClipId::MusicMenu, ClipId::Button,      ClipId::CollectCoin,
    ClipId::CollectStar, ClipId::Lose,      ClipId::Win,         ClipId::TakeDamage,
};

struct ClipInfo {
  std::string_view name;  // e.g. "clip_IG_Connect"
  bool loops = false;     // true for the music: loop the whole clip
  int channels = 1;
  float peakDb = -3.0f;   // the clip's absolute peak, dB full scale
};

// A value outside the enumeration gets an empty name (and MakeClip gives it no samples).
ClipInfo GetClipInfo(ClipId id);
std::string_view ClipName(ClipId id);
// The id whose name is exactly `name`; none for an unknown name.
std::optional<ClipId> ClipFromName(std::string_view name);

inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;

// Synthesizes a clip at `sampleRate` hertz. A rate outside [kMinSampleRate, kMaxSampleRate] gives an
// empty Pcm. Durations in seconds do not depend on the rate.
Pcm MakeClip(ClipId id, int sampleRate = kDefaultSampleRate);

}  // namespace sluice::audio

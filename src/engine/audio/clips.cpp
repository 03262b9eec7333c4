/*
 * Synthesizes the game's sounds from oscillators, filtered noise and decaying partials. MakeClip
 * picks a generator by id: an effect is a mono buffer that FinishOneShot fades, centres and
 * levels, while the two music functions render notes through a VoiceCache, lay them on an
 * Arranger's beat grid and let its Finish add the reverb and close the loop. Names, channel counts
 * and peak levels come from kInfo, which is indexed by the numeric ClipId. Times are in seconds or
 * beats and become frames through FramesFor, so one set of generators serves the whole range of
 * sample rates.
 */
#include "engine/audio/clips.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace sluice::audio {
namespace {

using Samples = std::vector<float>;

// Peaks are set so that the effects sound about equally loud (their loudest 50 ms sit near -12 to
// -15 dBFS RMS; the UI click a little under) and the music sits well beneath them.
constexpr std::array<ClipInfo, kAllClips.size()> kInfo = {{
    {"clip_IG_Connect", false, 1, -3.0f},
    {"clip_IG_Disconnect", false, 1, -6.0f},
    {"clip_IG_glassBreak", false, 1, -3.0f},
    {"clip_IG_tounchGlass", false, 1, -5.0f},
    {"clip_Music_NhacIngame", true, 2, -11.0f},
    {"clip_Music_NhacMenu", true, 2, -11.0f},
    {"clip_UI_Button", false, 1, -6.0f},
    {"clip_UI_CollectCoin", false, 1, -7.0f},
    {"clip_UI_CollectStar", false, 1, -3.0f},
    {"clip_UI_Lose", false, 1, -6.0f},
    {"clip_UI_Win", false, 1, -3.0f},
    {"clip_TakeDamage", false, 1, -6.0f},
}};

// Renders `seconds` of a voice given as a function of time since its start.
template <class Voice>
Samples Render(float seconds, float fs, Voice&& voice) {
  // The voice is called once per frame, in order, so a caller's lambda may hold oscillators and
  // filters that advance by one sample at each call.
  Samples out(FramesFor(seconds, fs));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(float(i) / fs);
  return out;
}

// Adds a resonant mode starting `start` s into `dst`.
void AddPartial(Samples& dst, float start, float hz, float amp, float attack, float decay, float fs,
                float phase = 0) {
  // dst does not grow here: a partial that starts past its end is dropped, and one that rings
  // longer is cut at the end.
  size_t at = FramesFor(start, fs);
  if (at < dst.size()) AddMode(std::span(dst).subspan(at), hz, amp, attack, decay, phase, fs);
}

// Adds filtered noise shaped by a percussive envelope from `start` s.
void AddNoiseBurst(Samples& dst, float start, float amp, float attack, float decay, Biquad filter,
                   Noise& noise, float fs) {
  size_t at = FramesFor(start, fs);
  // The burst lasts the attack plus 9.2 decays, or until dst ends: attack 0.0005 and decay 0.0035
  // give 0.0327 s. Sizes are unsigned, so the comparison with at has to come before the
  // subtraction or a late start would wrap to a huge count.
  size_t n = std::min(FramesFor(attack + 9.2f * decay, fs), dst.size() > at ? dst.size() - at : 0);
  PercussiveEnvelope env(attack, decay, fs);
  // The filter came in by value, so each burst starts from the state its caller built. The noise
  // is shared by reference, so successive bursts of one clip run on through the generator and
  // differ.
  for (size_t i = 0; i < n; ++i) dst[at + i] += amp * env.Next() * filter.Process(noise.White());
}

// The order matters: the fades and the mean removal both change the loudest sample, so the peak is
// set after them. Here -6 dB is a peak of about 0.5 of full scale.
Pcm FinishOneShot(Samples s, float peakDb, float fs) {
  FadeIn(s, 1, FramesFor(0.0005, fs));
  FadeOut(s, 1, FramesFor(0.012, fs));
  RemoveMeanWindowed(s, 1);
  NormalisePeak(s, peakDb);
  return Pcm{std::move(s), 1, int(fs)};
}

// --- Instruments ---

// Detuned saws through a low-pass whose cutoff follows its own envelope: soft brass.
Samples Brass(float hz, float gate, float fs, bool vibrato) {
  // Rendered before the sound itself because its length sets the length of the note; its values
  // then steer the filter sample by sample.
  Samples bite = Adsr{0.035f, 0.3f, 0.4f, 0.25f}.Render(gate, fs);
  Samples out(bite.size(), 0.0f);
  constexpr float kDetune[3] = {0.9965f, 1.0f, 1.0035f};
  // Start phases close together: evenly spread phases (0, 1/3, 2/3) would cancel the fundamental
  // until the detuning drifts them apart.
  constexpr float kPhase[3] = {0.0f, 0.07f, 0.16f};
  if (vibrato) {
    // A gentle 5.5 Hz vibrato that fades in after the attack.
    Samples pitch(out.size(), 0.0f);
    // At first pitch holds just the deviation, a sine of 0.4% of the note; the loop below turns it
    // into a frequency in hertz.
    Oscillator(Wave::Sine, fs).Add(pitch, 5.5f, 0.004f * hz);
    for (size_t i = 0; i < pitch.size(); ++i) {
      // The vibrato depth is 0 until 0.3 s, half at 0.45 s and full from 0.6 s.
      pitch[i] = hz + std::clamp(float(i) / fs / 0.3f - 1, 0.0f, 1.0f) * pitch[i];
    }
    for (int k = 0; k < 3; ++k) Oscillator(Wave::Saw, fs, kPhase[k]).Add(out, pitch, 1.0f / 3, kDetune[k]);
  } else {
    for (int k = 0; k < 3; ++k) Oscillator(Wave::Saw, fs, kPhase[k]).Add(out, hz * kDetune[k], 1.0f / 3);
  }
  Biquad lp;
  for (size_t i = 0; i < out.size(); ++i) {
    // The cutoff moves from 1.3 times the note's frequency when bite is 0 to 6.8 times when it is
    // 1. It is updated every 32 samples, which saves working out the coefficients for each one.
    if (i % 32 == 0) lp.SetLowPass(hz * (1.3f + 5.5f * bite[i]), 0.8f, fs);
    out[i] = lp.Process(out[i]);
  }
  Adsr{0.022f, 0.18f, 0.8f, 0.22f}.Apply(out, gate, fs);
  return out;
}

// Muted trombone "wah": each note's filter opens and closes; the last note sags and wobbles.
Samples Wah(float hz, float gate, float fs, bool last) {
  Adsr amp{0.03f, 0.12f, 0.85f, 0.14f};
  Samples pitch(FramesFor(amp.Length(gate), fs), hz);
  if (last) {
    Oscillator wobble(Wave::Sine, fs);
    for (size_t i = 0; i < pitch.size(); ++i) {
      // Goes from 0 at 0.25 s to 1 at the end of the gate, so the last note's gate must be longer
      // than 0.25 s. With the 0.95 s that Lose passes, sag is 0.5 at 0.6 s and its square lowers
      // the pitch by about 0.9%; at the gate's end the drop is 3.5%.
      float sag = std::clamp((float(i) / fs - 0.25f) / (gate - 0.25f), 0.0f, 1.0f);
      pitch[i] *= (1 - 0.035f * sag * sag) * (1 + 0.006f * sag * wobble.Next(5.0f));
    }
  }
  Samples out(pitch.size(), 0.0f);
  Oscillator(Wave::Saw, fs, 0.0f).Add(out, pitch, 0.5f, 0.998f);
  Oscillator(Wave::Saw, fs, 0.12f).Add(out, pitch, 0.5f, 1.002f);
  // The last note's filter opens and closes more slowly, which draws its "wah" out over the longer
  // gate. The cutoff below runs between 1.6 and 4.2 times the note's frequency.
  PercussiveEnvelope open(last ? 0.09f : 0.07f, last ? 0.45f : 0.16f, fs);
  Biquad lp;
  for (size_t i = 0; i < out.size(); ++i) {
    float o = open.Next();
    if (i % 32 == 0) lp.SetLowPass(hz * (1.6f + 2.6f * o), 1.2f, fs);
    out[i] = lp.Process(out[i]);
  }
  amp.Apply(out, gate, fs);
  return out;
}

// Glockenspiel-like bar: free-bar partial ratios 1 : 2.76 : 5.40.
void AddBell(Samples& dst, float start, float hz, float amp, float decay, float fs) {
  // Higher partials are quieter and die sooner. For 1000 Hz with a decay of 0.2 s they are 2760 Hz
  // at 0.32 of the level with 0.07 s, and 5400 Hz at 0.12 with 0.03 s.
  AddPartial(dst, start, hz, amp, 0.0008f, decay, fs);
  AddPartial(dst, start, hz * 2.76f, amp * 0.32f, 0.0005f, decay * 0.35f, fs, 0.3f);
  AddPartial(dst, start, hz * 5.40f, amp * 0.12f, 0.0003f, decay * 0.15f, fs, 0.6f);
}

// Two-operator FM music-box tone with a faint tine; the brightness fades faster than the note.
Samples FmKeys(float hz, float fs) {
  Samples out(FramesFor(1.2, fs), 0.0f);
  Samples mod(out.size(), 0.0f);  // the modulator at twice the pitch, in cycles
  // The depth is 1.1 radians; dividing by kTau gives about 0.175 cycles, the unit the modulator is
  // kept in.
  AddMode(mod, 2 * hz, 1.1f / kTau, 0.001f, 0.16f, 0, fs);
  AddPhaseModulatedSine(out, hz, mod, 1.0f, fs);
  // The note's envelope goes on before the tine is added, so that the tine keeps its own, shorter
  // decay.
  ApplyPercussive(out, 0.002f, 0.4f, fs);
  AddMode(out, 4 * hz, 0.06f, 0.001f, 0.08f, 0, fs);
  FadeOut(out, 1, FramesFor(0.05, fs));
  return out;
}

// Marimba: tuned-bar overtones at 4x and 10x that die much faster than the fundamental.
Samples Marimba(float hz, float fs) {
  Samples out(FramesFor(0.9, fs), 0.0f);
  AddPartial(out, 0, hz, 1.0f, 0.0015f, 0.22f, fs);
  AddPartial(out, 0, hz * 4, 0.22f, 0.001f, 0.05f, fs, 0.25f);
  AddPartial(out, 0, hz * 10, 0.06f, 0.0005f, 0.012f, fs, 0.5f);
  // The buffer stops at 0.9 s whatever the note's written length; the fade keeps that cut from
  // clicking.
  FadeOut(out, 1, FramesFor(0.05, fs));
  return out;
}

// A held chord of saws (a detuned pair per note when `wide`), slow to swell, darkened; one voice for
// the whole chord.
Samples PadChord(std::span<const int> midi, float gate, float fs, bool wide) {
  Adsr env{0.35f, 0.6f, 0.75f, 0.7f};
  Samples out(FramesFor(env.Length(gate), fs), 0.0f);
  // Each note of the chord starts 0.27 of a cycle after the one before (0.1, 0.37, 0.64), so the
  // saws do not all jump at the same instant.
  float phase = 0.1f;
  for (int m : midi) {
    float hz = NoteHz(float(m));
    if (wide) {
      Oscillator(Wave::Saw, fs, phase).Add(out, hz * 0.996f, 0.5f);
      Oscillator(Wave::Saw, fs, phase + 0.12f).Add(out, hz * 1.004f, 0.5f);  // not 1/2: that cancels
    } else {
      Oscillator(Wave::Saw, fs, phase).Add(out, hz, 0.8f);
    }
    phase += 0.27f;
  }
  // The filter is linear, so running it once over the sum does the work of one filter per note.
  Biquad lp = Biquad::LowPass(1400.0f, 0.6f, fs);
  for (float& x : out) x = lp.Process(x);
  env.Apply(out, gate, fs);
  return out;
}

// A low-passed triangle. gate is in seconds, and the buffer runs on past it by the envelope's
// release, so a note can ring into the next.
Samples BassNote(float hz, float gate, float fs) {
  Adsr env{0.006f, 0.2f, 0.55f, 0.08f};
  Samples out(FramesFor(env.Length(gate), fs), 0.0f);
  Oscillator(Wave::Triangle, fs).Add(out, hz, 1.0f);
  OnePole lp = OnePole::LowPass(900.0f, fs);
  for (float& x : out) x = lp.Process(x);
  env.Apply(out, gate, fs);
  return out;
}

// A sine that falls from 150 towards 48 Hz makes the thump, and a few milliseconds of low-passed
// noise mark its start.
Samples Kick(float fs) {
  Oscillator body(Wave::Sine, fs);
  Noise noise(0x4B1C);
  OnePole clickTone = OnePole::LowPass(3000.0f, fs);
  return Render(0.4f, fs, [&](float t) {
    float click = clickTone.Process(noise.White()) * Percussive(t, 0.0005f, 0.003f);
    return body.Next(Glide(t, 150, 48, 0.03f)) * Percussive(t, 0.002f, 0.11f) + 0.25f * click;
  });
}

// Three quick noise flams then a short tail: a soft hand clap.
Samples Clap(float fs) {
  Samples out(FramesFor(0.35, fs), 0.0f);
  Noise noise(0xC1A9);
  for (float at : {0.0f, 0.009f, 0.018f}) {
    AddNoiseBurst(out, at, 0.8f, 0.0005f, 0.0035f, Biquad::BandPass(1400, 1.0f, fs), noise, fs);
  }
  AddNoiseBurst(out, 0.027f, 0.7f, 0.001f, 0.055f, Biquad::BandPass(1200, 0.9f, fs), noise, fs);
  return out;
}

// 9.5 decays leave room for the whole burst, which takes 9.2 decays plus 0.0008 s, as long as the
// decay is above about 0.003 s. The buffer is about 0.17 s for a decay of 0.018 and 1.05 s for
// 0.11.
Samples Hat(float fs, float decay, uint32_t seed) {
  Samples out(FramesFor(decay * 9.5f, fs), 0.0f);
  Noise noise(seed);
  AddNoiseBurst(out, 0, 1.0f, 0.0008f, decay, Biquad::HighPass(7000, 0.7f, fs), noise, fs);
  return out;
}

Samples Shaker(float fs) {
  Samples out(FramesFor(0.3, fs), 0.0f);
  Noise noise(0x5A4E);
  // The burst takes 0.012 + 9.2 * 0.03 = 0.288 s and so just fits the 0.3 s buffer; a longer decay
  // needs a longer buffer.
  AddNoiseBurst(out, 0, 1.0f, 0.012f, 0.03f, Biquad::BandPass(6500, 1.2f, fs), noise, fs);
  return out;
}

// --- Music ---

// Places voices on a beat grid into a stereo dry bus and a mono reverb send, then folds everything
// past the loop's end back onto its start so the loop is seamless.
class Arranger {
 public:
  Arranger(float bpm, int beats, const ReverbSettings& room, float fs)
      : bpm(bpm), fs(fs), loopFrames(At(float(beats))), room(room) {
    // Room for the reverb to ring out by 60 dB (it sits well under the dry mix) before the tail is
    // folded back; notes that ring longer grow the buses as they are added.
    size_t frames = loopFrames + FramesFor(room.decaySeconds + 0.2f, fs);
    dry.assign(2 * frames, 0.0f);
    wet.assign(frames, 0.0f);
  }

  // Positions are worked out from the absolute beat and not by adding up steps, so rounding to
  // whole frames does not build up along the song. Beat 16 at 90 bpm is 10.67 s.
  size_t At(float beat) const { return FramesFor(double(beat) * 60.0 / bpm, fs); }
  float Seconds(float beats) const { return beats * 60.0f / bpm; }

  // send is a share of the voice's own gain: gain 0.085 with send 0.5 puts 0.0425 into the reverb.
  // Both buses may grow here, and not by the same amount.
  void Add(const Samples& voice, float beat, float gain, float pan, float send) {
    MixPanned(dry, voice, At(beat), gain, pan);
    if (send > 0) MixMono(wet, voice, At(beat), gain * send);
  }

  // Call it once, after the last Add: it moves the dry bus out into the result.
  Pcm Finish(float peakDb) {
    // The buses can have grown separately, so both are brought to the longer length before they
    // are walked together.
    size_t frames = std::max(dry.size() / 2, wet.size());
    dry.resize(2 * frames, 0.0f);
    wet.resize(frames, 0.0f);
    Reverb reverb(room, fs);
    constexpr size_t kChunk = 4096;
    Samples left(kChunk), right(kChunk);
    // One Reverb object runs through all the blocks, so its tail carries over from block to block.
    // The last block may be short, which is why just n frames are read back.
    for (size_t at = 0; at < frames; at += kChunk) {
      size_t n = std::min(kChunk, frames - at);
      reverb.Process(std::span(wet).subspan(at, n), left, right);
      for (size_t f = 0; f < n; ++f) {
        dry[2 * (at + f)] += left[f];
        dry[2 * (at + f) + 1] += right[f];
      }
    }
    // Folding adds the tail onto the start and can raise the peak there, so the level is set after
    // it.
    FoldIntoLoop(dry, 2, loopFrames);
    FinishLoop(dry, 2, 1.4f, peakDb);
    return Pcm{std::move(dry), 2, int(fs)};
  }

 private:
  // The order of declaration matters: the constructor sets loopFrames by calling At, which reads
  // bpm and fs, so both must be initialized before it.
  float bpm, fs;
  size_t loopFrames;
  ReverbSettings room;
  Samples dry;  // stereo
  Samples wet;  // mono: the reverb's input
};

// Position and length in beats. Melodies count from the start of the loop and the menu's bass
// pattern from the start of its bar. Melody voices ring for a fixed time, so the length shapes
// just the bass notes.
struct Note {
  float beat, beats;
  int midi;
};

// Renders each distinct voice once and hands out the same samples for every repeat. A voice is told
// by its kind, which note (or chord) and its length.
class VoiceCache {
 public:
  // On a miss make() is called and its result kept, so it must depend on nothing beyond the key,
  // the song's fixed tempo and the sample rate; a cache must therefore not be shared between
  // songs. Lengths are compared as whole thousandths of a beat, 1.4 as 1400, and not as floats.
  // The returned reference stays valid as more voices are added, since map nodes do not move.
  template <class Make>
  const Samples& Get(int kind, int which, float beats, Make&& make) {
    auto key = std::make_tuple(kind, which, int(std::lround(beats * 1000)));
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make()).first;
    return it->second;
  }

 private:
  std::map<std::tuple<int, int, int>, Samples> cache;
};

// The kind keeps equal numbers apart: in the level music note 72 is both a pluck and a lead. For
// kPad the number is a chord index, not a note.
enum Voice { kPad, kBass, kPluck, kLead };

Samples PluckNote(int midi, float fs) {
  Samples s = Pluck(NoteHz(float(midi)), 0.9f, 0.55f, 0.8f, fs, 0x9100u + uint32_t(midi));
  FadeOut(s, 1, FramesFor(0.05, fs));
  return s;
}

// Menu: F - Dm - Bb - C at an easy 90 bpm, music-box melody over a harp arpeggio.
Pcm MenuMusic(float fs) {
  // Four bars of four beats: 16 beats, or 10.67 s, before the loop comes round. The chord and root
  // tables have one row per bar, in MIDI notes.
  constexpr int kBars = 4;
  Arranger song(90, 4 * kBars, ReverbSettings{1.5f, 0.4f, 1.2f, 0.02f, true}, fs);
  constexpr int kChords[kBars][3] = {{57, 60, 65}, {57, 62, 65}, {58, 62, 65}, {55, 60, 64}};
  constexpr int kRoots[kBars] = {41, 38, 34, 36};
  constexpr Note kMelody[] = {
      {0, 1, 81},     {1, 1, 84},        {2, 0.5f, 81},    {2.5f, 0.5f, 79}, {3, 1, 77},
      {4, 1.5f, 77},  {5.5f, 0.5f, 81},  {6, 1, 86},       {7, 1, 84},
      {8, 1, 82},     {9, 0.5f, 81},     {9.5f, 0.5f, 79}, {10, 1, 77},      {11, 1, 74},
      {12, 1.5f, 76}, {13.5f, 0.5f, 77}, {14, 2, 79},
  };
  constexpr int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 3};

  Samples kick = Kick(fs), clap = Clap(fs), shaker = Shaker(fs);
  VoiceCache voices;
  for (int bar = 0; bar < kBars; ++bar) {
    float b0 = 4.0f * float(bar);
    auto pad = [&] { return PadChord(kChords[bar], song.Seconds(4), fs, true); };
    song.Add(voices.Get(kPad, bar, 4, pad), b0, 0.085f, 0, 0.5f);
    int root = kRoots[bar];
    // Root twice, then the fifth and the octave above: bar 0 plays 41, 41, 48, 53.
    const Note bass[] = {{0, 1.4f, root}, {1.5f, 0.4f, root}, {2, 0.9f, root + 7}, {3, 0.9f, root + 12}};
    for (const Note& n : bass) {
      song.Add(voices.Get(kBass, n.midi, n.beats,
                          [&] { return BassNote(NoteHz(float(n.midi)), song.Seconds(n.beats), fs); }),
               b0 + n.beat, 0.34f, 0, 0);
    }
    // The fourth tone is the chord's lowest note an octave up. In bar 0 the tones are 57, 60, 65,
    // 69, and kArp plays them as 57 60 65 69 65 60 65 69.
    const int tones[4] = {kChords[bar][0], kChords[bar][1], kChords[bar][2], kChords[bar][0] + 12};
    for (int e = 0; e < 8; ++e) {
      int midi = tones[kArp[e]];
      // Plucks are stronger on the beat and the shaker below is stronger between beats, so the two
      // accents alternate.
      song.Add(voices.Get(kPluck, midi, 0, [&] { return PluckNote(midi, fs); }), b0 + 0.5f * float(e),
               e % 2 ? 0.22f : 0.27f, 0.35f, 0.35f);
      song.Add(shaker, b0 + 0.5f * float(e), e % 2 ? 0.09f : 0.05f, 0.4f, 0.1f);
    }
    song.Add(kick, b0, 0.36f, 0, 0);
    song.Add(kick, b0 + 2, 0.3f, 0, 0);
    song.Add(clap, b0 + 1, 0.16f, -0.1f, 0.35f);
    song.Add(clap, b0 + 3, 0.16f, -0.1f, 0.35f);
  }
  // Melody beats count from the start of the song, so the notes are placed once, outside the bar
  // loop.
  for (const Note& n : kMelody) {
    song.Add(voices.Get(kLead, n.midi, 0, [&] { return FmKeys(NoteHz(float(n.midi)), fs); }), n.beat, 0.3f,
             -0.15f, 0.45f);
  }
  return song.Finish(GetClipInfo(ClipId::MusicMenu).peakDb);
}

// In level: Am - F - C - G twice at 112 bpm, a marimba call and answer over off-beat plucks.
Pcm IngameMusic(float fs) {
  // Eight bars over four chords, so the tables are read with bar % 4 and the chords come round
  // twice under one long melody. The loop is 32 beats, or 17.14 s.
  constexpr int kBars = 8;
  Arranger song(112, 4 * kBars, ReverbSettings{1.1f, 0.45f, 1.0f, 0.015f, true}, fs);
  constexpr int kChords[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};
  constexpr int kRoots[4] = {45, 41, 48, 43};
  constexpr Note kMelody[] = {
      // call
      {0, 0.5f, 69}, {0.5f, 0.5f, 72}, {1, 1, 76}, {2, 0.5f, 74}, {2.5f, 0.5f, 72}, {3, 1, 74},
      {4, 0.5f, 72}, {4.5f, 0.5f, 69}, {5, 1, 72}, {6, 1, 77}, {7, 1, 76},
      {8, 0.5f, 76}, {8.5f, 0.5f, 79}, {9, 1, 76}, {10, 0.5f, 72}, {10.5f, 0.5f, 74}, {11, 1, 76},
      {12, 1, 74}, {13, 0.5f, 71}, {13.5f, 0.5f, 67}, {14, 1, 71}, {15, 1, 74},
      // answer
      {16, 0.5f, 76}, {16.5f, 0.5f, 81}, {17, 1, 84}, {18, 0.5f, 83}, {18.5f, 0.5f, 81}, {19, 1, 76},
      {20, 1, 77}, {21, 0.5f, 81}, {21.5f, 0.5f, 79}, {22, 1, 77}, {23, 1, 72},
      {24, 1, 79}, {25, 0.5f, 76}, {25.5f, 0.5f, 72}, {26, 1, 76}, {27, 1, 79},
      {28, 1, 79}, {29, 0.5f, 74}, {29.5f, 0.5f, 71}, {30, 2, 71},
  };
  constexpr int kArp[4] = {0, 1, 2, 1};
  constexpr int kBassSteps[8] = {0, 0, 12, 0, 0, 12, 0, 7};

  Samples kick = Kick(fs), clap = Clap(fs);
  Samples closedHat = Hat(fs, 0.018f, 0x4A71), openHat = Hat(fs, 0.11f, 0x4A72);
  VoiceCache voices;
  for (int bar = 0; bar < kBars; ++bar) {
    float b0 = 4.0f * float(bar);
    const auto& chord = kChords[bar % 4];
    auto pad = [&] { return PadChord(chord, song.Seconds(4), fs, false); };
    song.Add(voices.Get(kPad, bar % 4, 4, pad), b0, 0.055f, 0, 0.6f);
    for (int e = 0; e < 8; ++e) {
      float beat = b0 + 0.5f * float(e);
      // kBassSteps are semitones above the root: with root 45 the bar runs 45 45 57 45 45 57 45
      // 52.
      int midi = kRoots[bar % 4] + kBassSteps[e];
      // The gate of 0.35 beats is 0.1875 s, while the steps are 0.268 s apart; the gap keeps the
      // repeated notes separate.
      song.Add(voices.Get(kBass, midi, 0.35f,
                          [&] { return BassNote(NoteHz(float(midi)), song.Seconds(0.35f), fs); }),
               beat, e % 2 ? 0.26f : 0.32f, 0, 0);
      song.Add(closedHat, beat, e % 2 ? 0.11f : 0.065f, 0.3f, 0.05f);
    }
    for (int e = 0; e < 4; ++e) {
      // An octave above the pad's chord and half a beat late: bar 0 plays 69, 72, 76, 72 at beats
      // 0.5, 1.5, 2.5 and 3.5.
      int midi = chord[kArp[e]] + 12;
      song.Add(voices.Get(kPluck, midi, 0, [&] { return PluckNote(midi, fs); }), b0 + float(e) + 0.5f, 0.2f,
               0.4f, 0.3f);
    }
    song.Add(kick, b0, 0.4f, 0, 0);
    song.Add(kick, b0 + 2, 0.36f, 0, 0);
    song.Add(clap, b0 + 1, 0.2f, -0.1f, 0.3f);
    song.Add(clap, b0 + 3, 0.2f, -0.1f, 0.3f);
    // Bars 3 and 7 close each round of the chords with an extra kick and an open hat on the last
    // off-beat.
    if (bar % 4 == 3) {
      song.Add(kick, b0 + 3.5f, 0.26f, 0, 0);
      song.Add(openHat, b0 + 3.5f, 0.07f, 0.3f, 0.1f);
    }
  }
  for (const Note& n : kMelody) {
    song.Add(voices.Get(kLead, n.midi, 0, [&] { return Marimba(NoteHz(float(n.midi)), fs); }), n.beat, 0.45f,
             -0.2f, 0.3f);
  }
  return song.Finish(GetClipInfo(ClipId::MusicIngame).peakDb);
}

// --- Effects ---

Samples Connect(float fs) {
  Oscillator body(Wave::Sine, fs), overtone(Wave::Sine, fs), thump(Wave::Sine, fs);
  Noise noise(0xC0E1);
  Biquad clickTone = Biquad::BandPass(2800, 1.2f, fs);
  return Render(0.22f, fs, [&](float t) {
    // The overtone is driven from the same f, so it stays exactly an octave above while the pitch
    // rises from 330 towards 880 Hz.
    float f = Glide(t, 330, 880, 0.018f);
    float pop = body.Next(f) * Percussive(t, 0.0015f, 0.028f) +
                0.22f * overtone.Next(2 * f) * Percussive(t, 0.0015f, 0.012f);
    float low = thump.Next(Glide(t, 180, 110, 0.02f)) * Percussive(t, 0.002f, 0.02f);
    float click = clickTone.Process(noise.White()) * Percussive(t, 0.0004f, 0.0025f);
    return pop + 0.35f * low + 0.5f * click;
  });
}

// Connect's gesture turned round: the pitch falls, from 720 towards 260 Hz, and a low-pass over
// the sum dulls it.
Samples Disconnect(float fs) {
  Oscillator body(Wave::Sine, fs), overtone(Wave::Sine, fs);
  OnePole soften = OnePole::LowPass(2500.0f, fs);
  return Render(0.2f, fs, [&](float t) {
    float f = Glide(t, 720, 260, 0.025f);
    float s = body.Next(f) * Percussive(t, 0.002f, 0.024f) +
              0.12f * overtone.Next(2 * f) * Percussive(t, 0.002f, 0.01f);
    return soften.Process(s);
  });
}

Samples TouchGlass(float fs) {
  Samples out(FramesFor(0.6, fs), 0.0f);
  constexpr float kRatio[4] = {1.0f, 2.32f, 4.25f, 6.63f};
  constexpr float kAmp[4] = {1.0f, 0.5f, 0.28f, 0.14f};
  constexpr float kDecay[4] = {0.085f, 0.05f, 0.03f, 0.018f};
  for (int k = 0; k < 4; ++k) {
    // The ratios are not whole numbers, which makes the ring sound like glass and not like a
    // musical string. The partials lie at 1850, 4292, 7863 and 12266 Hz, each weaker and shorter
    // than the one below.
    AddPartial(out, 0, 1850 * kRatio[k], kAmp[k], 0.0006f, kDecay[k], fs, 0.1f * float(k));
  }
  Oscillator knock(Wave::Sine, fs);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / fs;
    out[i] += 0.45f * knock.Next(Glide(t, 700, 450, 0.01f)) * Percussive(t, 0.0008f, 0.01f);
  }
  Noise noise(0x7A9);
  AddNoiseBurst(out, 0, 0.35f, 0.0003f, 0.0015f, Biquad::HighPass(3000, 0.7f, fs), noise, fs);
  return out;
}

// A short wet splat: a low thump that drops in pitch under a band of noise.
Samples TakeDamage(float fs) {
  Samples out(FramesFor(0.25, fs), 0.0f);
  Oscillator thump(Wave::Sine, fs);
  // The tone starts at 260 Hz and sinks towards 90 Hz; the noise added after it dies in about half
  // the time.
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / fs;
    out[i] += 0.8f * thump.Next(Glide(t, 260, 90, 0.06f)) * Percussive(t, 0.002f, 0.05f);
  }
  Noise noise(0x5A1A7);
  AddNoiseBurst(out, 0, 0.5f, 0.001f, 0.025f, Biquad::BandPass(900, 1.2f, fs), noise, fs);
  return out;
}

// One Noise supplies both the hiss and the random times, pitches and levels of the pieces. Adding,
// removing or moving a draw therefore changes everything drawn after it, down to the last shard.
Samples GlassBreak(float fs) {
  Samples out(FramesFor(1.4, fs), 0.0f);
  Noise noise(0x61A55);
  // The body of the tank giving way.
  Oscillator thud(Wave::Sine, fs);
  for (size_t i = 0; i < FramesFor(0.3, fs); ++i) {
    float t = float(i) / fs;
    out[i] += 0.45f * thud.Next(Glide(t, 180, 90, 0.05f)) * Percussive(t, 0.002f, 0.04f);
  }
  // The crack: a burst of bright crackle, densest at the start.
  AddNoiseBurst(out, 0, 1.0f, 0.0005f, 0.025f, Biquad::HighPass(1500, 0.7f, fs), noise, fs);
  for (int k = 0; k < 7; ++k) {
    // The power pulls the even draws towards 0 and so crowds the crackles at the start: a draw of
    // 0.25 becomes 0.125 and lands at 0.013 s, not 0.023 s.
    float at = 0.004f + 0.075f * std::pow(noise.Range(0, 1), 1.5f);
    AddNoiseBurst(out, at, noise.Range(0.3f, 0.7f), 0.0003f, noise.Range(0.002f, 0.006f),
                  Biquad::BandPass(noise.Range(2500, 6000), 1.5f, fs), noise, fs);
  }
  // The pane ringing.
  constexpr float kRing[5][3] = {  // hertz, amplitude, decay
      {2150, 0.25f, 0.22f}, {3320, 0.2f, 0.16f}, {4710, 0.15f, 0.12f}, {6080, 0.1f, 0.09f},
      {7930, 0.07f, 0.06f}};
  for (const auto& r : kRing) AddPartial(out, 0.002f, r[0], r[1], 0.001f, r[2], fs, noise.Range(0, 1));
  // Shards falling and tinkling, thinning out.
  for (int k = 0; k < 26; ++k) {
    float at = 0.04f + 0.95f * std::pow(noise.Range(0, 1), 1.7f);
    float hz = noise.Range(2600, 7600);
    // Later shards are quieter: the factor before the random part is 0.34 at 0.04 s and 0.035 at
    // 0.99 s, the latest start, so it stays above zero.
    float amp = 0.32f * (1.1f - at) * noise.Range(0.4f, 1.0f);
    float decay = noise.Range(0.018f, 0.05f);
    AddPartial(out, at, hz, amp, 0.0003f, decay, fs, noise.Range(0, 1));
    AddPartial(out, at, hz * 2.71f, 0.4f * amp, 0.0003f, 0.5f * decay, fs, noise.Range(0, 1));
  }
  // Applied after the layers are summed, so that thud, crack and shards share one room.
  AddReverb(out, 1, ReverbSettings{0.7f, 0.3f, 0.6f, 0.005f}, 0.18f, fs);
  return out;
}

// Three layers that start together and last for milliseconds: a sine falling from 1300 towards 800
// Hz, a steady 2600 Hz edge and a tick of filtered noise.
Samples Button(float fs) {
  Oscillator body(Wave::Sine, fs), edge(Wave::Triangle, fs);
  Noise noise(0xB77);
  Biquad tickTone = Biquad::BandPass(5000, 1.0f, fs);
  return Render(0.09f, fs, [&](float t) {
    float s = body.Next(Glide(t, 1300, 800, 0.006f)) * Percussive(t, 0.0006f, 0.011f);
    s += 0.25f * edge.Next(2600) * Percussive(t, 0.0006f, 0.004f);
    s += 0.3f * tickTone.Process(noise.White()) * Percussive(t, 0.0003f, 0.0012f);
    return s;
  });
}

Samples CollectCoin(float fs) {
  constexpr float kSecond = 0.075f;
  const float lo = NoteHz(83), hi = NoteHz(88);  // B5 then E6
  Oscillator sq(Wave::Square, fs), sine(Wave::Sine, fs), sparkle(Wave::Sine, fs);
  OnePole tone = OnePole::LowPass(6000.0f, fs);
  Adsr first{0.001f, 0.05f, 0.8f, 0.008f};
  Samples out = Render(0.8f, fs, [&](float t) {
    bool second = t >= kSecond;
    float f = second ? hi : lo;
    // The first note is let go at 0.067 s, so its 0.008 s release ends just as the second begins
    // at 0.075 s. The oscillators are not restarted there, so their phase runs on through the
    // change of pitch.
    float env = second ? Percussive(t - kSecond, 0.001f, 0.1f) : first.At(t, kSecond - 0.008f);
    float s = tone.Process(0.35f * sq.Next(f)) + 0.65f * sine.Next(f);
    s += second ? 0.2f * sparkle.Next(3 * f) * Percussive(t - kSecond, 0.001f, 0.04f) : 0.0f;
    return env * s;
  });
  AddEcho(out, 1, 0.09f, 0.25f, 0.2f, fs);  // a little slapback sparkle
  return out;
}

Samples CollectStar(float fs) {
  Samples out(FramesFor(1.8, fs), 0.0f);
  constexpr int kArp[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int k = 0; k < 4; ++k) {
    // The bells start 0.07 s apart, and the last one, at 0.21 s, is louder and rings longer to
    // close the run.
    AddBell(out, 0.07f * float(k), NoteHz(float(kArp[k])), k == 3 ? 0.9f : 0.6f, k == 3 ? 0.28f : 0.2f, fs);
  }
  Noise noise(0x57A2);
  Biquad air = Biquad::HighPass(7000, 0.7f, fs);
  Adsr shimmer{0.12f, 0.3f, 0.4f, 0.5f};
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] += 0.05f * shimmer.At(float(i) / fs, 0.3f) * air.Process(noise.White());
  }
  AddReverb(out, 1, ReverbSettings{0.9f, 0.3f, 0.8f, 0.01f}, 0.25f, fs);
  return out;
}

Samples Win(float fs) {
  Samples out(FramesFor(2.6, fs), 0.0f);
  struct Hit { float at, gate; int midi; float gain; };
  constexpr float kChordAt = 0.40f, kChordGate = 1.2f;
  constexpr Hit kHits[] = {
      {0.00f, 0.11f, 67, 0.5f}, {0.13f, 0.11f, 72, 0.5f}, {0.26f, 0.11f, 76, 0.55f},  // G4 C5 E5
      {kChordAt, kChordGate, 72, 0.3f}, {kChordAt, kChordGate, 76, 0.3f},
      {kChordAt, kChordGate, 79, 0.3f}, {kChordAt, kChordGate, 84, 0.6f},  // C major, C6 on top
  };
  for (const Hit& h : kHits) {
    // Vibrato is chosen by note number, so it goes to the chord's top note alone. Moving that note
    // away from 84 would lose it.
    MixMono(out, Brass(NoteHz(float(h.midi)), h.gate, fs, h.midi == 84), FramesFor(h.at, fs), h.gain);
  }
  // Timpani and cymbal under the chord.
  Oscillator timpani(Wave::Sine, fs);
  size_t at = FramesFor(kChordAt, fs);
  for (size_t i = 0; i < FramesFor(1.0, fs); ++i) {
    float t = float(i) / fs;
    // Written without a bounds check: the loop ends at 1.4 s, inside the 2.6 s buffer. Keep
    // kChordAt plus the loop's second within that length.
    out[at + i] += 0.45f * timpani.Next(Glide(t, 110, 82, 0.08f)) * Percussive(t, 0.003f, 0.22f);
  }
  Noise noise(0x3A1);
  AddNoiseBurst(out, kChordAt, 0.05f, 0.006f, 0.35f, Biquad::BandPass(7000, 0.7f, fs), noise, fs);
  // Sparkles on top.
  constexpr int kSparkle[4] = {96, 100, 103, 108};
  for (int k = 0; k < 4; ++k) {
    AddBell(out, 0.55f + 0.07f * float(k), NoteHz(float(kSparkle[k])), 0.12f, 0.2f, fs);
  }
  // Brings the buffer back to its fixed length should mixing in the notes have grown it.
  out.resize(FramesFor(2.6, fs));
  AddReverb(out, 1, ReverbSettings{1.3f, 0.35f, 1.0f, 0.015f}, 0.22f, fs);
  return out;
}

Samples Lose(float fs) {
  Samples out(FramesFor(2.7, fs), 0.0f);
  struct Step { float at, gate; int midi; };
  constexpr Step kSteps[] = {{0.0f, 0.32f, 67}, {0.38f, 0.32f, 66}, {0.76f, 0.32f, 65}, {1.14f, 0.95f, 64}};
  for (const Step& s : kSteps) {
    // The steps go down by semitones. The held last note is recognised by its number, 64, so a
    // change to that pitch must be made here too.
    MixMono(out, Wah(NoteHz(float(s.midi)), s.gate, fs, s.midi == 64), FramesFor(s.at, fs), 1.0f);
  }
  out.resize(FramesFor(2.7, fs));
  AddReverb(out, 1, ReverbSettings{1.0f, 0.45f, 0.9f, 0.015f}, 0.18f, fs);
  return out;
}

}  // namespace

// kInfo is indexed by the id's numeric value, so its rows must stay in the order of ClipId. An id
// past the table gets a default ClipInfo.
ClipInfo GetClipInfo(ClipId id) {
  size_t i = size_t(id);
  return i < kInfo.size() ? kInfo[i] : ClipInfo{};
}

std::string_view ClipName(ClipId id) { return GetClipInfo(id).name; }

// An exact, case-sensitive comparison with each clip's name, so the odd spellings in kInfo have to
// be matched as they stand.
std::optional<ClipId> ClipFromName(std::string_view name) {
  for (ClipId id : kAllClips) {
    if (ClipName(id) == name) return id;
  }
  return std::nullopt;
}

// A rate outside the limits gives a Pcm with no samples. The music skips FinishOneShot:
// Arranger::Finish has already set its level, and fades at both ends would be heard at each turn
// of the loop.
Pcm MakeClip(ClipId id, int sampleRate) {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    return Pcm{{}, GetClipInfo(id).channels, sampleRate};
  }
  float fs = float(sampleRate);
  float peak = GetClipInfo(id).peakDb;
  switch (id) {
    case ClipId::Connect: return FinishOneShot(Connect(fs), peak, fs);
    case ClipId::Disconnect: return FinishOneShot(Disconnect(fs), peak, fs);
    case ClipId::GlassBreak: return FinishOneShot(GlassBreak(fs), peak, fs);
    case ClipId::TouchGlass: return FinishOneShot(TouchGlass(fs), peak, fs);
    case ClipId::MusicIngame: return IngameMusic(fs);
    case ClipId::MusicMenu: return MenuMusic(fs);
    case ClipId::Button: return FinishOneShot(Button(fs), peak, fs);
    case ClipId::CollectCoin: return FinishOneShot(CollectCoin(fs), peak, fs);
    case ClipId::CollectStar: return FinishOneShot(CollectStar(fs), peak, fs);
    case ClipId::Lose: return FinishOneShot(Lose(fs), peak, fs);
    case ClipId::Win: return FinishOneShot(Win(fs), peak, fs);
    case ClipId::TakeDamage: return FinishOneShot(TakeDamage(fs), peak, fs);
  }
  // Reached for a value that is none of the cases above.
  return Pcm{{}, 1, sampleRate};
}

}  // namespace sluice::audio

#pragma once
// A small synthesis toolkit for the game's sound clips: oscillators, seeded noise, envelopes, pitch
// glides, filters, an echo and a small reverb, and the buffer helpers that finish a clip.
//
// Units: times in seconds, frequencies in hertz, gains linear unless a name ends in Db (decibels
// relative to full scale). Samples are float PCM, full scale [-1, 1]; stereo buffers interleave
// left, right. Nothing here touches SDL, and every result is deterministic: noise comes from an
// explicitly seeded generator.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sluice::audio {

inline constexpr int kDefaultSampleRate = 44100;
inline constexpr float kTau = 6.28318530717958647692f;

// A clip's samples with their layout.
struct Pcm {
  std::vector<float> samples;  // interleaved frames of `channels` values each
  int channels = 1;
  int sampleRate = kDefaultSampleRate;

  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0.0; }
};

float DbToGain(float db);
// -inf-safe: a gain of 0 gives -200 dB.
float GainToDb(float gain);
// Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz); fractional numbers bend the pitch.
float NoteHz(float midiNote);
// Number of whole frames in `seconds`, rounded to nearest.
size_t FramesFor(double seconds, float sampleRate);

// sin(2*pi*phase), phase in cycles (any value); accurate to about 1e-6, cheaper than std::sin.
float SinCycle(float phase);

enum class Wave { Sine, Triangle, Square, Saw };

// Phase-accumulating oscillator. Square and saw are band-limited with PolyBLEP, the triangle with
// PolyBLAMP, so they stay free of audible aliasing across the musical range. The frequency may change
// every sample (glides, vibrato). Phase is in cycles, [0, 1); every wave is 0 at phase 0 and rising
// there (the square halfway up its band-limited edge).
class Oscillator {
 public:
  Oscillator(Wave wave, float sampleRate, float phase = 0.0f);
  // The current sample, then advances by one sample at `frequencyHz`.
  float Next(float frequencyHz);
  // Adds `gain` times the wave at a steady frequency to every sample of `out` (the fast path).
  void Add(std::span<float> out, float frequencyHz, float gain);
  // The same along a per-sample frequency track (scaled by `ratio`, e.g. for detuning); stops at the
  // shorter of the two spans.
  void Add(std::span<float> out, std::span<const float> frequencyHz, float gain, float ratio = 1.0f);

 private:
  Wave wave;
  float sampleRate;
  float phase;
};

// Adds gain * sin(2*pi*(frequencyHz * t + modulation[i])) to `out`, t = i / sampleRate, from phase 0:
// phase modulation (two-operator FM) with the modulator given in cycles, at least -2. Stops at the
// shorter of the two spans.
void AddPhaseModulatedSine(std::span<float> out, float frequencyHz, std::span<const float> modulation,
                           float gain, float sampleRate);

// Deterministic pseudo-random source (xorshift32); the same seed always gives the same sequence.
class Noise {
 public:
  explicit Noise(uint32_t seed);
  // White noise, uniform in [-1, 1].
  float White();
  // Uniform in [lo, hi].
  float Range(float lo, float hi);

 private:
  uint32_t state;
};

// Attack-decay-sustain-release envelope for a note held `gate` seconds. Attack is linear from 0 to 1,
// decay falls exponentially-shaped to `sustain`, release falls from wherever the gate closed to
// exactly 0 after `release` seconds.
struct Adsr {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.2f;

  float At(float t, float gate) const;
  float Length(float gate) const { return gate + release; }
  // The whole envelope sampled at `sampleRate`: FramesFor(Length(gate)) values, At() at each frame's
  // time (to within one frame's change), computed without a call to exp per sample.
  std::vector<float> Render(float gate, float sampleRate) const;
  // Multiplies `signal` (mono, starting at note-on) by the envelope; frames past Length() become 0.
  void Apply(std::span<float> signal, float gate, float sampleRate) const;
};

// Linear attack over `attack` s, then an exponential decay with time constant `decay` s (the level is
// 1/e after `decay` s, -60 dB after about 6.9 * decay s). 0 before t = 0.
float Percussive(float t, float attack, float decay);

// Percussive() frame by frame, computed recursively: Next() returns the level at frames 0, 1, 2...
// (for loops that need the level sample by sample, e.g. to drive a filter).
class PercussiveEnvelope {
 public:
  PercussiveEnvelope(float attack, float decay, float sampleRate);
  float Next();

 private:
  float attackFrames;
  size_t frame = 0;
  float level = 1;
  float factor;
};

// Adds a decaying sine (a resonant mode: a bar, a bell, a glass pane) to `out` from its first sample,
// with Percussive(attack, decay) as envelope and `phase` in cycles, until it has fallen by 80 dB or
// `out` ends. A mode at or above 0.45 * sampleRate is skipped rather than aliased.
void AddMode(std::span<float> out, float frequencyHz, float amp, float attack, float decay, float phase,
             float sampleRate);

// Multiplies `signal` (starting at t = 0) by Percussive(t, attack, decay).
void ApplyPercussive(std::span<float> signal, float attack, float decay, float sampleRate);

// Exponential glide in pitch from `fromHz` toward `toHz` with time constant `timeConstant` s.
float Glide(float t, float fromHz, float toHz, float timeConstant);

// One-pole filter: a gentle 6 dB/octave low- or high-pass; the high-pass doubles as a DC blocker.
class OnePole {
 public:
  static OnePole LowPass(float cutoffHz, float sampleRate);
  static OnePole HighPass(float cutoffHz, float sampleRate);
  float Process(float x) {
    low = x + a * (low - x);
    return highPass ? x - low : low;
  }

 private:
  float a = 0;  // feedback coefficient
  bool highPass = false;
  float low = 0;
};

// Second-order filter (RBJ cookbook, direct form I). Cutoffs are clamped below Nyquist. Setting new
// coefficients keeps the state, so a filter can be swept block by block.
class Biquad {
 public:
  static Biquad LowPass(float cutoffHz, float q, float sampleRate);
  static Biquad HighPass(float cutoffHz, float q, float sampleRate);
  // Band-pass with 0 dB gain at the centre.
  static Biquad BandPass(float centreHz, float q, float sampleRate);
  void SetLowPass(float cutoffHz, float q, float sampleRate);
  void SetHighPass(float cutoffHz, float q, float sampleRate);
  void SetBandPass(float centreHz, float q, float sampleRate);
  float Process(float x) {
    float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }

 private:
  void Set(float b0, float b1, float b2, float a0, float a1, float a2);
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Karplus-Strong plucked string: a seeded noise burst circulating in a tuned delay line. `brightness`
// in (0, 1] softens the burst and the loop's high-frequency loss; `decay60` is the time for the
// fundamental to fall by 60 dB. Returns `seconds` of mono samples starting with a 1 ms fade-in.
std::vector<float> Pluck(float frequencyHz, float seconds, float brightness, float decay60,
                         float sampleRate, uint32_t seed);

struct ReverbSettings {
  float decaySeconds = 1.2f;  // RT60 at low frequencies
  float damping = 0.35f;      // 0 bright .. 1 dark: high frequencies die faster
  float size = 1.0f;          // scales the delay lengths (room size)
  float preDelay = 0.012f;    // seconds before the first reflection
  // From 32 kHz up, run the network at half the sample rate (input averaged in pairs, output
  // interpolated): half the cost, for long mixes whose reverb tail is dark anyway.
  bool halfRate = false;
};

// Small stereo reverb: pre-delay, two diffusing all-passes and a four-line feedback delay network
// with damping. Linear.
class Reverb {
 public:
  Reverb(const ReverbSettings& settings, float sampleRate);
  // Feeds the (mono) input and writes the wet signal for each ear; the state carries over between
  // calls, so a long signal may be fed in pieces. Processes the shortest of the three spans.
  void Process(std::span<const float> in, std::span<float> left, std::span<float> right);

 private:
  static constexpr int kTaps = 7;  // pre-delay, two diffusers, four feedback lines
  std::vector<float> memory;
  size_t mask = 0;
  size_t lengths[kTaps] = {};
  size_t now = 0;
  bool halfRate = false;
  bool oddSample = false;
  float pending = 0, lastLeft = 0, lastRight = 0;
  float gains[4] = {};
  float damp[4] = {};
  float dampCoeff = 0;
};

// --- Buffer helpers. `channels` is the interleaving of `pcm`; frames are counted per channel. ---

float Peak(std::span<const float> pcm);
float Rms(std::span<const float> pcm);
float Mean(std::span<const float> pcm);
void Scale(std::vector<float>& pcm, float gain);
// Scales so that the absolute peak sits at `peakDb`; silence is left as it is. Returns the gain used.
float NormalisePeak(std::vector<float>& pcm, float peakDb);
// tanh-like saturation with unity small-signal gain: quiet passages pass, peaks are rounded off;
// the output never exceeds 1 / drive.
void SoftClip(std::vector<float>& pcm, float drive);
// Raised-cosine ramps over the first / last `frames` frames (clamped to the buffer).
void FadeIn(std::vector<float>& pcm, int channels, size_t frames);
void FadeOut(std::vector<float>& pcm, int channels, size_t frames);
// The master stage of a music loop: scales to full scale, saturates with SoftClip(drive), removes
// each channel's mean (which keeps a loop periodic) and puts the absolute peak at `peakDb`. 1 to 8
// channels; a trailing partial frame is dropped.
void FinishLoop(std::vector<float>& pcm, int channels, float drive, float peakDb);
// For loops: subtracts each channel's mean, which keeps the loop periodic. 1 to 8 channels.
void RemoveMean(std::vector<float>& pcm, int channels);
// For one-shots: removes each channel's mean with a Hann-shaped correction that is zero at both ends,
// so a clip that starts and ends in silence still does.
void RemoveMeanWindowed(std::vector<float>& pcm, int channels);
// Adds `src` (mono) into `dst` (mono) from frame `at`, growing `dst` if needed.
void MixMono(std::vector<float>& dst, std::span<const float> src, size_t at, float gain);
// Adds `src` (mono) into `dst` (stereo) from frame `at` with an equal-power pan in [-1 left, 1 right].
void MixPanned(std::vector<float>& dst, std::span<const float> src, size_t at, float gain, float pan);
// Feedback echo on each channel: wet copies every `delaySeconds`, each `feedback` times the last and
// gently low-passed. The tail is cut at the buffer's end, so leave room for it.
void AddEcho(std::vector<float>& pcm, int channels, float delaySeconds, float feedback, float wet,
             float sampleRate);
// Adds the reverb of `pcm` (mono or stereo; stereo input is summed) at `wet` level. The tail is cut
// at the buffer's end, so leave room for it.
void AddReverb(std::vector<float>& pcm, int channels, const ReverbSettings& settings, float wet,
               float sampleRate);
// Makes a seamless loop of `loopFrames` frames: every frame past the loop's end is added back onto
// the frame loopFrames earlier (repeatedly, for tails longer than the loop), then the buffer is cut
// to the loop. For a mix rendered with its tails (notes, echoes, reverb), that is what the loop
// sounds like once it has been playing a while, and its end runs smoothly into its start.
void FoldIntoLoop(std::vector<float>& pcm, int channels, size_t loopFrames);

}  // namespace sluice::audio

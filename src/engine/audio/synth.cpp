/*
 * Generates and shapes sound as plain float buffers. Oscillators, damped modes and plucked strings
 * produce samples, envelopes multiply them in place, and the mix functions add the results into
 * mono or interleaved stereo buffers, which echo, reverb, saturation, fades and levelling then
 * finish. Oscillators, noise, envelopes and the reverb carry their state from call to call, so one
 * signal must be fed to one object in order. Multichannel helpers take lengths in frames, not
 * samples. Levelling belongs last, because mixing, saturation and mean removal all move the peak.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace sluice::audio {
namespace {

// Several inner loops below are written so that GCC vectorizes them: GCC treats a float ternary,
// std::min/max or std::floor as control flow and gives up, so those loops use truncation (Frac),
// Ramp and fabs instead, and int loop counters (whose conversion to float vectorizes).

// Fractional part of a non-negative phase below 2^31.
inline float Frac(float x) { return x - float(int32_t(x)); }

// Fractional part of any phase.
float Wrap01(float x) {
  if (x >= 0 && x < 1) return x;
  // The cast truncates toward zero, so a negative phase leaves a negative remainder: -1.25 gives
  // -0.25, which the next line lifts to 0.75.
  float w = x - float(int32_t(x));
  return w < 0 ? w + 1 : w;
}

// max(0, y).
inline float Ramp(float y) { return 0.5f * (y + std::abs(y)); }

// sin(2 pi p) for p in [0, 1), branch-free: fold onto a quarter cycle, where a short odd Taylor
// series is exact to float precision.
inline float SinUnit(float p) {
  float x = p - 0.5f;                                      // sin(2 pi p) = -sin(2 pi x)
  // For p = 0.4, x is -0.1 and folded is 0.1, so z is -0.628, the series gives -0.588 and the
  // function returns 0.588.
  float folded = 0.25f - std::abs(std::abs(x) - 0.25f);    // |x| mirrored about 1/4, in [0, 1/4]
  float z = kTau * std::copysign(folded, x);
  float z2 = z * z;
  float s = z * (1.0f + z2 * (-1.0f / 6 + z2 * (1.0f / 120 + z2 * (-1.0f / 5040 +
            z2 * (1.0f / 362880 - z2 * (1.0f / 39916800))))));
  return -s;
}

// Two-sample polynomial residual of a unit-height band-limited step (PolyBLEP) for a discontinuity
// at relative phase 0; `t` in [0, 1) is the phase since the discontinuity, `invDt` the samples per
// cycle. At most one of the two ramps is non-zero while the phase step is below 1/2.
inline float PolyBlep(float t, float invDt) {
  // With the edge at t = 0 the residual is -0.5, and it nears +0.5 as t approaches 1. Added to a
  // unit step up, it brings both sides of the jump to the midpoint. It is zero more than one
  // sample away from the edge.
  float after = Ramp(1 - t * invDt);
  float before = Ramp(1 - (1 - t) * invDt);
  return 0.5f * (before * before - after * after);
}

// Integral of PolyBlep: the residual of a unit change of slope (per sample) at relative phase 0.
inline float PolyBlamp(float t, float invDt) {
  // Unlike the step residual this has the same sign on both sides, reaching 1/6 at the corner
  // itself and fading to zero one sample away.
  float after = Ramp(1 - t * invDt);
  float before = Ramp(1 - (1 - t) * invDt);
  return (after * after * after + before * before * before) * (1.0f / 6);
}

// One sample of a wave at phase `p` in [0, 1), band-limited for a phase step `dt` in (0, 1/2).
template <Wave kWave>
inline float WaveAt(float p, float dt, float invDt) {
  if constexpr (kWave == Wave::Sine) {
    return SinUnit(p);
  } else if constexpr (kWave == Wave::Saw) {
    // The half-cycle shift makes the wave start at 0 and rise, with its drop from 1 to -1 at p =
    // 0.5. The drop has height 2, hence the -2 on the residual.
    float t = Frac(p + 0.5f);
    return 2 * t - 1 - 2 * PolyBlep(t, invDt);
  } else if constexpr (kWave == Wave::Square) {
    // The falling edge's relative phase comes from the same half-cycle test as the level, so that a
    // phase rounding onto the edge cannot mix "before" and "after".
    float half = float(int32_t(2 * p));
    // The level is +1 in the first half cycle and -1 in the second; both edges have height 2. At p
    // = 0.6, half is 1, the level is -1 and the falling edge lies 0.1 cycles back.
    return 1 - 2 * half + 2 * PolyBlep(p, invDt) - 2 * PolyBlep(p + 0.5f - half, invDt);
  } else {
    // Starts at 0 like the sine: p = 0 gives 0, p = 0.25 gives 1 and p = 0.75 gives -1. The
    // correction below is scaled by dt because PolyBlamp expects a slope change per sample, not
    // per cycle.
    float v = 1 - 4 * std::abs(Frac(p + 0.25f) - 0.5f);
    // The slope turns by -8 per cycle at the crest (0.25) and by +8 at the trough (0.75).
    return v + 8 * dt * (PolyBlamp(Frac(p + 0.25f), invDt) - PolyBlamp(Frac(p + 0.75f), invDt));
  }
}

// Samples handled per block. With a phase step of at most 0.49, a block spans fewer than 32
// cycles, so the float phase inside it keeps enough precision for Frac.
constexpr int kBlock = 64;

// Steady frequency: each sample's phase comes from its block's start rather than from the previous
// sample, so the loop carries no dependency and vectorizes.
template <Wave kWave>
void AddSteady(std::span<float> out, float& phase, float dt, float gain) {
  const float invDt = 1 / dt;
  // Kept in double and wrapped after every block, so rounding errors do not build up into a pitch
  // drift over a long buffer.
  double start = phase;
  for (size_t at = 0; at < out.size(); at += kBlock) {
    int n = int(std::min<size_t>(kBlock, out.size() - at));
    float base = float(start);
    float* o = out.data() + at;
    for (int i = 0; i < n; ++i) o[i] += gain * WaveAt<kWave>(Frac(base + float(i) * dt), dt, invDt);
    start += double(dt) * n;
    start -= std::floor(start);
  }
  phase = float(start);
}

// The phase is a running sum of a changing frequency, so it has to be carried from sample to
// sample and cannot be computed per block as in AddSteady. Stops at the shorter of the two spans.
template <Wave kWave>
void AddSwept(std::span<float> out, std::span<const float> hz, float& phase, float step, float gain) {
  float p = phase;
  size_t n = std::min(out.size(), hz.size());
  for (size_t i = 0; i < n; ++i) {
    // The lower bound keeps 1 / dt finite when the curve holds zero or negative frequencies; the
    // upper one keeps the step below the 1/2 that the band-limiting needs.
    float dt = std::clamp(hz[i] * step, 1e-7f, 0.49f);
    out[i] += gain * WaveAt<kWave>(p, dt, 1 / dt);
    p += dt;
    // One subtraction is enough because dt is below 1.
    if (p >= 1) p -= 1;  // a predictable branch keeps the carried chain short
  }
  phase = p;
}

// k^0 .. k^(kBlock-1) for block-wise exponential decays.
struct DecayTable {
  explicit DecayTable(float k) {
    float v = 1;
    for (float& p : powers) {
      p = v;
      v *= k;
    }
    // After the loop v is k^kBlock, the factor that carries a level from the start of one block to
    // the start of the next.
    perBlock = v;
  }
  float powers[kBlock];
  float perBlock;
};

// Keeps filter cutoffs below half the sample rate, where the coefficient formulas hold: at 48000
// Hz the ceiling is 23520 Hz. The rate must be high enough that 0.49 * sampleRate is at least 1,
// as std::clamp needs ordered bounds.
float ClampCutoff(float hz, float sampleRate) { return std::clamp(hz, 1.0f, 0.49f * sampleRate); }

}  // namespace

// Amplitude decibels, 20 per factor of ten: -20 dB gives 0.1 and -6 dB about 0.501.
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// Zero, negative and tiny gains return -200, the decibel value of 1e-10, so the logarithm never
// sees a non-positive number.
float GainToDb(float gain) { return gain > 1e-10f ? 20.0f * std::log10(gain) : -200.0f; }

// Equal temperament around note 69 at 440 Hz; 12 notes up doubles the frequency, so 81 gives 880
// Hz. Fractional notes work as detuning.
float NoteHz(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }

// Rounds to the nearest frame: 0.001 s at 44100 Hz is 44.1 and gives 44. Negative durations give 0
// instead of wrapping to a huge size_t.
size_t FramesFor(double seconds, float sampleRate) {
  return seconds > 0 ? size_t(std::llround(seconds * sampleRate)) : 0;
}

float SinCycle(float phase) { return SinUnit(Wrap01(phase)); }

Oscillator::Oscillator(Wave wave, float sampleRate, float phase)
    : wave(wave), sampleRate(sampleRate), phase(Wrap01(phase)) {}

// Returns the value at the current phase and advances afterwards, so the first sample is the one
// at the starting phase. The clamp matches the one in AddSwept.
float Oscillator::Next(float frequencyHz) {
  float dt = std::clamp(frequencyHz / sampleRate, 1e-7f, 0.49f);
  float invDt = 1 / dt;
  float v = 0;
  switch (wave) {
    case Wave::Sine: v = WaveAt<Wave::Sine>(phase, dt, invDt); break;
    case Wave::Saw: v = WaveAt<Wave::Saw>(phase, dt, invDt); break;
    case Wave::Square: v = WaveAt<Wave::Square>(phase, dt, invDt); break;
    case Wave::Triangle: v = WaveAt<Wave::Triangle>(phase, dt, invDt); break;
  }
  phase += dt;
  if (phase >= 1.0f) phase -= 1.0f;
  return v;
}

// Adds to what the buffer holds. The phase is stored back, so consecutive calls continue the wave
// without a click.
void Oscillator::Add(std::span<float> out, float frequencyHz, float gain) {
  float dt = std::clamp(frequencyHz / sampleRate, 1e-7f, 0.49f);
  switch (wave) {
    case Wave::Sine: AddSteady<Wave::Sine>(out, phase, dt, gain); break;
    case Wave::Saw: AddSteady<Wave::Saw>(out, phase, dt, gain); break;
    case Wave::Square: AddSteady<Wave::Square>(out, phase, dt, gain); break;
    case Wave::Triangle: AddSteady<Wave::Triangle>(out, phase, dt, gain); break;
  }
}

// Every frequency in the curve is multiplied by ratio, so a single curve can drive several
// oscillators, for example ratio 2 for the octave above.
void Oscillator::Add(std::span<float> out, std::span<const float> frequencyHz, float gain, float ratio) {
  float step = ratio / sampleRate;
  switch (wave) {
    case Wave::Sine: AddSwept<Wave::Sine>(out, frequencyHz, phase, step, gain); break;
    case Wave::Saw: AddSwept<Wave::Saw>(out, frequencyHz, phase, step, gain); break;
    case Wave::Square: AddSwept<Wave::Square>(out, frequencyHz, phase, step, gain); break;
    case Wave::Triangle: AddSwept<Wave::Triangle>(out, frequencyHz, phase, step, gain); break;
  }
}

// The modulation is in cycles and is added to the phase, not to the frequency. The carrier starts
// at phase 0 on every call, so one sound has to be made in a single call.
void AddPhaseModulatedSine(std::span<float> out, float frequencyHz, std::span<const float> modulation,
                           float gain, float sampleRate) {
  size_t total = std::min(out.size(), modulation.size());
  float dt = frequencyHz / sampleRate;
  double start = 0;
  for (size_t at = 0; at < total; at += kBlock) {
    int n = int(std::min<size_t>(kBlock, total - at));
    float base = float(start);
    float* o = out.data() + at;
    const float* m = modulation.data() + at;
    // +2 keeps the argument of Frac positive for modulation depths down to -2 cycles.
    for (int i = 0; i < n; ++i) o[i] += gain * SinUnit(Frac(base + float(i) * dt + m[i] + 2));
    start += double(dt) * n;
    start -= std::floor(start);
  }
}

// A xorshift generator with state 0 would stay at 0 forever, so seed 0 is replaced by a fixed
// non-zero constant.
Noise::Noise(uint32_t seed) : state(seed != 0 ? seed : 0x9E3779B9u) {}

float Noise::White() { return Range(-1.0f, 1.0f); }

// Advances a 32-bit xorshift and keeps its top 24 bits, as many as a float holds exactly. Dividing
// by 2^24 - 1 makes u run from 0 to 1 with both ends included. The sequence depends on the seed
// alone.
float Noise::Range(float lo, float hi) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  float u = float(state >> 8) * (1.0f / 16777215.0f);
  return lo + (hi - lo) * u;
}

// Level at t seconds for a note held until gate. The decay time is five time constants: with
// sustain 0.5, the level at the end of the decay is 0.5 + 0.5 * e^-5, about 0.503. An attack of 0
// skips the ramp and its division.
float Adsr::At(float t, float gate) const {
  auto held = [this](float s) {
    if (s < 0) return 0.0f;
    if (s < attack) return s / attack;
    // A decay of 0 becomes a huge r, which makes the exponential vanish and puts the level
    // straight at sustain.
    float r = decay > 0 ? (s - attack) / decay : 1e9f;
    return sustain + (1 - sustain) * std::exp(-5 * r);
  };
  if (t < gate) return held(t);
  if (release <= 0) return 0.0f;
  float r = (t - gate) / release;
  if (r >= 1) return 0.0f;
  constexpr float kFloor = 0.006737947f;  // e^-5
  // Subtracting the floor and rescaling makes the release start at exactly the held level and
  // reach exactly 0 at r = 1. Using held(gate) also covers a gate that closes during the attack or
  // decay.
  return held(gate) * (std::exp(-5 * r) - kFloor) / (1 - kFloor);
}

// Multiplies the envelope into the signal, replacing the exponentials of At() by running products.
// Anything past the envelope's end is zeroed.
void Adsr::Apply(std::span<float> signal, float gate, float sampleRate) const {
  size_t total = std::min(signal.size(), FramesFor(Length(gate), sampleRate));
  size_t gateFrames = std::min(FramesFor(gate, sampleRate), total);
  float attackFrames = attack * sampleRate;
  float decayFactor = decay > 0 ? std::exp(-5.0f / (decay * sampleRate)) : 0.0f;
  float excess = 1 - sustain;
  for (size_t n = 0; n < gateFrames; ++n) {
    if (float(n) < attackFrames) {
      signal[n] *= float(n) / attackFrames;
    } else {
      signal[n] *= sustain + excess;
      excess *= decayFactor;
    }
  }
  if (release > 0) {
    // Start from the level At() gives at the gate, so the release begins where the gate closed.
    float gateSeconds = float(gateFrames) / sampleRate;
    // With t equal to the gate, At() takes its release branch at r = 0, where the release shape is
    // 1, so this is the held level.
    float from = At(gateSeconds, gateSeconds);
    constexpr float kFloor = 0.006737947f;  // e^-5
    float releaseFactor = std::exp(-5.0f / (release * sampleRate));
    float p = 1;
    for (size_t n = gateFrames; n < total; ++n) {
      // Rounding in the running product can leave p slightly under the floor near the end; the max
      // stops the signal from flipping sign there.
      signal[n] *= std::max(0.0f, from * (p - kFloor) / (1 - kFloor));
      p *= releaseFactor;
    }
  }
  for (size_t n = total; n < signal.size(); ++n) signal[n] = 0;
}

// Applying the envelope to a buffer of ones yields the envelope itself.
std::vector<float> Adsr::Render(float gate, float sampleRate) const {
  std::vector<float> env(FramesFor(Length(gate), sampleRate), 1.0f);
  Apply(env, gate, sampleRate);
  return env;
}

// Here decay is a single time constant, unlike in Adsr: with decay 0.1, the level 0.2 s after the
// attack is e^-2, about 0.135.
float Percussive(float t, float attack, float decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

PercussiveEnvelope::PercussiveEnvelope(float attack, float decay, float sampleRate)
    : attackFrames(std::max(0.0f, attack * sampleRate)),
      factor(std::exp(-1.0f / (std::max(decay, 1e-5f) * sampleRate))) {}

float PercussiveEnvelope::Next() {
  // The frame count advances during the attack alone; level is left untouched until the ramp is
  // over, so the decay starts from its initial value.
  if (float(frame) < attackFrames) return float(frame++) / attackFrames;
  float v = level;
  level *= factor;
  return v;
}

void ApplyPercussive(std::span<float> signal, float attack, float decay, float sampleRate) {
  float ramp = attack * sampleRate;
  // Rounding up covers every index below the ramp: a ramp of 44.1 takes samples 0 to 44, the last
  // at 44 / 44.1. A zero ramp gives no iterations, hence no division by zero.
  size_t attackFrames = std::min(signal.size(), size_t(std::max(0.0f, std::ceil(ramp))));
  for (size_t i = 0; i < attackFrames; ++i) signal[i] *= float(i) / ramp;
  DecayTable table(std::exp(-1.0f / (std::max(decay, 1e-5f) * sampleRate)));
  float level = 1;
  for (size_t at = attackFrames; at < signal.size(); at += kBlock) {
    int n = int(std::min<size_t>(kBlock, signal.size() - at));
    float* s = signal.data() + at;
    for (int i = 0; i < n; ++i) s[i] *= level * table.powers[i];
    level *= table.perBlock;
  }
}

// Adds one decaying sine, such as a partial of a struck object, starting at the given phase in
// cycles.
void AddMode(std::span<float> out, float frequencyHz, float amp, float attack, float decay, float phase,
             float sampleRate) {
  // A partial too high for the sample rate is dropped whole instead of aliasing, so lower rates
  // lose the topmost partials.
  if (frequencyHz >= 0.45f * sampleRate || frequencyHz <= 0) return;
  // After 9.2 time constants the level is about 0.0001 of amp, or -80 dB, so rendering further
  // would add nothing audible.
  size_t total = std::min(out.size(), FramesFor(attack + 9.2f * decay, sampleRate));
  float ramp = attack * sampleRate;
  size_t attackFrames = std::min(total, size_t(std::max(0.0f, std::ceil(ramp))));
  float dt = frequencyHz / sampleRate;
  double start = Wrap01(phase);
  for (size_t i = 0; i < attackFrames; ++i) {
    out[i] += amp * float(i) / ramp * SinCycle(float(start + double(dt) * double(i)));
  }
  // Moves the phase past the attack so the sine runs on unbroken into the block loop.
  start += double(dt) * double(attackFrames);
  start -= std::floor(start);
  DecayTable table(std::exp(-1.0f / (decay * sampleRate)));
  float level = amp;
  for (size_t at = attackFrames; at < total; at += kBlock) {
    int n = int(std::min<size_t>(kBlock, total - at));
    float base = float(start);
    float* o = out.data() + at;
    for (int i = 0; i < n; ++i) o[i] += level * table.powers[i] * SinUnit(Frac(base + float(i) * dt));
    level *= table.perBlock;
    start += double(dt) * n;
    start -= std::floor(start);
  }
}

// Moves exponentially in pitch rather than in hertz, so the glide sounds even. From 400 to 100 Hz,
// after one time constant, it is at 100 * 4^0.368, about 167 Hz. Both frequencies must be
// positive.
float Glide(float t, float fromHz, float toHz, float timeConstant) {
  if (t <= 0) return fromHz;
  return toHz * std::pow(fromHz / toHz, std::exp(-t / timeConstant));
}

OnePole OnePole::LowPass(float cutoffHz, float sampleRate) {
  OnePole f;
  // The pole of the filter, nearer 1 for lower cutoffs: 1000 Hz at 48000 Hz gives about 0.877.
  f.a = std::exp(-kTau * ClampCutoff(cutoffHz, sampleRate) / sampleRate);
  return f;
}

OnePole OnePole::HighPass(float cutoffHz, float sampleRate) {
  OnePole f = LowPass(cutoffHz, sampleRate);
  f.highPass = true;
  return f;
}

Biquad Biquad::LowPass(float cutoffHz, float q, float sampleRate) {
  Biquad f;
  f.SetLowPass(cutoffHz, q, sampleRate);
  return f;
}

Biquad Biquad::HighPass(float cutoffHz, float q, float sampleRate) {
  Biquad f;
  f.SetHighPass(cutoffHz, q, sampleRate);
  return f;
}

Biquad Biquad::BandPass(float centreHz, float q, float sampleRate) {
  Biquad f;
  f.SetBandPass(centreHz, q, sampleRate);
  return f;
}

// At 0 Hz both coefficient sums are 2 * (1 - c), so low frequencies pass at gain 1. The gain at
// the cutoff equals q, which must not be 0.
void Biquad::SetLowPass(float cutoffHz, float q, float sampleRate) {
  float w = kTau * ClampCutoff(cutoffHz, sampleRate) / sampleRate;
  float c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// Mirror of the low-pass: the numerator sums to 0 at 0 Hz, which blocks any offset, and the gain
// is 1 at half the sample rate.
void Biquad::SetHighPass(float cutoffHz, float q, float sampleRate) {
  float w = kTau * ClampCutoff(cutoffHz, sampleRate) / sampleRate;
  float c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The gain at the centre is 1 whatever q is, so a higher q narrows the band without making its
// centre louder.
void Biquad::SetBandPass(float centreHz, float q, float sampleRate) {
  float w = kTau * ClampCutoff(centreHz, sampleRate) / sampleRate;
  float c = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// Divides everything by na0 so that it becomes 1 and need not be stored. Only coefficients are
// written, so a filter can be retuned in mid-signal.
void Biquad::Set(float nb0, float nb1, float nb2, float na0, float na1, float na2) {
  b0 = nb0 / na0;
  b1 = nb1 / na0;
  b2 = nb2 / na0;
  a1 = na1 / na0;
  a2 = na2 / na0;
}

// Karplus-Strong string: a burst of noise circulates in a delay loop one period long, losing
// treble and level on every trip. The same seed gives the same note.
std::vector<float> Pluck(float frequencyHz, float seconds, float brightness, float decay60,
                         float sampleRate, uint32_t seed) {
  size_t frames = FramesFor(seconds, sampleRate);
  std::vector<float> out(frames, 0.0f);
  if (frames == 0 || frequencyHz <= 0) return out;
  brightness = std::clamp(brightness, 0.05f, 1.0f);
  // Keeps the period at 5 samples or more, so the loop has room for its tap and all-pass delays.
  // Higher notes sound at this limit.
  frequencyHz = std::min(frequencyHz, 0.2f * sampleRate);

  // Loop delay = whole samples + the averaging tap's delay + an all-pass for the fraction.
  float period = sampleRate / frequencyHz;
  // Weight of the older sample in the loop average, and also its delay in samples at low
  // frequencies. Brightness 1 gives 0.1; lower values approach 0.5, which damps treble faster.
  float tap = 0.5f * (1 - 0.8f * brightness);
  // The extra 0.2 keeps frac between 0.2 and 1.2, away from 0, where the all-pass coefficient
  // would near 1 and ring. For 440 Hz at 44100 Hz and brightness 0.5, the period is 100.23, tap
  // 0.3, whole 99 and frac 0.93.
  size_t whole = size_t(std::max(2.0f, std::floor(period - tap - 0.2f)));
  float frac = period - tap - float(whole);
  float apCoeff = (1 - frac) / (1 + frac);
  // Gain per trip such that the note falls 60 dB in decay60 seconds: 100 Hz with 1 s makes 100
  // trips at about 0.933 each.
  float loopGain = std::pow(10.0f, -3.0f / (frequencyHz * std::max(decay60, 0.01f)));

  // Excitation: one period of softened, zero-mean noise.
  Noise noise(seed);
  OnePole soften = OnePole::LowPass(frequencyHz * (1.5f + 14 * brightness), sampleRate);
  std::vector<float> burst(whole);
  for (float& b : burst) b = soften.Process(noise.White());
  // The average and the all-pass both pass a constant at gain 1, so an offset in the burst would
  // go on circulating with the note.
  float m = Mean(burst);
  for (float& b : burst) b -= m;

  float apIn = 0, apOut = 0;
  for (size_t n = 0; n < frames; ++n) {
    float x = n < whole ? burst[n] : 0.0f;
    // From here on both out[n - whole] and out[n - whole - 1] exist.
    if (n > whole) {
      float lp = (1 - tap) * out[n - whole] + tap * out[n - whole - 1];
      // First-order all-pass: it delays by the fractional part of the period without changing the
      // loudness of any frequency, which keeps the pitch in tune.
      float ap = apCoeff * lp + apIn - apCoeff * apOut;
      apIn = lp;
      apOut = ap;
      x += loopGain * ap;
    }
    out[n] = x;
  }
  FadeIn(out, 1, FramesFor(0.001, sampleRate));
  return out;
}

Reverb::Reverb(const ReverbSettings& settings, float sampleRate) {
  // Half rate is used from 32000 Hz up, so the network itself then runs at 16000 Hz or more.
  halfRate = settings.halfRate && sampleRate >= 32000;
  float rate = halfRate ? sampleRate / 2 : sampleRate;
  float size = std::max(settings.size, 0.1f);
  constexpr float kLineSeconds[4] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
  // Tap 0 is the pre-delay, 1 and 2 are the diffusers and 3 to 6 the feedback lines; Process
  // relies on this order.
  float seconds[kTaps] = {settings.preDelay, 0.00477f * size, 0.00169f * size};
  for (int j = 0; j < 4; ++j) seconds[3 + j] = kLineSeconds[j] * size;
  size_t longest = 1;
  for (int j = 0; j < kTaps; ++j) {
    // A delay of 0 would read the slot before this step writes it and return a sample one whole
    // ring old, so the minimum is 1.
    lengths[j] = std::max<size_t>(1, FramesFor(seconds[j], rate));
    longest = std::max(longest, lengths[j]);
  }
  // Grows to a power of two above the longest delay, so that indices wrap with a mask: 1049
  // samples give a span of 2048.
  size_t span = 1;
  while (span <= longest) span <<= 1;
  mask = span - 1;
  memory.assign(span * kTaps, 0.0f);

  float rt60 = std::max(settings.decaySeconds, 0.05f);
  // Longer lines get a lower gain, so all four lose 60 dB in the same time. A line of 1049 samples
  // at 24000 Hz with 1 s gets about 0.739.
  for (int j = 0; j < 4; ++j) gains[j] = std::pow(10.0f, -3.0f * float(lengths[3 + j]) / (rt60 * rate));
  // Damping 0, 0.5 and 1 put the cutoff at 16000, 4000 and 1000 Hz, equal steps in pitch.
  float dampHz = 16000.0f * std::pow(1.0f / 16.0f, std::clamp(settings.damping, 0.0f, 1.0f));
  dampCoeff = 1 - std::exp(-kTau * ClampCutoff(dampHz, rate) / rate);
}

// Overwrites left and right with the reverberated signal alone; the caller mixes in the dry sound.
// State is kept between calls, so a signal can be passed in chunks of any length.
void Reverb::Process(std::span<const float> in, std::span<float> left, std::span<float> right) {
  // Every delay line lives in its own power-of-two slice of `memory` and shares one write clock, so
  // a tap is one masked index. Copies in locals keep the compiler from reloading members.
  const size_t m = mask, span = mask + 1;
  float* base[kTaps];
  size_t len[kTaps];
  for (int j = 0; j < kTaps; ++j) {
    base[j] = memory.data() + size_t(j) * span;
    len[j] = lengths[j];
  }
  const float g0 = gains[0], g1 = gains[1], g2 = gains[2], g3 = gains[3], k = dampCoeff;
  float d0 = damp[0], d1 = damp[1], d2 = damp[2], d3 = damp[3];
  size_t n = now;
  // One step of the network: consumes an input sample, yields the two ears.
  auto step = [&](float input, float& outL, float& outR) {
    size_t w = n & m;
    // While n is below the delay the unsigned difference wraps around, but the mask still picks
    // the right slot, which holds the initial zero.
    auto tap = [&](int j) { return base[j][(n - len[j]) & m]; };
    float x = tap(0);
    base[0][w] = input;
    for (int j = 1; j <= 2; ++j) {
      constexpr float kDiffusion = 0.6f;
      float delayed = tap(j);
      // Schroeder all-pass: it smears the input into dense echoes while leaving the level of
      // steady tones unchanged.
      float v = x + kDiffusion * delayed;
      x = delayed - kDiffusion * v;
      base[j][w] = v;
    }
    float o0 = tap(3), o1 = tap(4), o2 = tap(5), o3 = tap(6);
    d0 += (o0 - d0) * k;
    d1 += (o1 - d1) * k;
    d2 += (o2 - d2) * k;
    d3 += (o3 - d3) * k;
    // Householder feedback matrix (I - 2/N): lossless mixing before the per-line decay gains.
    float half = 0.5f * (d0 + d1 + d2 + d3);
    // For damped values 1, 0, 0, 0, half is 0.5 and the mix is 0.5, -0.5, -0.5, -0.5: the energy
    // is still 1, so the decay comes from the gains and damping.
    base[3][w] = x + g0 * (d0 - half);
    base[4][w] = -x + g1 * (d1 - half);
    base[5][w] = x + g2 * (d2 - half);
    base[6][w] = -x + g3 * (d3 - half);
    // The ears listen to different pairs of lines, which is what gives a mono input its stereo
    // width.
    outL = 0.5f * (o0 + o2);
    outR = 0.5f * (o1 + o3);
    ++n;
  };
  size_t count = std::min({in.size(), left.size(), right.size()});
  if (!halfRate) {
    for (size_t i = 0; i < count; ++i) step(in[i], left[i], right[i]);
  } else {
    // The network runs on pairs of input samples averaged; the output is interpolated back up.
    size_t i = 0;
    // Completes a pair: runs one network step on its average and outputs the midpoint between the
    // previous and the new result. The next pair's first sample then outputs the new result
    // itself.
    auto second = [&](size_t j) {
      float l, r;
      step(0.5f * (pending + in[j]), l, r);
      left[j] = 0.5f * (lastLeft + l);
      right[j] = 0.5f * (lastRight + r);
      lastLeft = l;
      lastRight = r;
    };
    // The previous call ended halfway through a pair. Finishing it first makes the output
    // independent of how the signal was split.
    if (oddSample && count > 0) {
      second(0);
      oddSample = false;
      i = 1;
    }
    for (; i + 1 < count; i += 2) {
      left[i] = lastLeft;
      right[i] = lastRight;
      pending = in[i];
      second(i + 1);
    }
    if (i < count) {
      left[i] = lastLeft;
      right[i] = lastRight;
      pending = in[i];
      oddSample = true;
    }
  }
  now = n;
  damp[0] = d0;
  damp[1] = d1;
  damp[2] = d2;
  damp[3] = d3;
}

float Peak(std::span<const float> pcm) {
  // Eight independent lanes with a branch-free max, which GCC vectorizes.
  float lane[8] = {};
  size_t i = 0;
  for (; i + 8 <= pcm.size(); i += 8) {
    // Adding the positive part of the difference is a maximum: a lane at 0.5 meeting 0.7 grows by
    // 0.2, and meeting 0.3 it stays.
    for (int j = 0; j < 8; ++j) lane[j] += Ramp(std::abs(pcm[i + size_t(j)]) - lane[j]);
  }
  float p = 0;
  for (float l : lane) p = std::max(p, l);
  for (; i < pcm.size(); ++i) p = std::max(p, std::abs(pcm[i]));
  return p;
}

float Rms(std::span<const float> pcm) {
  if (pcm.empty()) return 0;
  double s = 0;
  // Summed in double so that small samples are not lost against a large running total.
  for (float x : pcm) s += double(x) * x;
  return float(std::sqrt(s / double(pcm.size())));
}

float Mean(std::span<const float> pcm) {
  if (pcm.empty()) return 0;
  double s = 0;
  for (float x : pcm) s += x;
  return float(s / double(pcm.size()));
}

void Scale(std::vector<float>& pcm, float gain) {
  for (float& x : pcm) x *= gain;
}

float NormalisePeak(std::vector<float>& pcm, float peakDb) {
  float p = Peak(pcm);
  // A silent or empty buffer has no peak to scale and is left as it is, with a reported gain of 1.
  if (p <= 0) return 1.0f;
  float gain = DbToGain(peakDb) / p;
  Scale(pcm, gain);
  return gain;
}

namespace {
// Rational tanh (within 2.5% of it), flat at +-1 from |y| = 3 on; the clamp is written branch-free.
inline float SoftSaturate(float y) {
  // Limits y to -3..3: 5 becomes 5 - 2 = 3 and -4 becomes -4 + 1 = -3. At 3 the formula below
  // gives 108 / 108 = 1, so the curve meets its flat part without a step.
  y = y - Ramp(y - 3) + Ramp(-y - 3);
  return y * (27 + y * y) / (27 + 9 * y * y);
}
}  // namespace

// Quiet samples keep their level, since the drive is divided out again, while loud ones flatten
// towards 1 / drive: drive 2 limits the output to 0.5.
void SoftClip(std::vector<float>& pcm, float drive) {
  if (drive <= 0) return;
  for (float& x : pcm) x = SoftSaturate(drive * x) / drive;
}

namespace {
// Per-channel means of interleaved samples (1 to 8 channels).
void ChannelMeans(std::span<const float> pcm, int channels, float* mean) {
  // Fixed size, so callers must reject more than 8 channels first.
  double sum[8] = {};
  size_t frames = pcm.size() / size_t(channels);
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) sum[c] += pcm[f * size_t(channels) + size_t(c)];
  }
  for (int c = 0; c < channels; ++c) mean[c] = frames ? float(sum[c] / double(frames)) : 0.0f;
}

// x = (x - mean of its channel) * gain.
void ShiftAndScale(std::vector<float>& pcm, int channels, const float* mean, float gain) {
  size_t frames = pcm.size() / size_t(channels);
  if (channels == 2) {
    float m0 = mean[0], m1 = mean[1];
    float* x = pcm.data();
    for (size_t f = 0; f < frames; ++f) {
      x[2 * f] = (x[2 * f] - m0) * gain;
      x[2 * f + 1] = (x[2 * f + 1] - m1) * gain;
    }
    return;
  }
  for (int c = 0; c < channels; ++c) {
    for (size_t f = 0; f < frames; ++f) {
      float& x = pcm[f * size_t(channels) + size_t(c)];
      x = (x - mean[c]) * gain;
    }
  }
}
}  // namespace

// Saturates, centres and levels a loop. Every step treats samples alike wherever they stand,
// without fades or filter memory, so the seam between end and start stays intact.
void FinishLoop(std::vector<float>& pcm, int channels, float drive, float peakDb) {
  if (channels <= 0 || channels > 8 || drive <= 0) return;
  pcm.resize(pcm.size() / size_t(channels) * size_t(channels));
  float peak = Peak(pcm);
  if (peak <= 0) return;
  // Simple separate passes: each one vectorizes, which beats one fused scalar pass.
  float pre = drive / peak, post = 1 / drive;
  for (float& x : pcm) x = SoftSaturate(pre * x) * post;
  RemoveMean(pcm, channels);
  // Must follow the mean removal, which shifts the samples and with them the peak.
  NormalisePeak(pcm, peakDb);
}

void FadeIn(std::vector<float>& pcm, int channels, size_t frames) {
  if (channels <= 0) return;
  size_t total = pcm.size() / size_t(channels);
  frames = std::min(frames, total);
  for (size_t f = 0; f < frames; ++f) {
    // Half a cosine: 0 at the first frame, 0.5 halfway, and it would reach 1 at the first frame
    // left untouched, so there is no step.
    float g = 0.5f - 0.5f * std::cos(kTau * 0.5f * float(f) / float(frames));
    for (int c = 0; c < channels; ++c) pcm[f * size_t(channels) + size_t(c)] *= g;
  }
}

void FadeOut(std::vector<float>& pcm, int channels, size_t frames) {
  if (channels <= 0) return;
  size_t total = pcm.size() / size_t(channels);
  frames = std::min(frames, total);
  for (size_t k = 0; k < frames; ++k) {
    // k = 0 is the last frame, which ends at exactly 0.
    float g = 0.5f - 0.5f * std::cos(kTau * 0.5f * float(k) / float(frames));
    size_t f = total - 1 - k;
    for (int c = 0; c < channels; ++c) pcm[f * size_t(channels) + size_t(c)] *= g;
  }
}

// Shifts all frames equally, which suits loops; a sound that starts and ends in silence would get
// a step at both ends, which RemoveMeanWindowed avoids.
void RemoveMean(std::vector<float>& pcm, int channels) {
  if (channels <= 0 || channels > 8) return;
  pcm.resize(pcm.size() / size_t(channels) * size_t(channels));
  float mean[8];
  ChannelMeans(pcm, channels, mean);
  ShiftAndScale(pcm, channels, mean, 1.0f);
}

// Subtracts a Hann-shaped hump with the same sum as the channel, so the mean becomes zero while
// both ends stay put. With 5 frames summing to 0.5, the window is 0, 0.5, 1, 0.5, 0, k is 0.25 and
// the amounts taken off are 0.125, 0.25 and 0.125.
void RemoveMeanWindowed(std::vector<float>& pcm, int channels) {
  if (channels <= 0) return;
  size_t frames = pcm.size() / size_t(channels);
  if (frames < 3) return;
  // Hann window w(f) = (1 - cos(2 pi f / (frames - 1))) / 2, whose sum is exactly (frames - 1) / 2;
  // the cosine comes from a rotating phasor.
  double windowSum = double(frames - 1) / 2;
  double step = double(kTau) / double(frames - 1);
  for (int c = 0; c < channels; ++c) {
    double s = 0;
    for (size_t f = 0; f < frames; ++f) s += pcm[f * size_t(channels) + size_t(c)];
    double k = s / windowSum;
    double cs = std::cos(step), sn = std::sin(step), re = cs, im = sn;
    // The window is exactly zero at the first and last frame: leave those alone.
    for (size_t f = 1; f + 1 < frames; ++f) {
      pcm[f * size_t(channels) + size_t(c)] -= float(k * 0.5 * (1 - re));
      // Rotates the phasor by one step, which saves a cosine per frame; it starts at one step
      // because the loop starts at frame 1.
      double nre = re * cs - im * sn;
      im = re * sn + im * cs;
      re = nre;
    }
  }
}

void MixMono(std::vector<float>& dst, std::span<const float> src, size_t at, float gain) {
  // Grows the target to fit. This can move its storage, so src must not be a view into dst.
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  float* d = dst.data() + at;
  for (size_t i = 0; i < src.size(); ++i) d[i] += gain * src[i];
}

void MixPanned(std::vector<float>& dst, std::span<const float> src, size_t at, float gain, float pan) {
  if (dst.size() < 2 * (at + src.size())) dst.resize(2 * (at + src.size()), 0.0f);
  // Equal-power panning: the gains are a cosine and a sine of the same angle, so their squares add
  // up to gain squared. Pan -1 gives 1 and 0, the centre 0.707 on both sides. The position at is
  // in frames.
  float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.125f;  // in cycles: 0 .. 1/4
  float gl = gain * SinCycle(angle + 0.25f), gr = gain * SinCycle(angle);
  float* d = dst.data() + 2 * at;
  for (size_t i = 0; i < src.size(); ++i) {
    d[2 * i] += gl * src[i];
    d[2 * i + 1] += gr * src[i];
  }
}

void AddEcho(std::vector<float>& pcm, int channels, float delaySeconds, float feedback, float wet,
             float sampleRate) {
  if (channels <= 0) return;
  size_t frames = pcm.size() / size_t(channels);
  size_t delay = FramesFor(delaySeconds, sampleRate);
  // The buffer is not lengthened, so a delay reaching its end would produce nothing to hear, and
  // repeats past the end are cut off.
  if (delay == 0 || delay >= frames) return;
  std::vector<float> echo(frames);
  for (int c = 0; c < channels; ++c) {
    OnePole tone = OnePole::LowPass(5000.0f, sampleRate);
    std::fill(echo.begin(), echo.end(), 0.0f);
    for (size_t f = delay; f < frames; ++f) {
      // The feedback goes through the low-pass again on each repeat, so later echoes get darker as
      // well as quieter. It reads the dry samples, so the wet signal is mixed in after this loop.
      echo[f] = tone.Process(pcm[(f - delay) * size_t(channels) + size_t(c)] + feedback * echo[f - delay]);
    }
    for (size_t f = 0; f < frames; ++f) pcm[f * size_t(channels) + size_t(c)] += wet * echo[f];
  }
}

void AddReverb(std::vector<float>& pcm, int channels, const ReverbSettings& settings, float wet,
               float sampleRate) {
  if (channels != 1 && channels != 2) return;
  size_t frames = pcm.size() / size_t(channels);
  Reverb reverb(settings, sampleRate);
  constexpr size_t kChunk = 1024;
  float in[kChunk], left[kChunk], right[kChunk];
  for (size_t at = 0; at < frames; at += kChunk) {
    size_t n = std::min(kChunk, frames - at);
    for (size_t f = 0; f < n; ++f) {
      in[f] = channels == 1 ? pcm[at + f] : 0.5f * (pcm[2 * (at + f)] + pcm[2 * (at + f) + 1]);
    }
    // The two output arrays are longer than the last chunk, but Process stops at the shortest
    // span, here the n input samples.
    reverb.Process(std::span(in, n), left, right);
    for (size_t f = 0; f < n; ++f) {
      if (channels == 1) {
        pcm[at + f] += wet * 0.5f * (left[f] + right[f]);
      } else {
        pcm[2 * (at + f)] += wet * left[f];
        pcm[2 * (at + f) + 1] += wet * right[f];
      }
    }
  }
}

// Wraps whatever rings past the loop's end back onto its start, so the tail is heard there on each
// repeat. A shorter buffer is padded with silence.
void FoldIntoLoop(std::vector<float>& pcm, int channels, size_t loopFrames) {
  if (channels <= 0) return;
  size_t loopSamples = loopFrames * size_t(channels);
  if (pcm.size() < loopSamples) pcm.resize(loopSamples, 0.0f);
  if (loopSamples == 0) {
    pcm.clear();
    return;
  }
  size_t usable = pcm.size() / size_t(channels) * size_t(channels);
  // The loop length is a whole number of frames, so channels stay aligned: in a stereo loop of 100
  // frames, sample 203 lands on sample 3, both on the right. Tails longer than the loop wrap
  // several times.
  for (size_t i = loopSamples; i < usable; ++i) pcm[i % loopSamples] += pcm[i];
  pcm.resize(loopSamples);
}

}  // namespace sluice::audio

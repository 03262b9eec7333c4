#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/clips.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace sluice::audio {
namespace {

constexpr float kRate = 44100;

// --- Measuring helpers ---

// Power of `x` at `hz` (Goertzel), normalised so that a unit-amplitude sine gives 0.25.
double PowerAt(const std::vector<float>& x, double hz, double rate, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (float v : std::span(x).subspan(from, to - from)) {
    double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  double n = double(to - from);
  double p = s1 * s1 + s2 * s2 - c * s1 * s2;
  return p / (n * n);
}

double Energy(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
  std::span<const float> part = std::span(x).subspan(std::min(from, x.size()));
  part = part.first(std::min(part.size(), to - std::min(from, to)));
  double e = 0;
  for (float v : part) e += double(v) * v;
  return e;
}

// The MIDI note (36..108) carrying the most power in x[from, to).
int DominantNote(const std::vector<float>& x, double rate, size_t from, size_t to) {
  int best = 0;
  double bestPower = -1;
  for (int note = 36; note <= 108; ++note) {
    double p = PowerAt(x, NoteHz(float(note)), rate, from, to);
    if (p > bestPower) {
      bestPower = p;
      best = note;
    }
  }
  return best;
}

int RisingZeroCrossings(const std::vector<float>& x) {
  int n = 0;
  for (size_t i = 1; i < x.size(); ++i) n += x[i - 1] < 0 && x[i] >= 0;
  return n;
}

bool AllFinite(const std::vector<float>& x) {
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

std::vector<float> Channel(const Pcm& pcm, int c) {
  std::vector<float> out(pcm.Frames());
  for (size_t f = 0; f < out.size(); ++f) out[f] = pcm.samples[f * size_t(pcm.channels) + size_t(c)];
  return out;
}

// Steady-state gain of a filter for a sine at `hz`.
template <class Filter>
double GainAt(Filter filter, double hz) {
  std::vector<float> out;
  for (int i = 0; i < int(kRate); ++i) {
    out.push_back(filter.Process(float(std::sin(2 * M_PI * hz * i / kRate))));
  }
  return std::sqrt(PowerAt(out, hz, kRate, out.size() / 2) / 0.25);
}

std::vector<float> Sine(double hz, double seconds, float amp = 1) {
  std::vector<float> out(FramesFor(seconds, kRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = amp * float(std::sin(2 * M_PI * hz * double(i) / kRate));
  return out;
}

// --- Toolkit ---

TEST(AudioSynth, OscillatorsHoldTheirPitchAndLevel) {
  for (Wave wave : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
    SCOPED_TRACE(int(wave));
    std::vector<float> block(size_t(kRate), 0.0f), stepped;
    Oscillator(wave, kRate).Add(block, 441, 1.0f);
    Oscillator one(wave, kRate);
    for (size_t i = 0; i < block.size(); ++i) stepped.push_back(one.Next(441));
    EXPECT_NEAR(RisingZeroCrossings(block), 441, 1);
    EXPECT_NEAR(Mean(block), 0, 1e-3);
    EXPECT_GT(Peak(block), 0.95f);
    EXPECT_LT(Peak(block), 1.1f);
    // The block path and the sample-by-sample path are the same oscillator (the stepped phase
    // drifts by rounding, which only shows on the steep band-limited edges).
    std::vector<float> diff(block.size() / 10);
    for (size_t i = 0; i < diff.size(); ++i) diff[i] = block[i] - stepped[i];
    EXPECT_LT(Rms(diff), 1e-3);
    // Every wave starts at 0 (the square halfway up its band-limited edge), never at a random level.
    EXPECT_NEAR(block[0], 0.0f, 1e-6f);
  }
}

TEST(AudioSynth, BandLimitedWavesAliasFarLessThanNaiveOnes) {
  // 1 s at high, prime pitches: the harmonics land on exact bins, so everything else is alias.
  auto aliasDb = [](const std::vector<float>& x, double hz) {
    double harmonic = 0;
    for (int k = 1; k * hz < kRate / 2; ++k) harmonic += 2 * PowerAt(x, k * hz, kRate) * double(x.size());
    return 10 * std::log10((Energy(x) - harmonic) / Energy(x));
  };
  auto naive = [](Wave wave, double p) {
    switch (wave) {
      case Wave::Saw: return 2 * std::fmod(p + 0.5, 1.0) - 1;
      case Wave::Square: return p < 0.5 ? 1.0 : -1.0;
      default: return 1 - 4 * std::abs(std::fmod(p + 0.25, 1.0) - 0.5);
    }
  };
  for (double hz : {1501.0, 3001.0}) {
    for (Wave wave : {Wave::Triangle, Wave::Square, Wave::Saw}) {
      SCOPED_TRACE(std::to_string(int(wave)) + " at " + std::to_string(hz));
      std::vector<float> x(size_t(kRate), 0.0f), reference(x.size());
      Oscillator(wave, kRate).Add(x, float(hz), 1.0f);
      for (size_t i = 0; i < x.size(); ++i) {
        reference[i] = float(naive(wave, std::fmod(hz * double(i) / kRate, 1.0)));
      }
      EXPECT_LT(aliasDb(x, hz), aliasDb(reference, hz) - 10);
      EXPECT_LT(aliasDb(x, hz), -25);
    }
  }
}

TEST(AudioSynth, SinCycleMatchesTheLibrary) {
  for (float phase = -2.5f; phase <= 2.5f; phase += 0.0137f) {
    ASSERT_NEAR(SinCycle(phase), std::sin(2 * M_PI * phase), 2e-6) << "phase " << phase;
  }
}

TEST(AudioSynth, AdsrShapeAndItsSampledForms) {
  const Adsr env{0.01f, 0.1f, 0.5f, 0.2f};
  struct Case {
    float t, gate, level, tolerance;
  };
  const Case cases[] = {
      {-0.1f, 1.0f, 0.0f, 0}, {0.0f, 1.0f, 0.0f, 0}, {0.005f, 1.0f, 0.5f, 1e-5f}, {0.01f, 1.0f, 1.0f, 1e-5f},
      {0.9f, 1.0f, 0.5f, 1e-3f},   // sustaining
      {1.2f, 1.0f, 0.0f, 0},       // released
      {1.25f, 1.0f, 0.0f, 0},      // and stays silent
      {0.002f, 0.002f, 0.2f, 1e-5f},  // a gate shorter than the attack releases from where it got to
  };
  for (const Case& c : cases) EXPECT_NEAR(env.At(c.t, c.gate), c.level, c.tolerance) << "t " << c.t;
  // The release continues from the gate level and falls monotonically to zero.
  EXPECT_NEAR(env.At(1.0001f, 1.0f), env.At(0.9999f, 1.0f), 1e-2f);
  for (float t = 1.0f; t < 1.2f; t += 0.01f) EXPECT_GE(env.At(t, 1.0f), env.At(t + 0.01f, 1.0f));

  std::vector<float> rendered = env.Render(0.5f, kRate);
  EXPECT_EQ(rendered.size(), FramesFor(0.7, kRate));
  for (size_t i = 0; i < rendered.size(); i += 13) {
    ASSERT_NEAR(rendered[i], env.At(float(i) / kRate, 0.5f), 2e-3) << "frame " << i;
  }
  EXPECT_NEAR(rendered.back(), 0.0f, 1e-4f);
  std::vector<float> longer(rendered.size() + 100, 1.0f);
  env.Apply(longer, 0.5f, kRate);
  EXPECT_EQ(longer.back(), 0.0f);  // past the release the signal is cut
}

TEST(AudioSynth, PercussiveFormsAgree) {
  const float attack = 0.003f, decay = 0.05f;
  std::vector<float> applied(FramesFor(0.4, kRate), 1.0f);
  ApplyPercussive(applied, attack, decay, kRate);
  PercussiveEnvelope stepped(attack, decay, kRate);
  std::vector<float> mode(applied.size(), 0.0f);
  AddMode(mode, 1000, 1.0f, attack, decay, 0.25f, kRate);  // starts at the sine's crest
  for (size_t i = 0; i < applied.size(); ++i) {
    float expected = Percussive(float(i) / kRate, attack, decay);
    ASSERT_NEAR(applied[i], expected, 1e-3) << "frame " << i;
    ASSERT_NEAR(stepped.Next(), expected, 1e-3) << "frame " << i;
    float tone = float(std::sin(2 * M_PI * (1000.0 * double(i) / kRate + 0.25)));
    ASSERT_NEAR(mode[i], expected * tone, 2e-3) << "frame " << i;
  }
  // A mode the sample rate cannot carry is left out rather than aliased.
  std::vector<float> high(1000, 0.0f);
  AddMode(high, 21000, 1.0f, 0, 0.1f, 0, kRate);
  EXPECT_EQ(Peak(high), 0.0f);
}

TEST(AudioSynth, FiltersPassAndStopWhereTheyShould) {
  // Gains at 100 Hz and 8 kHz around a 1 kHz corner: the biquads fall at 12 dB per octave, the
  // one-poles at 6.
  auto check = [](const char* name, auto filter, double atLow, double atHigh, double tolerance) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(GainAt(filter, 100), atLow, tolerance);
    EXPECT_NEAR(GainAt(filter, 8000), atHigh, tolerance);
  };
  check("biquad low-pass", Biquad::LowPass(1000, 0.707f, kRate), 1.0, 0.016, 0.01);
  check("biquad high-pass", Biquad::HighPass(1000, 0.707f, kRate), 0.01, 1.0, 0.01);
  check("one-pole low-pass", OnePole::LowPass(1000, kRate), 1.0, 0.12, 0.03);
  check("one-pole high-pass", OnePole::HighPass(1000, kRate), 0.1, 0.95, 0.05);
  EXPECT_NEAR(GainAt(Biquad::BandPass(2000, 2, kRate), 2000), 1.0, 0.01);
  EXPECT_LT(GainAt(Biquad::BandPass(2000, 2, kRate), 200), 0.1);
  EXPECT_NEAR(GainAt(Biquad::LowPass(1000, 0.707f, kRate), 1000), M_SQRT1_2, 0.02);
  // A cutoff past Nyquist is clamped, not turned into an unstable filter.
  EXPECT_NEAR(GainAt(Biquad::LowPass(40000, 0.707f, kRate), 100), 1.0, 0.02);
}

TEST(AudioSynth, NoiseIsSeededAndUniform) {
  Noise a(7), b(7), c(8);
  std::vector<float> x;
  bool differs = false;
  for (int i = 0; i < 20000; ++i) {
    float v = a.White();
    ASSERT_EQ(v, b.White());
    differs |= v != c.White();
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
    x.push_back(v);
  }
  EXPECT_TRUE(differs);
  EXPECT_NEAR(Mean(x), 0, 0.02);
  EXPECT_NEAR(Rms(x), 1 / std::sqrt(3.0), 0.01);  // uniform on [-1, 1]
  Noise zero(0);  // a zero seed must not stick at zero
  EXPECT_NE(zero.White(), zero.White());
}

TEST(AudioSynth, PluckIsInTuneAndDecays) {
  for (float hz : {110.0f, 330.0f, 880.0f}) {
    SCOPED_TRACE(hz);
    std::vector<float> s = Pluck(hz, 1.0f, 0.6f, 0.5f, kRate, 3);
    EXPECT_EQ(s.size(), size_t(kRate));
    EXPECT_EQ(s[0], 0.0f);
    // The strongest frequency within a semitone either side sits within 10 cents of the note.
    size_t from = s.size() / 10, to = s.size() / 2;
    double best = 0, bestHz = 0;
    for (double f = hz / 1.06; f < hz * 1.06; f *= 1.0005) {
      double p = PowerAt(s, f, kRate, from, to);
      if (p > best) best = p, bestHz = f;
    }
    EXPECT_NEAR(1200 * std::log2(bestHz / hz), 0, 10) << "cents";
    EXPECT_LT(Energy(s, s.size() * 9 / 10), 1e-3 * Energy(s, 0, s.size() / 10));
  }
  EXPECT_EQ(Pluck(440, 0.5f, 0.5f, 1, kRate, 11), Pluck(440, 0.5f, 0.5f, 1, kRate, 11));
}

TEST(AudioSynth, ReverbRingsForItsDecayTimeAndIsLinear) {
  for (bool halfRate : {false, true}) {
    SCOPED_TRACE(halfRate);
    ReverbSettings room{0.8f, 0.3f, 1.0f, 0.01f, halfRate};
    std::vector<float> in(FramesFor(1.6, kRate), 0.0f), l(in.size()), r(in.size());
    in[0] = 1;
    Reverb(room, kRate).Process(in, l, r);
    EXPECT_EQ(l[0], 0.0f);  // pre-delay
    auto level = [&](double at) {
      size_t a = FramesFor(at, kRate);
      return 10 * std::log10((Energy(l, a, a + 2205) + Energy(r, a, a + 2205)) / 2205);
    };
    // Early energy to energy one RT60 later: about 60 dB (damping takes the highs faster).
    double drop = level(0.05) - level(0.85);
    EXPECT_GT(drop, 50);
    EXPECT_LT(drop, 80);
    // Doubling the input doubles the output, and the two ears differ.
    std::vector<float> in2(in.size()), l2(in.size()), r2(in.size());
    for (size_t i = 0; i < in.size(); ++i) in2[i] = 2 * in[i];
    Reverb(room, kRate).Process(in2, l2, r2);
    for (size_t i = 0; i < in.size(); i += 101) ASSERT_NEAR(l2[i], 2 * l[i], 1e-6);
    EXPECT_NE(l, r);
    // Feeding in pieces is the same as feeding at once.
    Reverb pieces(room, kRate);
    std::vector<float> lp(in.size()), rp(in.size());
    size_t cut = 777;
    pieces.Process(std::span(in).first(cut), std::span(lp).first(cut), std::span(rp).first(cut));
    pieces.Process(std::span(in).subspan(cut), std::span(lp).subspan(cut), std::span(rp).subspan(cut));
    EXPECT_EQ(lp, l);
  }
}

TEST(AudioSynth, FoldIntoLoopMakesTheSteadyState) {
  // A tone that rings past the loop's end twice over: folding must add every wrap back.
  std::vector<float> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  FoldIntoLoop(x, 1, 4);
  EXPECT_EQ(x, (std::vector<float>{1 + 5 + 9, 2 + 6 + 10, 3 + 7 + 11, 4 + 8}));
  std::vector<float> stereo = {1, -1, 2, -2, 3, -3};
  FoldIntoLoop(stereo, 2, 2);
  EXPECT_EQ(stereo, (std::vector<float>{4, -4, 2, -2}));
  std::vector<float> shorter = {1, 2};
  FoldIntoLoop(shorter, 1, 4);
  EXPECT_EQ(shorter, (std::vector<float>{1, 2, 0, 0}));

  // A decaying note struck at the loop's start and ringing over its end joins up at the seam.
  const size_t loop = 10000;
  std::vector<float> note(loop * 3, 0.0f);
  AddMode(note, 220, 1.0f, 0.002f, 0.15f, 0, kRate);
  FoldIntoLoop(note, 1, loop);
  float seam = std::abs(note[0] - note[loop - 1]);
  float largestStep = 0;
  for (size_t i = 1; i < loop; ++i) largestStep = std::max(largestStep, std::abs(note[i] - note[i - 1]));
  EXPECT_LE(seam, largestStep);
}

TEST(AudioSynth, BufferHelpers) {
  std::vector<float> x = Sine(500, 0.2, 0.3f);
  for (float& v : x) v += 0.1f;  // a DC offset
  EXPECT_NEAR(GainToDb(NormalisePeak(x, -6)), -6 - GainToDb(0.4f), 0.01);  // the old peak was 0.4
  EXPECT_NEAR(GainToDb(Peak(x)), -6, 1e-3);

  FadeIn(x, 1, 100);
  FadeOut(x, 1, 100);
  EXPECT_EQ(x.front(), 0.0f);
  EXPECT_EQ(x.back(), 0.0f);
  RemoveMeanWindowed(x, 1);
  EXPECT_NEAR(Mean(x), 0, 1e-6);
  EXPECT_EQ(x.front(), 0.0f);  // the correction is zero at both ends
  EXPECT_NEAR(x.back(), 0.0f, 1e-7f);

  std::vector<float> clipped = {-10, -1, -0.01f, 0, 0.01f, 1, 10};
  SoftClip(clipped, 2);
  for (float v : clipped) EXPECT_LE(std::abs(v), 0.5f + 1e-6f);
  EXPECT_NEAR(clipped[4], 0.01f, 1e-4);  // quiet samples pass
  EXPECT_TRUE(std::is_sorted(clipped.begin(), clipped.end()));

  std::vector<float> stereo;
  MixPanned(stereo, std::vector<float>{1, 1}, 1, 1.0f, 0);
  ASSERT_EQ(stereo.size(), 6u);  // grown to three frames
  EXPECT_NEAR(stereo[2], M_SQRT1_2, 1e-5);  // equal power in the centre
  EXPECT_NEAR(stereo[3], M_SQRT1_2, 1e-5);
  MixPanned(stereo, std::vector<float>{1}, 0, 1.0f, -1);
  EXPECT_NEAR(stereo[0], 1, 1e-5);
  EXPECT_NEAR(stereo[1], 0, 1e-5);
  std::vector<float> mono = {1};
  MixMono(mono, std::vector<float>{1, 1}, 1, 0.5f);
  EXPECT_EQ(mono, (std::vector<float>{1, 0.5f, 0.5f}));

  // The loop master: zero mean on each channel, the requested peak, and its order kept.
  std::vector<float> loop;
  for (int i = 0; i < 1000; ++i) {
    loop.push_back(0.5f + 0.4f * std::sin(i * 0.1f));
    loop.push_back(-0.2f + 0.1f * std::sin(i * 0.07f));
  }
  FinishLoop(loop, 2, 1.5f, -9);
  Pcm pcm{loop, 2, 44100};
  EXPECT_NEAR(Mean(Channel(pcm, 0)), 0, 1e-6);
  EXPECT_NEAR(Mean(Channel(pcm, 1)), 0, 1e-6);
  EXPECT_NEAR(GainToDb(Peak(loop)), -9, 1e-3);

  std::vector<float> echoed(1000, 0.0f);
  echoed[0] = 1;
  AddEcho(echoed, 1, 100 / kRate, 0.5f, 1.0f, kRate);
  EXPECT_GT(echoed[100], 0.1f);
  EXPECT_GT(echoed[200], 0.0f);
  EXPECT_LT(echoed[200], echoed[100]);
  EXPECT_EQ(echoed[50], 0.0f);
}

// --- Clips ---

struct Expect {
  ClipId id;
  const char* name;
  double minSeconds, maxSeconds;
};

// Names are exactly those the sound controller and the glass tank ask for.
constexpr Expect kExpected[] = {
    {ClipId::Connect, "clip_IG_Connect", 0.1, 0.4},
    {ClipId::Disconnect, "clip_IG_Disconnect", 0.1, 0.4},
    {ClipId::GlassBreak, "clip_IG_glassBreak", 0.6, 2.0},
    {ClipId::TouchGlass, "clip_IG_tounchGlass", 0.15, 0.8},
    {ClipId::MusicIngame, "clip_Music_NhacIngame", 6, 24},
    {ClipId::MusicMenu, "clip_Music_NhacMenu", 6, 24},
    {ClipId::Button, "clip_UI_Button", 0.03, 0.15},
    {ClipId::CollectCoin, "clip_UI_CollectCoin", 0.2, 1.0},
    {ClipId::CollectStar, "clip_UI_CollectStar", 0.4, 2.0},
    {ClipId::Lose, "clip_UI_Lose", 1.0, 3.5},
    {ClipId::Win, "clip_UI_Win", 1.2, 3.5},
    {ClipId::TakeDamage, "clip_TakeDamage", 0.1, 0.5},
};

// Every clip at the default rate, made once for all the tests that only look at them.
const Pcm& Clip(ClipId id) {
  static std::map<ClipId, Pcm> made;
  auto it = made.find(id);
  if (it == made.end()) it = made.emplace(id, MakeClip(id)).first;
  return it->second;
}

TEST(AudioClips, NamesMapBothWays) {
  ASSERT_EQ(std::size(kExpected), kAllClips.size());
  for (const Expect& e : kExpected) {
    EXPECT_EQ(ClipName(e.id), e.name);
    EXPECT_EQ(GetClipInfo(e.id).name, e.name);
    EXPECT_EQ(ClipFromName(e.name), e.id);
  }
  for (const char* unknown : {"", "clip_ig_connect", "clip_IG_Connect ", "clip_IG_touchGlass", "NhacMenu"}) {
    EXPECT_FALSE(ClipFromName(unknown).has_value()) << unknown;
  }
  EXPECT_EQ(ClipName(ClipId(kAllClips.size())), "");
  EXPECT_TRUE(MakeClip(ClipId(kAllClips.size())).samples.empty());
}

TEST(AudioClips, EveryClipIsCleanAndAtItsLevel) {
  float quietestEffect = 0;
  for (const Expect& e : kExpected) {
    SCOPED_TRACE(e.name);
    const Pcm& clip = Clip(e.id);
    const ClipInfo info = GetClipInfo(e.id);
    EXPECT_EQ(clip.sampleRate, kDefaultSampleRate);
    EXPECT_EQ(clip.channels, info.channels);
    EXPECT_EQ(clip.channels, info.loops ? 2 : 1);
    EXPECT_EQ(clip.samples.size() % size_t(clip.channels), 0u);
    EXPECT_GE(clip.Seconds(), e.minSeconds);
    EXPECT_LE(clip.Seconds(), e.maxSeconds);
    EXPECT_TRUE(AllFinite(clip.samples));
    EXPECT_LE(Peak(clip.samples), 1.0f);
    EXPECT_NEAR(GainToDb(Peak(clip.samples)), info.peakDb, 0.05);
    for (int c = 0; c < clip.channels; ++c) EXPECT_NEAR(Mean(Channel(clip, c)), 0, 1e-4) << "channel " << c;
    if (!info.loops) quietestEffect = std::min(quietestEffect, info.peakDb);
  }
  // The music sits under every effect.
  EXPECT_LT(GetClipInfo(ClipId::MusicMenu).peakDb, quietestEffect);
  EXPECT_LT(GetClipInfo(ClipId::MusicIngame).peakDb, quietestEffect);
}

TEST(AudioClips, OneShotsStartAndEndInSilence) {
  for (ClipId id : kAllClips) {
    if (GetClipInfo(id).loops) continue;
    SCOPED_TRACE(ClipName(id));
    const std::vector<float>& s = Clip(id).samples;
    float peak = Peak(s);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_EQ(s.back(), 0.0f);
    // No click: the first 0.2 ms ramps up, and the sound has died away before its last 20 ms.
    EXPECT_LT(Peak(std::span(s).first(FramesFor(0.0002, kRate))), 0.5f * peak);
    size_t tail = FramesFor(0.02, kRate);
    double tailRms = std::sqrt(Energy(s, s.size() - tail) / double(tail));
    EXPECT_LT(GainToDb(float(tailRms)), -50);
  }
}

TEST(AudioClips, MusicLoopsAreSeamlessAndBarExact) {
  struct Loop {
    ClipId id;
    double bpm;
    int bars;
  };
  for (Loop loop : {Loop{ClipId::MusicMenu, 90, 4}, Loop{ClipId::MusicIngame, 112, 8}}) {
    SCOPED_TRACE(ClipName(loop.id));
    const Pcm& clip = Clip(loop.id);
    EXPECT_TRUE(GetClipInfo(loop.id).loops);
    const size_t n = clip.Frames();
    EXPECT_EQ(n, FramesFor(loop.bars * 4 * 60.0 / loop.bpm, kRate));
    for (int c = 0; c < 2; ++c) {
      std::vector<float> x = Channel(clip, c);
      // How sharply the wave turns at frame f, reading the loop round and round.
      auto jolt = [&](size_t f) {
        float before = x[(f + n - 1) % n], at = x[f % n], after = x[(f + 1) % n];
        return std::abs(at - before) + std::abs(after - 2 * at + before);
      };
      // The seam is a downbeat like the start of every other bar: no sharper. A loop whose ringing
      // notes and reverb were cut at its end instead of carried over to its start fails this.
      float bars = 0;
      for (int bar = 1; bar < loop.bars; ++bar) {
        bars = std::max(bars, jolt(FramesFor(bar * 4 * 60.0 / loop.bpm, kRate)));
      }
      EXPECT_LE(jolt(0), 1.5f * bars) << "channel " << c;
      // And it is music, not silence, right at the seam.
      EXPECT_GT(Energy(x, n - 2205) + Energy(x, 0, 2205), 1e-3);
    }
  }
}

TEST(AudioClips, ShapesOfTheEffects) {
  auto at = [](double seconds) { return FramesFor(seconds, kRate); };
  for (ClipId pop : {ClipId::Connect, ClipId::Disconnect, ClipId::Button}) {
    SCOPED_TRACE(ClipName(pop));
    // Pops and clicks are over within about 100 ms.
    const std::vector<float>& s = Clip(pop).samples;
    EXPECT_LT(Energy(s, at(0.1)), 1e-3 * Energy(s));
  }
  // Connecting pops upward, disconnecting falls.
  const std::vector<float>& connect = Clip(ClipId::Connect).samples;
  const std::vector<float>& disconnect = Clip(ClipId::Disconnect).samples;
  EXPECT_LT(DominantNote(connect, kRate, 0, at(0.01)), DominantNote(connect, kRate, at(0.03), at(0.06)));
  EXPECT_GT(DominantNote(disconnect, kRate, 0, at(0.01)),
            DominantNote(disconnect, kRate, at(0.04), at(0.07)));
  // The fanfare climbs to its chord; the sting sinks.
  const std::vector<float>& win = Clip(ClipId::Win).samples;
  EXPECT_LT(DominantNote(win, kRate, at(0.01), at(0.1)), DominantNote(win, kRate, at(0.14), at(0.23)));
  EXPECT_LT(DominantNote(win, kRate, at(0.14), at(0.23)), DominantNote(win, kRate, at(0.6), at(1.2)));
  const std::vector<float>& lose = Clip(ClipId::Lose).samples;
  EXPECT_GT(DominantNote(lose, kRate, at(0.05), at(0.3)), DominantNote(lose, kRate, at(1.3), at(1.8)));
  // Glass is bright: most of its energy lies above 1.2 kHz.
  for (ClipId glass : {ClipId::GlassBreak, ClipId::TouchGlass}) {
    SCOPED_TRACE(ClipName(glass));
    std::vector<float> s = Clip(glass).samples;
    double all = Energy(s);
    Biquad hp = Biquad::HighPass(1200, 0.707f, kRate);
    for (float& v : s) v = hp.Process(v);
    EXPECT_GT(Energy(s), 0.6 * all);
  }
}

TEST(AudioClips, DeterministicAndRateIndependent) {
  EXPECT_EQ(MakeClip(ClipId::GlassBreak).samples, Clip(ClipId::GlassBreak).samples);
  EXPECT_EQ(MakeClip(ClipId::MusicMenu).samples, Clip(ClipId::MusicMenu).samples);
  // The lowest rate (used to tell lengths) and a common device rate give the same durations and
  // levels, with no overflow from partials the low rate cannot carry.
  for (int rate : {kMinSampleRate, 48000}) {
    for (ClipId id : kAllClips) {
      if (rate == 48000 && id != ClipId::MusicIngame && id != ClipId::Win) continue;
      SCOPED_TRACE(std::string(ClipName(id)) + " at " + std::to_string(rate));
      Pcm clip = MakeClip(id, rate);
      EXPECT_EQ(clip.sampleRate, rate);
      EXPECT_NEAR(clip.Seconds(), Clip(id).Seconds(), 1.0 / kMinSampleRate);
      EXPECT_NEAR(GainToDb(Peak(clip.samples)), GetClipInfo(id).peakDb, 0.05);
      EXPECT_TRUE(AllFinite(clip.samples));
    }
  }
  for (int rate : {0, -44100, kMinSampleRate - 1, kMaxSampleRate + 1}) {
    EXPECT_TRUE(MakeClip(ClipId::Button, rate).samples.empty()) << rate;
  }
}

// --- WAV ---

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

TEST(AudioWav, HeaderAndSamples) {
  // Three stereo frames and a stray sample that does not make a frame.
  const std::vector<float> pcm = {-1.0f, 0.5f, 2.0f, -0.25f, NAN, -3.0f, 0.1f};
  std::vector<uint8_t> wav = EncodeWav16(pcm, 2, 22050);
  ASSERT_EQ(wav.size(), 44u + 12u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 16, 4), 16u);     // fmt chunk size
  EXPECT_EQ(Le(wav, 20, 2), 1u);      // integer PCM
  EXPECT_EQ(Le(wav, 22, 2), 2u);      // channels
  EXPECT_EQ(Le(wav, 24, 4), 22050u);  // frames per second
  EXPECT_EQ(Le(wav, 28, 4), 22050u * 4);
  EXPECT_EQ(Le(wav, 32, 2), 4u);      // bytes per frame
  EXPECT_EQ(Le(wav, 34, 2), 16u);     // bits per sample
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(Le(wav, 40, 4), 12u);
  const int16_t expected[] = {-32767, 16384, 32767 /* clamped */, -8192, 0 /* NaN */, -32767};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(int16_t(Le(wav, 44 + size_t(2 * i), 2)), expected[i]) << "sample " << i;
  }

  EXPECT_TRUE(EncodeWav16(pcm, 0, 44100).empty());
  EXPECT_TRUE(EncodeWav16(pcm, 1, 0).empty());
  EXPECT_EQ(EncodeWav16({}, 1, 44100).size(), 44u);  // an empty clip is still a valid file
}

TEST(AudioWav, WritesTheSameBytesToDisk) {
  const Pcm& clip = Clip(ClipId::Button);
  auto path = std::filesystem::temp_directory_path() / "sluice_audio_synth_test.wav";
  ASSERT_TRUE(WriteWavFile(path.string(), clip.samples, clip.channels, clip.sampleRate));
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, EncodeWav16(clip.samples, clip.channels, clip.sampleRate));
  std::filesystem::remove(path);
  EXPECT_FALSE(WriteWavFile("/nonexistent-dir/x.wav", clip.samples, 1, 44100));
}

}  // namespace
}  // namespace sluice::audio

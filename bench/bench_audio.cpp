// Start-up cost of synthesizing the game's clips: each clip alone, and the whole set as the audio
// system makes it at start-up (the goal is well under 100 ms for all of them).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/clips.h"
#include "engine/audio/wav.h"

namespace {

using sluice::audio::ClipId;
using sluice::audio::ClipName;
using sluice::audio::kAllClips;
using sluice::audio::MakeClip;

void BM_MakeClip(benchmark::State& state) {
  auto id = ClipId(state.range(0));
  state.SetLabel(std::string(ClipName(id)));
  for (auto _ : state) {
    auto clip = MakeClip(id, 44100);
    benchmark::DoNotOptimize(clip.samples.data());
  }
}
BENCHMARK(BM_MakeClip)->DenseRange(0, int(kAllClips.size()) - 1)->Unit(benchmark::kMillisecond);

void BM_MakeAllClips(benchmark::State& state) {
  for (auto _ : state) {
    for (ClipId id : kAllClips) {
      auto clip = MakeClip(id, int(state.range(0)));
      benchmark::DoNotOptimize(clip.samples.data());
    }
  }
}
BENCHMARK(BM_MakeAllClips)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

void BM_EncodeAllClips(benchmark::State& state) {
  std::vector<sluice::audio::Pcm> clips;
  for (ClipId id : kAllClips) clips.push_back(MakeClip(id, 44100));
  for (auto _ : state) {
    for (const auto& clip : clips) {
      auto wav = sluice::audio::EncodeWav16(clip.samples, clip.channels, clip.sampleRate);
      benchmark::DoNotOptimize(wav.data());
    }
  }
}
BENCHMARK(BM_EncodeAllClips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// 16-bit PCM WAVE files made in memory, so synthesized clips can go through the mixer's ordinary WAV
// loader (Mix_LoadWAV_RW over SDL_RWFromConstMem), and written to disk for listening and measuring.

#include <cstdint>
#include <string>
#include <vector>

namespace sluice::audio {

// A canonical 44-byte RIFF/WAVE header (format 1, 16 bits) followed by the samples, little-endian.
// `pcm` holds interleaved frames of `channels` floats; full scale [-1, 1] maps to [-32767, 32767]
// (rounded), values beyond it are clamped, NaN becomes 0 and a trailing partial frame is dropped. Returns an empty vector when
// `channels` is not in [1, 8] or `sampleRate` is not positive.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& pcm, int channels, int sampleRate);

// Writes EncodeWav16's bytes to `path`, replacing the file. False if encoding or writing failed.
bool WriteWavFile(const std::string& path, const std::vector<float>& pcm, int channels, int sampleRate);

}  // namespace sluice::audio

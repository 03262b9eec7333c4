/*
 * Builds a complete WAVE image in a byte vector and can then write that vector to a file. The
 * header goes in field by field through the append helpers; after that the vector is grown once
 * and the samples are stored by index. The encoder signals rejected arguments with an empty
 * vector, which the file writer turns into false.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <fstream>

namespace sluice::audio {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> EncodeWav16(const std::vector<float>& pcm, int channels, int sampleRate) {
  if (channels < 1 || channels > 8 || sampleRate <= 0) return {};
  // Integer division drops the partial frame: 7 floats in 2 channels give 7 / 2 * 2 = 6 samples.
  size_t samples = pcm.size() / size_t(channels) * size_t(channels);
  // RIFF sizes are 32-bit: cap at what the header can describe.
  samples = std::min(samples, size_t(0xFFFFFFFFu - 36) / 2 / size_t(channels) * size_t(channels));
  uint32_t dataBytes = uint32_t(samples * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + size_t(dataBytes));
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 header bytes plus the
  // data.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // integer PCM
  Put16(out, uint32_t(channels));
  Put32(out, uint32_t(sampleRate));
  Put32(out, uint32_t(sampleRate) * uint32_t(channels) * 2);
  Put16(out, uint32_t(channels) * 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  out.resize(44 + size_t(dataBytes));
  uint8_t* d = out.data() + 44;
  for (size_t i = 0; i < samples; ++i) {
    float x = pcm[i];
    x = x != x ? 0.0f : x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x;  // NaN becomes silence
    float scaled = x * 32767.0f;
    // The cast truncates, so the added half does the rounding: 0.5 scales to 16383.5 and becomes
    // 16384.
    auto u = uint16_t(int16_t(scaled + (scaled < 0 ? -0.5f : 0.5f)));  // round half away from zero
    d[2 * i] = uint8_t(u & 0xFF);
    d[2 * i + 1] = uint8_t(u >> 8);
  }
  return out;
}

bool WriteWavFile(const std::string& path, const std::vector<float>& pcm, int channels, int sampleRate) {
  std::vector<uint8_t> bytes = EncodeWav16(pcm, channels, sampleRate);
  // Empty `pcm` with valid arguments still yields a 44-byte header, so it is not a failure.
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace sluice::audio

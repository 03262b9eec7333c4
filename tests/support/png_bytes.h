#pragma once
// The bytes of a PNG file of w x h pixels, every pixel `r, g, b, a`, for tests that serve an image.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/screenshot.h"

namespace testing_support {

inline std::string PngBytes(int w, int h, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255, uint8_t a = 255) {
  sluice::Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = r, image.rgba[i + 1] = g, image.rgba[i + 2] = b, image.rgba[i + 3] = a;
  }
  const auto file = std::filesystem::temp_directory_path() / ("sluice_png_" + std::to_string(::getpid()) + ".png");
  if (!image.WritePng(file.string())) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(file);
  return bytes.str();
}

}  // namespace testing_support

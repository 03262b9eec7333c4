#pragma once
// Screenshots: render a world offscreen and get its pixels, for `sluice shot`, tests and docs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace sluice {

class Renderer;
class World;

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom

  bool Empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y) from the top-left, channels 0..1; transparent black outside.
  Color At(int x, int y) const;
  // Writes a PNG; false with `error` set when the file cannot be written.
  bool WritePng(const std::string& path, std::string* error = nullptr) const;
};

// Opens a hidden window and attaches a renderer that draws into a width x height offscreen target.
// nullptr with `error` set when no OpenGL ES 3.0 context can be made (for example no EGL at all).
Renderer* AttachOffscreenRenderer(World& world, int width, int height, std::string* error = nullptr);

// Steps the world `frames` times (at least once) by `frameSeconds` and returns the last frame's
// pixels. The world needs a renderer (else the image is empty).
Image CaptureFrames(World& world, int frames, float frameSeconds = 1.0f / 60.0f);

}  // namespace sluice

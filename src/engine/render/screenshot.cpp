/*
 * Renders a world without a visible window and turns the result into an image in memory or a PNG.
 * AttachOffscreenRenderer must run before CaptureFrames, which finds that renderer through the
 * world and reads its pixels once, after the last step.
 */
#include "engine/render/screenshot.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

#include "engine/render/renderer.h"
#include "engine/window.h"
#include "engine/world.h"

namespace sluice {

Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Rows are tightly packed, 4 bytes a pixel: in an image 10 wide, (3, 2) starts at byte (2 * 10 +
  // 3) * 4 = 92.
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Image::WritePng(const std::string& path, std::string* error) const {
  if (Empty()) {
    if (error) *error = "empty image";
    return false;
  }
  // Cleared first so that the message below cannot report an error left over from an earlier call.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "cannot write " + path + " (" + (errno ? std::strerror(errno) : "reason unknown") + ")";
    return false;
  }
  return true;
}

Renderer* AttachOffscreenRenderer(World& world, int width, int height, std::string* error) {
  WindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.hidden = true;
  wo.resizable = false;
  auto window = Window::Open(wo, error);
  if (!window) return nullptr;
  RendererOptions ro;
  ro.targetWidth = width;
  ro.targetHeight = height;
  return Renderer::Attach(world, std::move(window), ro, error);
}

Image CaptureFrames(World& world, int frames, float frameSeconds) {
  Image img;
  Renderer* r = world.GetSystem<Renderer>();
  // Each frame waits for the GPU: an offscreen target is never swapped, so without it the GL queue
  // grows with every frame of a long capture.
  for (int i = 0; i < std::max(1, frames); ++i) {
    world.Step(frameSeconds);
    if (r) r->Finish();
  }
  // Without a working renderer the world has still been stepped; only the image stays empty.
  if (!r || !r->IsReady()) return img;
  img.width = r->TargetWidth();
  img.height = r->TargetHeight();
  img.rgba = r->ReadPixels();
  return img;
}

}  // namespace sluice

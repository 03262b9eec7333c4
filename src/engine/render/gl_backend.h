#pragma once
// GlBackend: the renderer's OpenGL ES 3.0 calls: one shader program, one streaming vertex and index
// buffer, textures, and an optional offscreen framebuffer. Needs the window's context to be current
// for its whole life. Handles are plain integers so that no GL header leaks out.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/draw_context.h"

namespace sluice {

class GlBackend {
 public:
  GlBackend() = default;
  ~GlBackend();
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  // Compiles the shader and makes the buffers; false with `error` set on failure.
  bool Init(std::string* error);

  enum class Format { Rgba8, R8 };
  // A linear-filtered, edge-clamped texture (with mipmaps when asked); rows top to bottom.
  uint32_t CreateTexture(int width, int height, Format format, const uint8_t* pixels, bool mipmaps);
  void DeleteTexture(uint32_t texture);

  // Offscreen target of this size (recreated when the size changes); 0 size removes it.
  void SetOffscreenTarget(int width, int height);
  bool HasOffscreenTarget() const { return fbo_ != 0; }
  // Binds the offscreen target if there is one, else the default framebuffer.
  void BindTarget();

  // Uploads the frame's geometry into the streaming buffers.
  void Upload(const std::vector<RenderVertex>& vertices, const std::vector<uint32_t>& indices);
  // Per camera: viewport (pixels from the bottom-left), optional clear, projection.
  void BeginPass(int x, int y, int width, int height, bool clear, Color clearColor, const float viewProj[16]);
  // Draws indices [first, first + count) of the uploaded buffer.
  void Draw(uint32_t texture, TextureMode mode, uint32_t firstIndex, uint32_t count);
  // Scissor in pixels from the bottom-left; width < 0 turns it off.
  void SetScissor(int x, int y, int width, int height);

  void Finish();
  // Hands the commands given so far to the driver without waiting for them.
  void Flush();
  int MaxTextureSize() const;
  // RGBA rows top to bottom of the current target.
  std::vector<uint8_t> ReadPixels(int width, int height);

  int drawCalls = 0;  // since the last Upload

 private:
  uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uViewProj_ = -1, uTex_ = -1, uMode_ = -1;
  size_t vboBytes_ = 0, iboBytes_ = 0;
  uint32_t fbo_ = 0, fboColor_ = 0;
  int fboWidth_ = 0, fboHeight_ = 0;
  uint32_t boundTexture_ = 0;
  int boundMode_ = -1;
  bool scissor_ = false;
};

}  // namespace sluice

#include "engine/render/gl_backend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace sluice {

namespace {

// Rows of a mipmap level made per thread at least: below this a thread costs more than it saves.
constexpr int kMipRowsPerThread = 64;
constexpr unsigned kMipThreads = 8;
// An edge that is a multiple of this halves exactly for eight levels, down to a few texels.
constexpr int kExactMipStep = 256;

// The next level of an RGBA8 image of `w` x `h` (each edge halved, at least 1): every texel the
// rounded mean of the rounded means of the two rows of the 2x2 texels below it (an edge of odd size
// repeats its last texel). For power-of-two pages this is bit for bit what Mesa's linear blit makes
// (the screenshots before and after are identical).
std::vector<uint8_t> HalfLevel(const uint8_t* src, int w, int h, int& outW, int& outH) {
  outW = std::max(1, w / 2);
  outH = std::max(1, h / 2);
  std::vector<uint8_t> dst(static_cast<size_t>(outW) * outH * 4);
  const int nw = outW, nh = outH;
  auto rows = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const int sy0 = std::min(2 * y, h - 1), sy1 = std::min(2 * y + 1, h - 1);
      const uint8_t* r0 = src + static_cast<size_t>(sy0) * w * 4;
      const uint8_t* r1 = src + static_cast<size_t>(sy1) * w * 4;
      uint8_t* out = dst.data() + static_cast<size_t>(y) * nw * 4;
      for (int x = 0; x < nw; ++x) {
        const int sx0 = std::min(2 * x, w - 1) * 4, sx1 = std::min(2 * x + 1, w - 1) * 4;
        for (int c = 0; c < 4; ++c) {
          const int top = (r0[sx0 + c] + r0[sx1 + c] + 1) >> 1, bottom = (r1[sx0 + c] + r1[sx1 + c] + 1) >> 1;
          out[x * 4 + c] = static_cast<uint8_t>((top + bottom + 1) >> 1);
        }
      }
    }
  };
  const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMipThreads));
  const int threads = std::clamp(nh / kMipRowsPerThread, 1, cores);
  if (threads == 1) {
    rows(0, nh);
    return dst;
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(rows, nh * t / threads, nh * (t + 1) / threads);
  for (auto& t : pool) t.join();
  return dst;
}

// The attribute locations must match the pointers set up in Init. GLSL requires #version to come
// first in the source, so the raw string starts with it directly. aParam arrives scaled to 0..1,
// which puts vEdge on the same scale as the sampled distance: a byte of 128 becomes about 0.502.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParam;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vEdge;
void main() {
  vUv = aUv;
  vColor = aColor;
  vEdge = aParam.x;
  gl_Position = uViewProj * vec4(aPos, 0.0, 1.0);
}
)";

// Textures are premultiplied; vertex colours are straight and premultiplied here.
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
uniform int uMode;
in vec2 vUv;
in vec4 vColor;
in float vEdge;
out vec4 outColor;
void main() {
  vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
  if (uMode == 1) {
    float d = texture(uTex, vUv).r;
    float w = max(fwidth(d) * 0.7, 1.0 / 255.0);
    outColor = tint * smoothstep(vEdge - w, vEdge + w, d);
  } else {
    outColor = texture(uTex, vUv) * tint;
  }
}
)";

// Returns 0 on failure, which is never a valid shader name, after deleting the shader object. The
// compiler's log is cut to fit the 1024-byte buffer.
GLuint Compile(GLenum type, const char* src, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

// Zero names were never created and are skipped. Textures from CreateTexture are not tracked here;
// their owner releases them with DeleteTexture.
GlBackend::~GlBackend() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (fboColor_) glDeleteRenderbuffers(1, &fboColor_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool GlBackend::Init(std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Deleting an attached shader only marks it; GL keeps it until the program itself goes away.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link: ") + log;
    return false;
  }
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uTex_ = glGetUniformLocation(program_, "uTex");
  uMode_ = glGetUniformLocation(program_, "uMode");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  // The vertex array must be bound first: it records the index buffer binding, the enabled
  // attributes and, through each pointer call, the vertex buffer in use at that moment. Later
  // passes then only need to bind vao_.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RenderVertex),
                        reinterpret_cast<void*>(offsetof(RenderVertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RenderVertex),
                        reinterpret_cast<void*>(offsetof(RenderVertex, u)));
  // GL_TRUE maps each byte from 0..255 to 0..1, so a packed colour reaches the shader as an
  // ordinary vec4.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RenderVertex),
                        reinterpret_cast<void*>(offsetof(RenderVertex, color)));
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RenderVertex),
                        reinterpret_cast<void*>(offsetof(RenderVertex, param)));
  glBindVertexArray(0);
  // Errors stay pending in GL until they are read, so this one check covers all the setup calls
  // above.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    if (error) *error = "GL error " + std::to_string(err) + " while setting up";
    return false;
  }
  return true;
}

uint32_t GlBackend::CreateTexture(int width, int height, Format format, const uint8_t* pixels, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Edges that halve exactly down to the last few levels: a power of two, or a multiple of
  // kExactMipStep (a shared sprite page cut below its content).
  auto halvesExactly = [](int e) { return (e & (e - 1)) == 0 || e % kExactMipStep == 0; };
  const bool cpuChain = halvesExactly(width) && halvesExactly(height);
  if (mipmaps && format == Format::Rgba8) {
    // Storage for the whole chain at once: levels given one by one make the driver move the
    // texture each time it grows a level (two copies of a 4096x2048 page at once).
    int levels = 1;
    for (int e = std::max(width, height); e > 1; e /= 2) ++levels;
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
    if (pixels) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else if (format == Format::Rgba8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps && format == Format::Rgba8 && pixels && cpuChain) {
    // The chain is made here rather than by glGenerateMipmap, which a software driver runs as a
    // blit per level (over a tenth of a second for a 4096x2048 page, its shader compiled first).
    // Other sizes keep the driver's filter, whose sample positions do not fall on texel corners.
    // (Past eight levels a multiple of kExactMipStep may reach an odd edge, whose last row or column
    // the next level leaves out; those levels are for sprites drawn at a 256th of their size.)
    std::vector<uint8_t> level;
    int w = width, h = height;
    for (int i = 1; w > 1 || h > 1; ++i) {
      int nw = 0, nh = 0;
      level = HalfLevel(level.empty() ? pixels : level.data(), w, h, nw, nh);
      w = nw;
      h = nh;
      glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
  } else if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  boundTexture_ = 0;
  return t;
}

void GlBackend::DeleteTexture(uint32_t texture) {
  if (texture) glDeleteTextures(1, &texture);
  // GL unbinds a deleted texture and may hand out its name again. A stale cache entry would make
  // Draw skip binding the new texture.
  if (boundTexture_ == texture) boundTexture_ = 0;
}

void GlBackend::SetOffscreenTarget(int width, int height) {
  // Nothing to do when the size is unchanged and a target exists exactly when one is wanted. This
  // also covers asking for 0 x 0 when there is none.
  if (width == fboWidth_ && height == fboHeight_ && (fbo_ != 0) == (width > 0)) return;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (fboColor_) glDeleteRenderbuffers(1, &fboColor_);
  fbo_ = fboColor_ = 0;
  fboWidth_ = fboHeight_ = 0;
  if (width <= 0 || height <= 0) return;
  glGenRenderbuffers(1, &fboColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, fboColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("offscreen framebuffer incomplete");
  // Leaves the default framebuffer bound, so BindTarget has to be called before drawing into the
  // new target.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  fboWidth_ = width;
  fboHeight_ = height;
}

// Framebuffer name 0 is the default framebuffer, so a missing offscreen target needs no special
// case.
void GlBackend::BindTarget() { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void GlBackend::Upload(const std::vector<RenderVertex>& vertices, const std::vector<uint32_t>& indices) {
  drawCalls = 0;
  // The index buffer is reached through the vertex array's own binding, so vao_ must be bound
  // before the GL_ELEMENT_ARRAY_BUFFER calls below.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t vb = vertices.size() * sizeof(RenderVertex);
  // Orphan the old store each frame so the driver never waits for the previous frame's draws.
  if (vb > vboBytes_) vboBytes_ = vb + vb / 2;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  if (vb) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), vertices.data());
  size_t ib = indices.size() * sizeof(uint32_t);
  // Grows with half as much again to spare and never shrinks: needing 1000 bytes reserves 1500, so
  // small increases in later frames keep the same size.
  if (ib > iboBytes_) iboBytes_ = ib + ib / 2;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr, GL_STREAM_DRAW);
  if (ib) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), indices.data());
}

void GlBackend::BeginPass(int x, int y, int width, int height, bool clear, Color c, const float viewProj[16]) {
  glViewport(x, y, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colours leave the fragment shader already multiplied by alpha, so the source factor is one.
  // Using source alpha here would apply it twice and darken soft edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (clear) {
    glDisable(GL_SCISSOR_TEST);
    // Only this camera's viewport is cleared.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  scissor_ = false;
  glUseProgram(program_);
  // GL_FALSE means the matrix is given column by column, with the translation in elements 12 to
  // 14.
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  boundTexture_ = 0;
  // Matches no mode, so the first Draw of the pass sends uMode again.
  boundMode_ = -1;
}

void GlBackend::SetScissor(int x, int y, int width, int height) {
  // Only a negative width turns clipping off. A width of 0 keeps the test on and hides everything.
  if (width < 0) {
    if (scissor_) glDisable(GL_SCISSOR_TEST);
    scissor_ = false;
    return;
  }
  if (!scissor_) glEnable(GL_SCISSOR_TEST);
  scissor_ = true;
  glScissor(x, y, width, height);
}

void GlBackend::Draw(uint32_t texture, TextureMode mode, uint32_t firstIndex, uint32_t count) {
  if (count == 0) return;
  if (texture != boundTexture_) {
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
  }
  // The enum's number goes to the shader unchanged, and 1 there selects the distance-field branch,
  // so TextureMode and the shader must agree.
  if (static_cast<int>(mode) != boundMode_) {
    glUniform1i(uMode_, static_cast<int>(mode));
    boundMode_ = static_cast<int>(mode);
  }
  // With an index buffer bound, the last argument is a byte offset, not an address: first index
  // 300 becomes 1200.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
  ++drawCalls;
}

void GlBackend::Flush() { glFlush(); }

// Blocks until the GPU has completed all commands issued so far.
void GlBackend::Finish() { glFinish(); }

int GlBackend::MaxTextureSize() const {
  // OpenGL ES 3.0 guarantees at least 2048, so that is a sound answer if the query writes nothing.
  GLint n = 2048;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
  return n;
}

// Reads whichever framebuffer is bound, so BindTarget comes first when the offscreen image is
// wanted.
std::vector<uint8_t> GlBackend::ReadPixels(int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows are bottom-up.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in, and an odd middle row stays put: with height 5, rows 0 and 4
  // and rows 1 and 3 trade places.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return px;
}

}  // namespace sluice

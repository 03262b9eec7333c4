/*
 * Hosts Dear ImGui frames inside the engine: a GuiLayer owns an ImGui context, its SDL and OpenGL
 * backends and the image textures, and the Gui functions draw into whichever layer has a frame
 * open. BeginFrame feeds in size, time and pointer, opens one borderless window over the whole
 * target and publishes the layer through file-level globals. Label, Button and ImageButton read
 * those globals, so they take no layer argument. EndFrame clears them, renders what was recorded
 * and drops textures that went undrawn. Each BeginFrame must be paired with an EndFrame, with the
 * GL context current.
 */
#include "engine/gui/gui.h"

#include <SDL.h>
#include <imgui/imgui.h>

#include <GLES3/gl3.h>

#include <cfloat>
#include <cstdint>
#include <map>
#include <string>

#include "engine/gui/backends/imgui_impl_opengl3.h"
#include "engine/gui/backends/imgui_impl_sdl.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/color_tags.h"
#include "engine/render/font.h"
#include "engine/window.h"

namespace sluice {

namespace {
// Set at the end of BeginFrame and cleared in EndFrame; a null g_active is what makes the Gui
// calls do nothing outside a frame.
GuiLayer* g_active = nullptr;
int g_width = 0, g_height = 0;
ImFont* g_font = nullptr;  // the active layer's label font

ImU32 ToImColor(Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)));
}
}  // namespace

struct GuiLayer::State {
  ImGuiContext* context = nullptr;
  ImFont* font = nullptr;
  bool sdlBackend = false, glBackend = false;
  // The images' textures, by image; each entry says whether the image was drawn this frame.
  struct Texture {
    // Weak, so a cached texture does not keep its image alive. It also exposes a reused address:
    // the map key is a raw pointer, which a new image may get after the old one is freed.
    std::weak_ptr<const GuiImage> image;
    GLuint id = 0;
    bool used = false;
  };
  std::map<const GuiImage*, Texture> textures;
};

namespace {
GuiLayer::State* g_state = nullptr;  // the active layer's state
}  // namespace

// On failure the half-built layer is destroyed on return, and the backend flags tell its
// destructor what to shut down.
std::unique_ptr<GuiLayer> GuiLayer::Create(Window& window, std::string* error) {
  std::unique_ptr<GuiLayer> layer(new GuiLayer());
  layer->window_ = &window;
  layer->state_ = std::make_unique<State>();
  State& s = *layer->state_;
  // ImGui's current context is global state, so the caller's is put back once setup is done.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  s.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  // Null file names keep ImGui from writing its settings and log files to disk.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  if (auto font = Font::Default()) {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    // Latin-1, dashes, quotes, bullets, the ellipsis, and the infinity sign of a frame-time overlay
    // that has not averaged anything yet.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0x221E, 0x221E, 0};
    // Glyphs are rasterised at 48 pixels and scaled from there; Button divides by the same 48.
    // ImGui keeps the pointer to the ranges until the atlas is built, hence the static array.
    s.font = io.Fonts->AddFontFromFileTTF(font->Path().c_str(), 48.0f, &cfg, ranges);
  }
  if (!s.font) s.font = io.Fonts->AddFontDefault();
  s.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.NativeWindow()), window.NativeContext());
  // The GL backend is tried only after SDL's succeeded, so glBackend alone means that both are
  // running.
  s.glBackend = s.sdlBackend && ImGui_ImplOpenGL3_Init("#version 300 es");
  ImGui::SetCurrentContext(previous);
  if (!s.glBackend) {
    if (error) *error = "Dear ImGui backends failed to start";
    return nullptr;
  }
  // Events can arrive while another context is current, so the listener switches to this layer's
  // context and back. It captures the context pointer, so it must be removed before that context
  // is destroyed.
  ImGuiContext* ctx = s.context;
  layer->listener_ = window.AddEventListener([ctx](const void* e) {
    ImGuiContext* keep = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(e));
    ImGui::SetCurrentContext(keep);
  });
  return layer;
}

// Teardown order matters: the listener goes first, then textures and backends while their context
// is still current, then the context itself.
GuiLayer::~GuiLayer() {
  if (!state_ || !state_->context) return;
  if (g_active == this) g_active = nullptr;
  if (window_) window_->RemoveEventListener(listener_);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(state_->context);
  for (auto& [image, texture] : state_->textures) glDeleteTextures(1, &texture.id);
  if (state_->glBackend) ImGui_ImplOpenGL3_Shutdown();
  if (state_->sdlBackend) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(state_->context);
  // If the destroyed context was the current one, null is set in place of a dangling pointer.
  ImGui::SetCurrentContext(previous == state_->context ? nullptr : previous);
}

void GuiLayer::BeginFrame(int width, int height, float deltaSeconds, const PointerState* pointer) {
  // The backends' NewFrame calls write their own size, time and mouse values into io. The
  // assignments below must therefore come after them, and before ImGui::NewFrame, which reads the
  // result.
  ImGui::SetCurrentContext(state_->context);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The pointer is the world's, whatever SDL's mouse did: one input path for the UI, the game and
  // the GUI.
  io.MousePos = pointer ? ImVec2(pointer->position.x, pointer->position.y) : ImVec2(-FLT_MAX, -FLT_MAX);
  // ImGui samples the button once per frame, so a tap within one frame is spread over two: frame N
  // reports down and sets releaseNext_, frame N+1 reports up, and the button sees its click then.
  bool down = pointer && pointer->held;
  if (releaseNext_) {
    down = false;
    releaseNext_ = false;
  } else if (pointer && pointer->down && pointer->up) {
    down = true;
    releaseNext_ = true;
  }
  // Clears what the SDL backend stored for the other buttons too; only the primary pointer reaches
  // the GUI, as button 0.
  for (bool& b : io.MouseDown) b = false;
  io.MouseDown[0] = down;
  // The target may be an offscreen framebuffer whose size differs from the window's.
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui requires a positive time step, so a delta of 0 (a paused clock, say) becomes 0.0001 s.
  io.DeltaTime = deltaSeconds > 1e-4f ? deltaSeconds : 1e-4f;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##sluice_gui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  g_active = this;
  g_state = state_.get();
  // Marks start cleared each frame; ImageButton sets them again and EndFrame deletes the textures
  // left unmarked.
  for (auto& [image, texture] : state_->textures) texture.used = false;
  g_font = state_->font;
  g_width = width;
  g_height = height;
}

void GuiLayer::EndFrame() {
  ImGui::End();
  // Pops the two style variables pushed in BeginFrame; the counts must match.
  ImGui::PopStyleVar(2);
  g_active = nullptr;
  g_state = nullptr;
  g_font = nullptr;
  g_width = g_height = 0;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // After drawing: this frame's images are still in use until then.
  for (auto it = state_->textures.begin(); it != state_->textures.end();) {
    if (it->second.used && !it->second.image.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.id);
    it = state_->textures.erase(it);
  }
}

bool Gui::IsActive() { return g_active != nullptr; }
int Gui::ScreenWidth() { return g_width; }
int Gui::ScreenHeight() { return g_height; }

// Splits the text into lines of coloured runs, measures each line, then places the block by
// anchor. It draws to the foreground list, so labels lie above buttons whatever the call order.
void Gui::Label(GuiRect rect, std::string_view text, float fontSize, Color color, TextAnchor anchor) {
  if (!g_active || fontSize <= 0 || text.empty()) return;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  ImFont* font = g_font;
  // Lines of runs, each run in its tag colour.
  std::vector<std::vector<ColoredRun>> lines(1);
  // A run may span lines: "ab\nc" puts "ab" on the current line and "c" on a new one. Empty pieces
  // are kept, so blank lines and a trailing newline still take up height.
  for (ColoredRun& run : ParseColorTags(text, color)) {
    size_t start = 0;
    for (size_t nl; (nl = run.text.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines.back().push_back({run.text.substr(start, nl - start), run.color});
      lines.emplace_back();
    }
    lines.back().push_back({run.text.substr(start), run.color});
  }
  std::vector<float> widths;
  for (auto& line : lines) {
    float w = 0;
    for (auto& r : line) w += font->CalcTextSizeA(fontSize, FLT_MAX, 0, r.text.c_str(), r.text.c_str() + r.text.size()).x;
    widths.push_back(w);
  }
  const float lineHeight = fontSize;
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  // The anchor value is read as row * 3 + column: 5 gives column 2 and row 1, right-aligned and
  // vertically centred.
  const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
  // Two lines at size 20 make a block of 40, so in a rect 100 high the middle row starts 30 down.
  // A block taller than the rect gets a negative offset and is clipped at both ends.
  float y = rect.y + (row == 0 ? 0 : row == 1 ? (rect.height - blockHeight) * 0.5f : rect.height - blockHeight);
  const ImVec4 clip(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
  for (size_t l = 0; l < lines.size(); ++l) {
    float x = rect.x + (column == 0 ? 0 : column == 1 ? (rect.width - widths[l]) * 0.5f : rect.width - widths[l]);
    for (auto& r : lines[l]) {
      const char* b = r.text.c_str();
      const char* e = b + r.text.size();
      dl->AddText(font, fontSize, ImVec2(x, y), ToImColor(r.color), b, e, 0, &clip);
      // Advances by the same measure used for the line widths, so runs join up and the alignment
      // holds.
      x += font->CalcTextSizeA(fontSize, FLT_MAX, 0, b, e).x;
    }
    y += lineHeight;
  }
}

// The caption doubles as the ImGui id, so buttons in one frame need different captions.
bool Gui::Button(GuiRect rect, std::string_view caption, float fontSize) {
  if (!g_active) return false;
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  ImGui::PushFont(g_font);
  // Scales the 48-pixel font to the requested size: 24 gives 0.5. The scale belongs to the shared
  // window, so it is reset after the button.
  ImGui::SetWindowFontScale(fontSize / 48.0f);
  std::string id(caption);
  bool clicked = ImGui::Button(id.c_str(), ImVec2(rect.width, rect.height));
  ImGui::SetWindowFontScale(1);
  ImGui::PopFont();
  return clicked;
}

bool Gui::ImageButton(GuiRect rect, const std::shared_ptr<const GuiImage>& image, std::string_view id) {
  // The sizes are widened to size_t before multiplying, so large dimensions do not overflow int.
  // The match also guarantees that the upload below reads only within the pixel buffer.
  if (!g_active || !g_state || !image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    return false;
  // Creates an entry with id 0 for an image not seen before, which leads to the upload below.
  GuiLayer::State::Texture& texture = g_state->textures[image.get()];
  if (texture.id && texture.image.lock() != image) {  // another image now lives at that address
    glDeleteTextures(1, &texture.id);
    texture.id = 0;
  }
  if (!texture.id) {
    // The caller's texture binding is saved and restored, so an upload in mid-frame does not
    // disturb other GL code.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    // No mipmaps are uploaded, and GL's default minifying filter would need them for the texture
    // to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    texture.image = image;
  }
  texture.used = true;
  ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
  // Scopes the button's id, so two buttons showing the same image stay distinct.
  ImGui::PushID(std::string(id).c_str());
  // The image is every background: no frame colour shows around or behind it.
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
  const bool clicked = ImGui::ImageButton(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture.id)),
                                          ImVec2(rect.width, rect.height), ImVec2(0, 0), ImVec2(1, 1), 0);
  ImGui::PopStyleColor(3);
  ImGui::PopID();
  return clicked;
}

}  // namespace sluice

#pragma once
// The immediate-mode GUI (Dear ImGui) for overlays and debug tools. The renderer runs one GUI frame
// after drawing the scene: it starts the frame, runs every component's OnGUI, then draws the result
// on top. Inside OnGUI, components use the calls below; elsewhere they do nothing.
//
// Coordinates are screen pixels from the top-left corner of the render target. The GUI's pointer is
// the world's primary pointer (Input): the real mouse and touch, and scripted pointers too, so a tool
// or a test can press a GUI button. A press and a release in one frame (a tap) is a click.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/text_layout.h"

namespace sluice {

class Window;
struct PointerState;

// Pixels the GUI can draw: RGBA with straight alpha, rows top to bottom, width x height x 4 bytes.
struct GuiImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
};

namespace Gui {
// True while a GUI frame is being built (inside OnGUI).
bool IsActive();
// Size in pixels of the target the GUI frame draws into ((0, 0) outside a GUI frame).
int ScreenWidth();
int ScreenHeight();
// Draws `text` in `rect` (clipped to it) at `fontSize` pixels in `color`, placed by `anchor`.
void Label(GuiRect rect, std::string_view text, float fontSize, Color color,
           TextAnchor anchor = TextAnchor::UpperLeft);
// A button showing a sprite-free rounded box with a caption; true on the frame it is clicked.
bool Button(GuiRect rect, std::string_view caption, float fontSize);
// A captionless button whose normal, hover and pressed backgrounds are `image`, stretched over
// `rect`; true on the frame it is clicked. The image is uploaded as a texture the first frame it is
// drawn and kept while it is drawn every frame (a frame without it releases the texture); an image
// that is empty or whose pixels do not match its size draws nothing. `id` tells buttons apart.
bool ImageButton(GuiRect rect, const std::shared_ptr<const GuiImage>& image, std::string_view id);
}  // namespace Gui

// The GUI context of one renderer: its ImGui context and the SDL / OpenGL ES 3 backends.
class GuiLayer {
 public:
  // Needs the window's GL context current. nullptr (and an error) if the GUI cannot start.
  static std::unique_ptr<GuiLayer> Create(Window& window, std::string* error = nullptr);
  ~GuiLayer();
  GuiLayer(const GuiLayer&) = delete;
  GuiLayer& operator=(const GuiLayer&) = delete;

  // Starts a GUI frame for a target of this size in pixels (drawn with the currently bound target),
  // with the frame's primary pointer (none: the GUI sees no pointer).
  void BeginFrame(int width, int height, float deltaSeconds, const PointerState* pointer);
  // Builds and draws the frame's GUI into the current target.
  void EndFrame();

  struct State;  // the ImGui context, the backends and the images' textures (gui.cpp)

 private:
  GuiLayer() = default;
  std::unique_ptr<State> state_;
  Window* window_ = nullptr;
  int listener_ = 0;
  bool releaseNext_ = false;  // a tap came in one frame: its release goes to the next GUI frame
};

}  // namespace sluice

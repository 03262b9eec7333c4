#pragma once
// The immediate-mode GUI (Dear ImGui) for overlays and debug tools. The renderer runs one GUI frame
// after drawing the scene: it starts the frame, runs every component's OnGUI, then draws the result
// on top. Inside OnGUI, components use the calls below; elsewhere they do nothing.
//
// Coordinates are screen pixels from the top-left corner of the render target.

#include <memory>
#include <string_view>

#include "engine/math.h"
#include "engine/render/text_layout.h"

namespace sluice {

class Window;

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
}  // namespace Gui

// The GUI context of one renderer: its ImGui context and the SDL / OpenGL ES 3 backends.
class GuiLayer {
 public:
  // Needs the window's GL context current. nullptr (and an error) if the GUI cannot start.
  static std::unique_ptr<GuiLayer> Create(Window& window, std::string* error = nullptr);
  ~GuiLayer();
  GuiLayer(const GuiLayer&) = delete;
  GuiLayer& operator=(const GuiLayer&) = delete;

  // Starts a GUI frame for a target of this size in pixels (drawn with the currently bound target).
  void BeginFrame(int width, int height, float deltaSeconds);
  // Builds and draws the frame's GUI into the current target.
  void EndFrame();

 private:
  GuiLayer() = default;
  struct State;
  std::unique_ptr<State> state_;
  Window* window_ = nullptr;
  int listener_ = 0;
};

}  // namespace sluice

#pragma once
// Window: the SDL window with its OpenGL ES 3.0 context. With SDL_VIDEODRIVER=offscreen (or no
// display) the same code gets an EGL context with no visible window; screenshots then render into a
// framebuffer object of the renderer (see render/renderer.h).
//
// One window per renderer; the window must outlive the renderer that draws into it (the renderer
// owns it, see Renderer::Attach). A hidden window's SDL window and context are kept when it closes
// and reused by the next hidden window (contexts are slow to make and not fully freed by Mesa); the
// renderer deletes the GL objects it made. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sluice {

class Input;

struct WindowOptions {
  std::string title = "Sluice";
  int width = 540;            // window size in screen coordinates
  int height = 960;
  bool resizable = true;
  bool hidden = false;        // no visible window (screenshots, tests, benchmarks)
  bool vsync = false;         // the app loop paces frames itself
};

// Input and window events, in drawable pixels from the top-left corner.
struct WindowEvent {
  enum Type { Quit, Resized, PointerDown, PointerUp, PointerMove, Key };
  Type type;
  float x = 0, y = 0;         // pointer position; Resized: the new drawable size
  int key = 0;                // Key: the SDL key code (letters are their lowercase ASCII)
};

class Window {
 public:
  // Opens a window and its context; nullptr with `error` set when SDL video, the window or an
  // OpenGL ES 3.0 context is not available.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable (default framebuffer), pixels.
  int DrawableWidth() const;
  int DrawableHeight() const;
  // Name of the SDL video driver ("x11", "wayland", "offscreen").
  std::string VideoDriver() const;
  bool IsHidden() const { return hidden_; }

  // Makes this window's context current (after another window's was).
  void MakeCurrent();
  void Swap();

  // Reads the pending events (non-blocking). Every raw event also goes to the listeners first.
  std::vector<WindowEvent> PollEvents();
  // Receives each SDL_Event* before translation (the immediate-mode GUI, the Input system). Returns
  // an id for RemoveEventListener.
  int AddEventListener(std::function<void(const void* sdlEvent)> listener);
  void RemoveEventListener(int id);
  // Hands every mouse, touch and back-key event to `input` (which must outlive the window or be
  // unhooked with RemoveEventListener).
  int FeedInput(Input& input);

  // Backend objects for the engine's GL and GUI code (SDL_Window*, SDL_GLContext).
  void* NativeWindow() const { return window_; }
  void* NativeContext() const { return context_; }

 private:
  Window() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool hidden_ = false;
  std::vector<std::pair<int, std::function<void(const void*)>>> listeners_;
  int nextListener_ = 1;
};

}  // namespace sluice

#include "engine/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/log.h"

namespace sluice {

namespace {
// Hidden windows and their contexts are kept for the next hidden window instead of being destroyed:
// making a context costs tens of milliseconds on a software rasterizer, and Mesa does not free all of
// a destroyed context's memory (which would show as leaks in sanitized test runs).
struct Spare {
  SDL_Window* window;
  SDL_GLContext context;
};
std::vector<Spare>& Spares() {
  static std::vector<Spare> spares;
  return spares;
}

// LeakSanitizer looks for leaks at exit, after SDL's eglTerminate has unloaded Mesa's driver: what
// the driver still holds in its globals then looks leaked, and its stacks name no module, so no
// suppression can match them. Keeping the driver loaded keeps that memory reachable and the driver's
// name on its stacks (the asan preset's LSan suppressions, scripts/lsan.supp, match the driver's own
// leaks by it). Only sanitized builds do this.
void KeepGraphicsDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
  // Without a display, use the offscreen EGL driver directly instead of failing through the others.
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
  if (o.hidden && !Spares().empty()) {
    Spare spare = Spares().back();
    Spares().pop_back();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the spare still holds its own reference
    SDL_SetWindowSize(spare.window, o.width, o.height);
    SDL_SetWindowTitle(spare.window, o.title.c_str());
    SDL_GL_MakeCurrent(spare.window, spare.context);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    std::unique_ptr<Window> win(new Window());
    win->window_ = spare.window;
    win->context_ = spare.context;
    win->hidden_ = true;
    return win;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
  if (!w) {
    std::string why = std::string("window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    std::string why = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  SDL_GL_MakeCurrent(w, ctx);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  KeepGraphicsDriverLoaded();
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
  win->hidden_ = o.hidden;
  return win;
}

Window::~Window() {
  if (hidden_ && window_ && context_) {
    Spares().push_back({static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)});
    return;
  }
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return h;
}

std::string Window::VideoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

void Window::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

int Window::AddEventListener(std::function<void(const void*)> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Window::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

int Window::FeedInput(Input& input) {
  return AddEventListener([&input](const void* e) { input.HandleEvent(*static_cast<const SDL_Event*>(e)); });
}

std::vector<WindowEvent> Window::PollEvents() {
  std::vector<WindowEvent> out;
  SDL_Window* win = static_cast<SDL_Window*>(window_);
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  SDL_GL_GetDrawableSize(win, &dw, &dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1, sy = wh > 0 ? static_cast<float>(dh) / wh : 1;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(&e);
    switch (e.type) {
      case SDL_QUIT: out.push_back({WindowEvent::Quit}); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SDL_GL_GetDrawableSize(win, &dw, &dh);
          out.push_back({WindowEvent::Resized, static_cast<float>(dw), static_cast<float>(dh)});
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.push_back({WindowEvent::Quit});
        }
        break;
      // Touches arrive as synthesized left-button mouse events too (SDL's default), which makes the
      // first finger the primary pointer.
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::PointerDown : WindowEvent::PointerUp,
                         e.button.x * sx, e.button.y * sy});
        break;
      case SDL_MOUSEMOTION: out.push_back({WindowEvent::PointerMove, e.motion.x * sx, e.motion.y * sy}); break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) {
          WindowEvent k{WindowEvent::Key};
          k.key = e.key.keysym.sym;
          out.push_back(k);
        }
        break;
      default: break;
    }
  }
  return out;
}

}  // namespace sluice

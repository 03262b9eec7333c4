/*
 * Keeps a screen size per world and converts points between screen pixels and world space for
 * orthographic cameras. Both conversions start from the viewport's pixel rectangle, which is
 * computed afresh from the world's current screen size. Enabled cameras of all worlds share one
 * list: enabling appends, disabling and destruction remove, and the main camera lookup scans it
 * for the current world.
 */
#include "engine/camera.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/world.h"

namespace sluice {

namespace {
struct ScreenSize {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
};

// Reading a world's size leaves its context as it was: a world that never set one has the default.
ScreenSize SizeOf(const EngineContext& context) {
  const ScreenSize* s = context.Find<ScreenSize>();
  return s ? *s : ScreenSize{};
}

void SetSizeIn(EngineContext& context, int width, int height) {
  ScreenSize& s = context.Get<ScreenSize>();
  s.width = std::max(1, width);
  s.height = std::max(1, height);
}

// Enabled cameras in the order they were enabled (all worlds; Main() filters by world).
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

int Screen::Width() { return SizeOf(EngineContext::Current()).width; }
int Screen::Height() { return SizeOf(EngineContext::Current()).height; }
void Screen::SetSize(int width, int height) { SetSizeIn(EngineContext::Current(), width, height); }

int Screen::Width(const World& world) { return SizeOf(world.Context()).width; }
int Screen::Height(const World& world) { return SizeOf(world.Context()).height; }
void Screen::SetSize(World& world, int width, int height) { SetSizeIn(world.Context(), width, height); }

void ViewportRect::Fields(FieldTable<ViewportRect>& t) {
  t.Field("x", &ViewportRect::x).Field("y", &ViewportRect::y).Field("z", &ViewportRect::z).Field("w", &ViewportRect::w);
}

Camera::PixelRect Camera::Pixels() const {
  const float sw = static_cast<float>(Screen::Width(GetWorld())), sh = static_cast<float>(Screen::Height(GetWorld()));
  PixelRect r;
  r.x = viewportRect.x * sw;
  r.w = std::max(1e-3f, viewportRect.z * sw);
  // The floor on width and height keeps the divisions in Aspect and both conversions finite for a
  // viewport of zero size.
  r.h = std::max(1e-3f, viewportRect.w * sh);
  // The viewport is measured from the bottom and pixels from the top. On a 1920-pixel screen, y =
  // 0.25 and w = 0.5 give a top edge at 1920 - 0.75 * 1920 = 480.
  r.y = sh - (viewportRect.y + viewportRect.w) * sh;
  return r;
}

float Camera::Aspect() const {
  PixelRect r = Pixels();
  return r.w / r.h;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const PixelRect r = Pixels();
  // u and v run from -1 to 1 across the viewport, with v flipped because pixel y grows downward.
  // At full width 1080, x = 810 gives u = 0.5.
  const float u = (screen.x - r.x) / r.w * 2 - 1;
  const float v = 1 - (screen.y - r.y) / r.h * 2;
  const Vec2 local = Rotate({u * orthographicSize * (r.w / r.h), v * orthographicSize}, Owner().RotationZ());
  const Vec3 eye = Owner().Position();
  return {eye.x + local.x, eye.y + local.y, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const PixelRect r = Pixels();
  const Vec3 eye = Owner().Position();
  // Turning by the negative angle undoes the rotation that ScreenToWorldPoint applies.
  const Vec2 local = Rotate(world.xy() - eye.xy(), -Owner().RotationZ());
  const float halfH = orthographicSize > 1e-12f ? orthographicSize : 1e-12f;
  const float u = local.x / (halfH * (r.w / r.h)), v = local.y / halfH;
  return {r.x + (u + 1) * 0.5f * r.w, r.y + (1 - v) * 0.5f * r.h, world.z - eye.z};
}

Camera* Camera::Main() {
  World* w = World::Current();
  if (!w) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : Enabled()) {
    if (&c->GetWorld() != w) continue;
    // A tagged camera wins at once, wherever it stands in the list; `first` is just the fallback.
    if (c->Owner().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

// The list holds raw pointers, so a camera must leave it before its memory goes. Removing one that
// is not listed does nothing.
Camera::~Camera() { OnDisable(); }

void Camera::OnEnable() {
  auto& list = Enabled();
  // The search prevents a second entry. Appending keeps the enabling order on which Main's
  // fallback depends.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Camera::Fields(FieldTable<Camera>& t) {
  t.Field("orthographicSize", &Camera::orthographicSize)
      .Field("depth", &Camera::depth)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("viewportRect", &Camera::viewportRect);
}

SLUICE_REGISTER_COMPONENT(Camera);

}  // namespace sluice

#include "engine/ui/ui_root.h"

#include <algorithm>

#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {

Vec2 UiRoot::ColumnFor(Vec2 screenPx) const {
  // A hair of tolerance, so that a 9:16 screen whose sides round a pixel apart gets no bars.
  constexpr float kTolerance = 1.001f;
  if (!(columnAspect > 0) || screenPx.y <= 0 || screenPx.x <= screenPx.y * columnAspect * kTolerance) return screenPx;
  return {screenPx.y * columnAspect, screenPx.y};
}

float UiRoot::ScaleFor(Vec2 screenPx) const {
  const Vec2 column = ColumnFor(screenPx);
  const float sx = referenceSize.x > 0 ? column.x / referenceSize.x : 1.0f;
  const float sy = referenceSize.y > 0 ? column.y / referenceSize.y : 1.0f;
  float s = 1;
  switch (scaleMode) {
    case UiScaleMode::Fit: s = std::min(sx, sy); break;
    case UiScaleMode::MatchWidth: s = sx; break;
    case UiScaleMode::MatchHeight: s = sy; break;
  }
  return s > 0 ? s : 1.0f;
}

Vec2 UiRoot::CanvasSizeFor(Vec2 screenPx) const { return ColumnFor(screenPx) / ScaleFor(screenPx); }

Vec2 UiRoot::CanvasToScreen(Vec2 c, Vec2 screenPx) const {
  const float s = ScaleFor(screenPx);
  // The minus flips y: on a 1080x1920 screen at scale 1, canvas (0, 960) becomes pixel (540, 0).
  return {screenPx.x * 0.5f + c.x * s, screenPx.y * 0.5f - c.y * s};
}

Vec2 UiRoot::ScreenToCanvas(Vec2 p, Vec2 screenPx) const {
  const float s = ScaleFor(screenPx);
  return {(p.x - screenPx.x * 0.5f) / s, (screenPx.y * 0.5f - p.y) / s};
}

void UiRoot::OnEnable() { UiSystem::Of(GetWorld()).Register(this); }

void UiRoot::OnDisable() {
  // No system is made here: a world being torn down must not gain one.
  if (UiSystem* s = GetWorld().GetSystem<UiSystem>()) s->Unregister(this);
}

SLUICE_REGISTER_COMPONENT(UiRoot);

}  // namespace sluice

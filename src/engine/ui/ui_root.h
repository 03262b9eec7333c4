#pragma once
// UiRoot: the canvas of a screen-space UI tree. Its subtree is laid out in reference pixels (a
// portrait 1080x1920 design by default, y up, origin at the screen's centre) and scaled to the screen.
//
// Scale modes (pixels per reference pixel):
//   Fit         - the smaller of width and height ratios: the whole reference area is always on screen
//                 (on a phone taller than 9:16 this matches the width; on a wider window the height).
//                 The default.
//   MatchWidth  - screen width / reference width; the canvas height follows the screen's aspect.
//   MatchHeight - screen height / reference height.
// The canvas itself is the rect that UI objects anchor to: the whole screen, in reference pixels, so an
// object anchored at (0.5, 1) sits at the top edge whatever the aspect.
//
// Several roots may exist; sortingOrder orders them (higher drawn later and hit first; equal orders in
// the order they were enabled).

#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

enum class UiScaleMode { Fit, MatchWidth, MatchHeight };
SLUICE_ENUM(UiScaleMode, {"Fit", UiScaleMode::Fit}, {"MatchWidth", UiScaleMode::MatchWidth},
            {"MatchHeight", UiScaleMode::MatchHeight});

class UiRoot : public Component {
  SLUICE_COMPONENT(UiRoot)
 public:
  Vec2 referenceSize{1080, 1920};
  UiScaleMode scaleMode = UiScaleMode::Fit;
  int sortingOrder = 0;

  // Screen pixels per reference pixel on a screen of `screenPx` pixels.
  float ScaleFor(Vec2 screenPx) const;
  // The canvas rect's size in reference pixels (the screen divided by the scale).
  Vec2 CanvasSizeFor(Vec2 screenPx) const;
  // Canvas point (reference pixels, y up, centre origin) to screen pixels (y down, top-left origin)
  // and back.
  Vec2 CanvasToScreen(Vec2 canvas, Vec2 screenPx) const;
  Vec2 ScreenToCanvas(Vec2 screen, Vec2 screenPx) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Fields(FieldTable<UiRoot>& t) {
    t.Field("referenceSize", &UiRoot::referenceSize).Field("scaleMode", &UiRoot::scaleMode)
     .Field("sortingOrder", &UiRoot::sortingOrder);
  }
};

}  // namespace sluice

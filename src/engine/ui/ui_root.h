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
// The column: on a screen wider than `columnAspect` (width / height; 9:16 by default, the design's own
// shape) the canvas is a centred column of that aspect and the full screen height, so screens sit in
// the middle of a desktop window or a tablet and nothing of the UI draws or can be touched on the
// bars beside it (the root's subtree is clipped to the column). Taller screens (9:20, 9:21) use the
// full width. 0 turns the column off: the canvas is always the whole screen.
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
  float columnAspect = kDefaultColumnAspect;

  static constexpr float kDefaultColumnAspect = 9.0f / 16.0f;

  // The size in screen pixels of the part of a `screenPx` screen that the canvas covers, centred on
  // the screen: the screen itself, or the column on a screen wider than columnAspect.
  Vec2 ColumnFor(Vec2 screenPx) const;
  // The column is narrower than the screen (its bars are outside the UI).
  bool HasBarsOn(Vec2 screenPx) const { return ColumnFor(screenPx).x < screenPx.x; }
  // Screen pixels per reference pixel on a screen of `screenPx` pixels (of its column).
  float ScaleFor(Vec2 screenPx) const;
  // The canvas rect's size in reference pixels (the column divided by the scale).
  Vec2 CanvasSizeFor(Vec2 screenPx) const;
  // Canvas point (reference pixels, y up, centre origin) to screen pixels (y down, top-left origin)
  // and back.
  Vec2 CanvasToScreen(Vec2 canvas, Vec2 screenPx) const;
  Vec2 ScreenToCanvas(Vec2 screen, Vec2 screenPx) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Fields(FieldTable<UiRoot>& t) {
    t.Field("referenceSize", &UiRoot::referenceSize).Field("scaleMode", &UiRoot::scaleMode)
     .Field("sortingOrder", &UiRoot::sortingOrder).Field("columnAspect", &UiRoot::columnAspect).Range(0, 100);
  }
};

}  // namespace sluice

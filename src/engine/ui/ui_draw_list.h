#pragma once
// The UI's drawing as plain data: every visible widget of every UiRoot of a world, in screen pixels,
// with its final colour and clip. The renderer draws the list over the scene; tests read it.
//
// Coordinates: screen pixels, origin at the top-left, y down; a rect's (x, y) is its top-left corner.
// Colours are straight alpha with every alpha above them (panels, widget alphas) multiplied in.
// `order` increases in drawing order across quads and texts together (roots by sortingOrder, then
// hierarchy order; on one object its sprite before its label).

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/color_tags.h"
#include "engine/render/text_layout.h"
#include "engine/ui/ui_layout.h"

namespace sluice {

class World;

struct UiQuad {
  UiRectF rect;
  std::string sprite;  // atlas sprite name; empty: a plain rectangle of `color`
  Color color;
  bool clipped = false;
  UiRectF clip;        // screen pixels; applies when clipped
  int order = 0;
};

struct UiText {
  UiRectF rect;
  std::string text;                // as authored, with its colour tags
  std::vector<ColoredRun> runs;    // the text split by its tags, alpha multiplied in
  float size = 0;                  // em size, screen pixels
  Color color;                     // colour before the first tag, alpha multiplied in
  TextAnchor anchor = TextAnchor::MiddleCenter;  // where the block sits in `rect`
  bool wrap = true;                // wrap lines at the rect's width
  bool clipped = false;
  UiRectF clip;
  int order = 0;
};

struct UiDrawList {
  std::vector<UiQuad> quads;  // each list is in drawing order
  std::vector<UiText> texts;
  void Clear() { quads.clear(); texts.clear(); }
};

// Collects the UI of `world` for a screen of `screenPx` pixels. Widgets with nothing to show (zero
// alpha, zero size, empty text) are left out.
void CollectUiDrawList(World& world, Vec2 screenPx, UiDrawList& out);
// The same for the screen size of the world's UiSystem.
void CollectUiDrawList(World& world, UiDrawList& out);

}  // namespace sluice

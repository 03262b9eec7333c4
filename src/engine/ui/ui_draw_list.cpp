/*
 * Walks the UI roots in sorted order and flattens their visible sprites and labels into quads and
 * texts in screen pixels. VisitUi supplies laid-out nodes with their combined alpha and clip;
 * rects then pass through ToScreen and colours through Tinted. A single counter runs through all
 * roots, so quads and texts can be interleaved again when drawn.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {

namespace {

UiRectF ToScreen(const UiRoot& root, const UiRectF& canvas, Vec2 screen) {
  // Canvas y grows upwards: its top edge (max y) becomes the screen rect's top.
  const Vec2 tl = root.CanvasToScreen({canvas.x, canvas.y + canvas.h}, screen);
  const Vec2 br = root.CanvasToScreen({canvas.x + canvas.w, canvas.y}, screen);
  return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

// The combined alpha is clamped before it multiplies, so 1.5 counts as 1 and cannot make a
// half-transparent colour more opaque.
Color Tinted(Color c, Color tint, float alpha) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, Clamp01(c.a * tint.a * Clamp01(alpha))};
}

}  // namespace

void CollectUiDrawList(World& world, Vec2 screen, UiDrawList& out) {
  out.Clear();
  const UiSystem* ui = world.GetSystem<UiSystem>();
  if (!ui) return;  // no root was ever enabled in this world
  int order = 0;
  for (UiRoot* root : ui->SortedRoots()) {
    const float s = root->ScaleFor(screen);
    VisitUi(*root, screen, [&](const UiNode& n) {
      if (n.alpha <= 0) return false;  // nothing beneath can show
      // Returning true continues the walk: an object without area draws nothing itself, but its
      // children may.
      if (n.size.x == 0 || n.size.y == 0) return true;
      const UiRectF rect = ToScreen(*root, n.Rect(), screen);
      const UiRectF clip = n.clipped ? ToScreen(*root, n.clip, screen) : UiRectF{};
      if (n.clipped && (clip.w <= 0 || clip.h <= 0)) return true;
      Color tint;
      // The tint is local to this node, so a pressed button colours the sprites and labels on its
      // own object and not those beneath it.
      if (const Button* b = n.object->GetComponent<Button>(); b && b->IsPressed()) tint = b->pressedTint;
      for (auto& c : n.object->Components()) {
        if (!c->IsEnabled()) continue;
        if (auto* sp = dynamic_cast<UiSprite*>(c.get())) {
          UiQuad q;
          q.rect = rect;
          q.sprite = sp->sprite;
          q.color = Tinted(sp->color, tint, n.alpha);
          // Skipped before `order` is taken, so invisible widgets leave no gaps in the numbering.
          if (q.color.a <= 0) continue;
          q.clipped = n.clipped;
          q.clip = clip;
          q.order = order++;
          out.quads.push_back(std::move(q));
        } else if (auto* lb = dynamic_cast<UiLabel*>(c.get())) {
          UiText t;
          t.rect = rect;
          t.text = lb->text;
          t.color = Tinted(lb->color, tint, n.alpha);
          if (t.color.a <= 0 || lb->text.empty()) continue;
          t.runs = ParseColorTags(lb->text, t.color);
          if (t.runs.empty()) continue;
          // A font size of 20 at root scale 2 and node scale 0.5 gives 20 pixels; the absolute
          // value keeps the size positive when the node is mirrored.
          t.size = lb->fontSize * s * std::abs(n.scale.y);
          t.anchor = lb->alignment;
          t.wrap = lb->wrap;
          t.clipped = n.clipped;
          t.clip = clip;
          t.order = order++;
          out.texts.push_back(std::move(t));
        }
      }
      return true;
    });
  }
}

void CollectUiDrawList(World& world, UiDrawList& out) {
  CollectUiDrawList(world, UiSystem::Of(world).ScreenSize(), out);
}

}  // namespace sluice

#pragma once
// RenderTest: draws a chain of points as straight line pieces, one line renderer per gap: every frame
// line renderer i runs from the world position of point i to that of point i + 1. `trans` holds one
// point more than `renders`; a gap with a point or a renderer gone is skipped, and a renderer with
// fewer than two positions gets two.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/line_renderer.h"

namespace sluice {

class RenderTest : public Component {
  SLUICE_COMPONENT(RenderTest)
 public:
  // Authored: the chain's points, in order.
  std::vector<Ref<GameObject>> trans;
  // Authored: renderer i draws the gap between points i and i + 1.
  std::vector<Ref<LineRenderer>> renders;

  void Update() override;

  static void Fields(FieldTable<RenderTest>& t) {
    t.Field("trans", &RenderTest::trans).Field("renders", &RenderTest::renders);
  }
};

}  // namespace sluice

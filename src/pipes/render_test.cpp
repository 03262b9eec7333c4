/*
 * Reads both ends of each gap again every frame, so the lines follow moving points.
 */
#include "pipes/render_test.h"

#include "engine/game_object.h"

namespace sluice {

void RenderTest::Update() {
  // Adding to i avoids subtracting from an unsigned size, which would wrap for empty trans.
  for (size_t i = 0; i < renders.size() && i + 1 < trans.size(); ++i) {
    LineRenderer* r = renders[i].Get();
    GameObject* from = trans[i].Get();
    GameObject* to = trans[i + 1].Get();
    if (!r || !from || !to) continue;
    if (r->PositionCount() < 2) r->SetPositionCount(2);
    r->SetPosition(0, from->Position());
    r->SetPosition(1, to->Position());
  }
}

SLUICE_REGISTER_COMPONENT(RenderTest);

}  // namespace sluice

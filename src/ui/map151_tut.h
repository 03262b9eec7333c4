#pragma once
// Map151_Tut: a level piece that shows two pointer graphics by the state of two mouths: tut1 while
// mouth1 is not connected, tut2 once both mouth1 and mouth2 are connected; both off in a hint copy of
// the level. Checked after every frame's updates.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class Map;
class WaterMouth;

class Map151_Tut : public Component {
  SLUICE_COMPONENT(Map151_Tut)
 public:
  // ---- authored ----
  Ref<GameObject> tut1, tut2;
  Ref<WaterMouth> mouth1, mouth2;
  // The enclosing level, found among the parents on creation.
  Ref<Map> map;

  void Awake() override;
  void LateUpdate() override;

  static void Fields(FieldTable<Map151_Tut>& t);
};

}  // namespace sluice

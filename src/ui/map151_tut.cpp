/*
 * Recomputes both pointers every frame, so a mouth that disconnects brings tut1 back; with only
 * mouth1 connected, neither shows.
 */
#include "ui/map151_tut.h"

#include "core/map.h"
#include "engine/game_object.h"
#include "liquid/water_mouth.h"

namespace sluice {

void Map151_Tut::Awake() { map = Owner().GetComponentInParent<Map>(true); }

void Map151_Tut::LateUpdate() {
  // An unset mouth counts as not connected, so without mouth1 tut1 stays on outside a hint copy.
  const bool first = mouth1 && mouth1->isConnect();
  const bool second = mouth2 && mouth2->isConnect();
  bool show1 = !first, show2 = first && second;
  if (map && map->isHint) show1 = show2 = false;
  if (GameObject* t = tut1.Get()) t->SetActive(show1);
  if (GameObject* t = tut2.Get()) t->SetActive(show2);
}

void Map151_Tut::Fields(FieldTable<Map151_Tut>& t) {
  t.Field("tut1", &Map151_Tut::tut1).Field("tut2", &Map151_Tut::tut2).Field("mouth1", &Map151_Tut::mouth1)
      .Field("mouth2", &Map151_Tut::mouth2);
}

SLUICE_REGISTER_COMPONENT(Map151_Tut);

}  // namespace sluice

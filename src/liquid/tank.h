#pragma once
// Tank: holds an authored list of droplets and nothing else; it has no behaviour of its own.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class GiotNuoc;

class Tank : public Component {
  SLUICE_COMPONENT(Tank)
 public:
  std::vector<Ref<GiotNuoc>> giotNuocs;

  static void Fields(FieldTable<Tank>& t);
};

}  // namespace sluice

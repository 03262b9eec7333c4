#pragma once
// TutorialController: the scripted introduction played on the very first start. The newest instance
// registers in Instance (an older one is destroyed). This file holds the registration and the entry
// point the game controller calls; the scripted sequence comes with the tutorial's own work, and
// until then StartTutorial only writes "StartTutorial" to the debug log.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class TutorialController : public Component {
  SLUICE_COMPONENT(TutorialController)
 public:
  static Ref<TutorialController> Instance;

  void Awake() override;
  void StartTutorial();
  void CallEndTut() {}
};

}  // namespace sluice

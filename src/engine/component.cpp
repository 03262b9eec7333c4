/*
 * Implements a component's own enable switch and its sequence calls by handing the work to the
 * owner's world. The flags stored in the component decide whether the world and the handlers need
 * to hear of a change.
 */
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

Component::~Component() {
  // The slot test also covers a component that is not running but still holds a start slot.
  if (owner_ && (running_ || startSlot_ >= 0)) owner_->world_->ComponentBecameInactive(this);
  if (owner_) owner_->world_->StopAllSequences(this);
}

World& Component::GetWorld() const { return owner_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Here just the flag is recorded. TemplateBuild relies on this when it disables a component that
  // has no owner yet.
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy_ || !awoken_) return;
  if (enabled && !running_) {
    owner_->world_->ComponentBecameActive(this);
    OnEnable();
  } else if (!enabled && running_) {
    owner_->world_->ComponentBecameInactive(this);
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy_ && !destroyed_;
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  if (!owner_ || !owner_->activeInHierarchy_ || destroyed_) {
    Log::Error("Coroutine couldn't be started because the game object '" + (owner_ ? owner_->Name() : std::string()) +
               "' is inactive!");
    return {};
  }
  return owner_->world_->StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
  if (owner_) owner_->world_->StopSequence(this, handle);
}

void Component::StopAllSequences() {
  if (owner_) owner_->world_->StopAllSequences(this);
}

}  // namespace sluice

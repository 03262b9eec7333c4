#pragma once
// Component: behaviour attached to a scene object, called by the engine at fixed points of the frame
// (see docs/frame.md). A component is owned by its GameObject and created with
// GameObject::AddComponent<T>().

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/sequence.h"

namespace sluice {

class GameObject;
class World;
class Collider;
struct Collision;

// Which handlers a component type overrides; the world calls only those (see AddComponent).
enum HandlerBits : uint32_t {
  kHasUpdate = 1u << 0,
  kHasLateUpdate = 1u << 1,
  kHasFixedUpdate = 1u << 2,
  kHasOnGui = 1u << 3,
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject& Owner() const { return *owner_; }
  GameObject* OwnerPtr() const { return owner_; }
  World& GetWorld() const;

  // Registered type name ("Map", "WaterMouth"); set by SLUICE_COMPONENT.
  virtual const char* TypeName() const { return "Component"; }

  // The component's own switch; it runs only while enabled and its object is active in hierarchy.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in hierarchy.
  bool IsActiveAndEnabled() const;

  // Timed sequences (C++20 coroutines returning Sequence). Starting runs the sequence at once up to
  // its first wait. Starting on an inactive object logs an error and returns an empty handle.
  // A sequence ends when stopped, when its object is deactivated, or when this component is destroyed;
  // a sequence whose owner is gone is never resumed.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  // Lifecycle handlers. Awake: once, when the object is first active in hierarchy. OnEnable /
  // OnDisable: each time the component becomes / stops being active-and-enabled. Start: once, before
  // the first Update. OnDestroy: when the component or its object is destroyed (only if Awake ran).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  // Immediate-mode GUI pass (drawn by the renderer after the scene).
  virtual void OnGUI() {}

  // Physics reports, delivered on the main thread after the physics step.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  // A particle of the particle effect on `emitter` touched this object's collider.
  virtual void OnParticleCollision(GameObject& emitter) { (void)emitter; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  uint32_t handlers_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;  // currently counted as active-and-enabled (OnEnable delivered)
  bool destroyed_ = false;
  int slots_[4] = {-1, -1, -1, -1};  // index in the world's per-phase lists
  int startSlot_ = -1;
};

namespace detail {
template <class T>
constexpr uint32_t HandlerBitsOf() {
  uint32_t bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= kHasUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= kHasLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= kHasFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) bits |= kHasOnGui;
  return bits;
}
}  // namespace detail

}  // namespace sluice

// Declares a component's registered type name. Put it first in the class body.
#define SLUICE_COMPONENT(T)                                          \
 public:                                                             \
  static constexpr const char* kTypeName = #T;                       \
  const char* TypeName() const override { return kTypeName; }        \
                                                                     \
 private:

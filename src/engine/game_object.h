#pragma once
// GameObject: a node of the scene tree. It has a name, a tag, a layer, an active flag, a parent and
// ordered children, a transform, and owns its components. Objects are made by World::CreateObject
// (or by instantiating a document) and destroyed with World::Destroy / DestroyImmediate.
//
// Transform: local position (Vec3), Euler rotation in degrees (only z takes part in the transform;
// x and y are kept for authored data), local scale. The game plays in the x-y plane and z is depth.

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace sluice {

class Scene;
class World;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  World& GetWorld() const { return *world_; }
  Scene* GetScene() const;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  // Physics layer index (0..31); names are mapped by the physics configuration.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  // Own flag, and the effective one (own flag of this object and every ancestor).
  bool IsActiveSelf() const { return activeSelf_; }
  bool IsActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs Awake / OnEnable / OnDisable on the affected subtree at once.
  void SetActive(bool active);

  GameObject* Parent() const { return parent_; }
  // Moves this object under `parent` (nullptr: to the root of its scene), appended last.
  // With keepWorld the world position, rotation and scale are kept.
  void SetParent(GameObject* parent, bool keepWorld = true);
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  GameObject* Child(size_t i) const { return children_[i].get(); }
  int SiblingIndex() const;
  // Direct child by name, or a path of names separated by '/'.
  GameObject* Find(const std::string& path) const;
  bool IsChildOf(const GameObject* ancestor) const;

  // --- transform ---
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e);
  float LocalRotationZ() const { return localEuler_.z; }
  void SetLocalRotationZ(float degrees) { SetLocalEulerAngles({localEuler_.x, localEuler_.y, degrees}); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  // World rotation about z in degrees.
  float RotationZ() const;
  Vec3 EulerAngles() const { return {localEuler_.x, localEuler_.y, RotationZ()}; }
  void SetRotationZ(float degrees);
  void SetEulerAngles(Vec3 e) { SetRotationZ(e.z); }
  // Scale as seen in world space (products of the ancestors' scales).
  Vec3 LossyScale() const;
  // World-space directions of the local x and y axes, unit length.
  Vec3 Right() const;
  Vec3 Up() const;
  // Points the local x axis along the world direction (only its x-y part is used).
  void SetRight(Vec3 direction);
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 InverseTransformDirection(Vec3 world) const;
  // Increases whenever this object's world transform may have changed (own or an ancestor's move).
  uint32_t TransformVersion() const { return transformVersion_; }
  // Increases whenever any object's TransformVersion does (process-wide), so a system can tell in
  // O(1) that nothing has moved since it last looked.
  static uint64_t AnyTransformVersion();

  // --- components ---
  template <class T, class... A>
  T* AddComponent(A&&... args);
  // First component of type T on this object (active or not), or nullptr.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Nearest T on this object or an ancestor. Unless includeInactive, only active objects count.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // First T on this object or a descendant in hierarchy order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  // Every T on this object and its descendants in hierarchy order: depth first, a node before its
  // children, children in order. Unless includeInactive, objects inactive in hierarchy are skipped.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Adds an already constructed component (used by the document loader through the registry).
  Component* AddComponentInstance(std::unique_ptr<Component> c, uint32_t handlerBits);

 private:
  friend class World;
  friend class Scene;
  friend class Component;
  GameObject(World* world, std::string name);

  struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  // columns (a,b) = x axis, (c,d) = y axis
    float tx = 0, ty = 0, tz = 0, sz = 1;
  };
  const Affine& WorldMatrix() const;
  void MarkTransformDirty();
  void RefreshActive(bool parentActive);  // recomputes activeInHierarchy_ and runs handlers
  void CollectSubtree(std::vector<GameObject*>& out);

  World* world_;
  Scene* scene_ = nullptr;  // only set on roots; children find it through the root
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool suspended_ = false;   // under construction: no lifecycle handlers yet (see World::CreateSuspended)
  bool dontDestroyOnLoad_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localPosition_;
  Vec3 localEuler_;
  Vec3 localScale_{1, 1, 1};
  mutable Affine world_m_;
  mutable bool worldDirty_ = true;
  uint32_t transformVersion_ = 0;
};

// ---- templates ----

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = c.get();
  AddComponentInstance(std::move(c), detail::HandlerBitsOf<T>());
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (auto& ch : children_)
    if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
  for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

}  // namespace sluice

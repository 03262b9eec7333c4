#pragma once
// Existence and weak handles. Every scene object and component derives from Object; the game keeps
// references to them only as Ref<T>, which tests as none once its target has been destroyed.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace sluice {

class Object;

namespace detail {
// Shared between an object and every handle to it; outlives the object while handles exist.
// Main thread only, so the count is not atomic.
struct Life {
  Object* target = nullptr;
  uint32_t handles = 0;  // Ref<T> copies plus one for the object itself while it lives
};
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique among live and dead objects of this process; never reused.
  uint64_t InstanceId() const { return id_; }
  // True from the moment Destroy was asked until the object is gone.
  bool IsDestroyRequested() const { return destroyRequested_; }

 protected:
  bool destroyRequested_ = false;

 private:
  template <class T>
  friend class Ref;
  detail::Life* life_;
  uint64_t id_;
};

// Weak handle. Copying is cheap; a handle never keeps its target alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { Reset(other.Get()); }
  Ref(const Ref& other) : life_(other.life_) { Retain(); }
  Ref(Ref&& other) noexcept : life_(std::exchange(other.life_, nullptr)) {}
  Ref& operator=(const Ref& other) {
    if (this != &other) { Release(); life_ = other.life_; Retain(); }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) { Release(); life_ = std::exchange(other.life_, nullptr); }
    return *this;
  }
  Ref& operator=(T* target) { Reset(target); return *this; }
  ~Ref() { Release(); }

  // The target, or nullptr once it has been destroyed (or if the handle is empty).
  T* Get() const { return life_ && life_->target ? static_cast<T*>(life_->target) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  void Reset(T* target) {
    Release();
    if (target) {
      life_ = static_cast<Object*>(target)->life_;
      Retain();
    }
  }
  void Retain() { if (life_) ++life_->handles; }
  void Release() {
    if (life_ && --life_->handles == 0) delete life_;
    life_ = nullptr;
  }
  detail::Life* life_ = nullptr;
};

// True when the pointer is non-null and its object has not been asked to be destroyed.
inline bool IsAlive(const Object* o) { return o && !o->IsDestroyRequested(); }

}  // namespace sluice

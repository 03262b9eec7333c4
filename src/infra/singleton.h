#pragma once
// The two single-instance bases.
//
// Knamespace::Singleton<T> finds or makes its instance on first use, under a lock, persists its
// object across scene loads (unless `_persistent` is authored false) and, when several exist, keeps
// the first and destroys the other components. MonoSingleton<T> registers the first instance that is
// created, destroys the object of any later copy at once, and makes a temporary instance when read
// before one exists.
//
// C++ cannot give a class and a class template the same name, so the non-generic base that holds
// `Quitting` is Knamespace::SingletonBase.
//
// Statics are weak handles: an instance of a world that is gone counts as absent, and the quitting
// flags belong to the world that quit, so a test that builds a fresh world starts clean.

#include <mutex>
#include <string>

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace Knamespace {

class SingletonBase : public sluice::Component {
 public:
  // True once the application began quitting (set by any singleton's quit handler; never cleared).
  static bool Quitting() { return quitSerial_ != 0 && sluice::World::Current() && sluice::World::Current()->Serial() == quitSerial_; }
  void OnApplicationQuit() override {
    if (auto* w = sluice::World::Current()) quitSerial_ = w->Serial();
  }

 private:
  static inline uint64_t quitSerial_ = 0;
};

template <class T>
class Singleton : public SingletonBase {
 public:
  // Whether the object survives scene loads (authored; default true).
  bool _persistent = true;

  template <class S>
  static void Fields(sluice::FieldTable<S>& t) {
    t.Field("_persistent", &Singleton<T>::_persistent);
  }

  // The single instance of T, found or created on first use; none while the application quits.
  static T* Instance();

  // Creation handler. A derived class that overrides Awake replaces it (and so neither persists nor
  // calls OnAwake unless it calls Singleton<T>::Awake itself).
  void Awake() override {
    if (_persistent) GetWorld().DontDestroyOnLoad(&Owner());
    OnAwake();
  }
  virtual void OnAwake() {}

 private:
  static inline sluice::Ref<T> _instance;
  static std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
  }
};

template <class T>
T* Singleton<T>::Instance() {
  const std::string name = sluice::detail::TypeNameOf<T>();
  if (Quitting()) {
    sluice::Log::Warning("[Singleton<" + name + ">] Instance will not be returned because the application is quitting.");
    return nullptr;
  }
  std::lock_guard guard(Lock());
  if (T* existing = _instance.Get()) return existing;
  sluice::World* world = sluice::World::Current();
  if (!world) return nullptr;
  std::vector<T*> found = world->template FindObjectsOfType<T>();
  if (found.empty()) {
    sluice::Log::Info("[Singleton<" + name +
                      ">] An instance is needed in the scene and no existing instances were found, so a new instance will be created.");
    sluice::GameObject* go = world->CreateObject("(Singleton)" + name);
    // Assign before Awake can look the instance up again.
    T* made = go->AddComponent<T>();
    _instance = made;
  } else {
    if (found.size() > 1) {
      sluice::Log::Warning("[Singleton<" + name + ">] There should never be more than one Singleton of type " + name +
                           " in the scene, but " + std::to_string(found.size()) +
                           " were found. The first instance found will be used, and all others will be destroyed.");
      for (size_t i = 1; i < found.size(); ++i) world->Destroy(found[i]);
    }
    _instance = found[0];
  }
  return _instance.Get();
}

}  // namespace Knamespace

namespace sluice {

template <class T>
class MonoSingleton : public Component {
 public:
  // The registered instance; looked up, or made as a temporary, when absent.
  static T* Instance();

  void Awake() override {
    if (!m_Instance) {
      m_Instance = static_cast<T*>(this);
    } else if (m_Instance.Get() != this) {
      Log::Error(std::string("Another instance of ") + TypeName() + " is already exist! Destroying self...");
      GetWorld().DestroyImmediate(&Owner());
    }
  }
  void OnDestroy() override {
    if (m_Instance.Get() == this) m_Instance = nullptr;
  }
  void OnApplicationQuit() override {
    m_Instance = nullptr;
    if (auto* w = World::Current()) shutdownSerial_ = w->Serial();
  }
  static bool ShuttingDown() { return shutdownSerial_ != 0 && World::Current() && World::Current()->Serial() == shutdownSerial_; }

 private:
  static inline Ref<T> m_Instance;
  static inline uint64_t shutdownSerial_ = 0;
};

template <class T>
T* MonoSingleton<T>::Instance() {
  World* world = World::Current();
  if (!m_Instance && !ShuttingDown() && world) {
    m_Instance = world->template FindObjectOfType<T>();
    if (!m_Instance) {
      const std::string name = detail::TypeNameOf<T>();
      Log::Warning("No instance of " + name + ", a temporary one is created.");
      GameObject* go = world->CreateObject("Temp Instance of " + name);
      m_Instance = go->AddComponent<T>();
    }
  }
  return m_Instance.Get();
}

}  // namespace sluice

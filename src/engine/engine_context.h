#pragma once
// EngineContext: the state behind the engine's "current" accessors, owned by a world.
//
// Game code reaches a few engine objects through static accessors: the screen size (Screen), the
// physics layers and settings (PhysicsLayers::Current), the asset library (AssetLibrary::Current),
// the preference store (PrefStore::Current) and the link handler (Platform::SetUrlHandler). None of
// them keeps its state in a static: each reads and writes the context of the current world
// (World::Current()), and every World owns a context of its own. A fresh world therefore starts with
// the defaults, and nothing a test sets in one world is seen by the next.
//
// Code that runs while no world exists (a command that has not built its world yet, a test of a
// plain record) uses the outside context, kept for the whole process. No world reads it: an object
// made current there is not current in a world built afterwards.
//
// Each module keeps its own record in the context, usually a struct declared in its source file:
//
//   struct ScreenSize { int width = 1080, height = 1920; };
//   EngineContext::Current().Get<ScreenSize>().width
//
// Records are made on first use and destroyed with the context, last made first; a record's destructor
// must not use the current accessors (its world is no longer current then). Objects named by a
// record (the store, an asset library) are not owned by it; their destructors remove themselves from
// every context (ForEach), so a record never names a destroyed object.
//
// Threads: main thread only, like World::Current().

#include <functional>
#include <memory>
#include <vector>

namespace sluice {

class EngineContext {
 public:
  EngineContext();
  ~EngineContext();
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // The current world's context, or the outside context while no world exists.
  static EngineContext& Current();
  // The context of code that runs outside any world (made on first use, never destroyed).
  static EngineContext& Outside();
  // Calls `fn` on every live context: each world's and the outside one. `fn` must not create or
  // destroy a world.
  static void ForEach(const std::function<void(EngineContext&)>& fn);

  // This context's record of type T, made (value-initialised) on first use. The reference stays valid
  // for the context's life.
  template <class T>
  T& Get();
  // This context's record of type T, or nullptr when it has not been made.
  template <class T>
  T* Find() {
    return static_cast<T*>(Lookup(&kKey<T>));
  }
  template <class T>
  const T* Find() const {
    return static_cast<const T*>(Lookup(&kKey<T>));
  }

 private:
  // One address per record type: a pointer compare per record where typeid would compare names.
  template <class T>
  static inline const char kKey = 0;
  struct Record {
    const char* key;
    std::unique_ptr<void, void (*)(void*)> value;
  };
  void* Lookup(const char* key) const;

  std::vector<Record> records_;
};

// ---- templates ----

template <class T>
T& EngineContext::Get() {
  if (void* found = Lookup(&kKey<T>)) return *static_cast<T*>(found);
  records_.push_back(Record{&kKey<T>,
                            std::unique_ptr<void, void (*)(void*)>(new T(), [](void* p) { delete static_cast<T*>(p); })});
  return *static_cast<T*>(records_.back().value.get());
}

}  // namespace sluice

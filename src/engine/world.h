#pragma once
// World: the loaded scenes, the clock, the engine systems and the frame loop.
//
// One world is current at a time (World::Current()); constructing a world makes it current, so a
// test that builds a fresh world starts clean. Each world owns the engine context (EngineContext)
// that the static "current" accessors read: screen size, physics layers, asset library, preference
// store, link handler. The frame order is documented in docs/frame.md:
//   begin frame (systems) -> pointer dispatch (systems) -> pending Start -> physics steps from the accumulator (FixedUpdate, physics,
//   reports, FixedStep waits) -> pending Start -> Update -> sequences -> LateUpdate -> render ->
//   EndOfFrame waits -> deferred destruction -> end frame (systems)

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/engine_context.h"
#include "engine/game_object.h"
#include "engine/sequence.h"

namespace sluice {

class World;

struct Time {
  double time = 0;            // game time: sum of scaled frame times
  double realTime = 0;        // unscaled time since the world started
  float deltaTime = 0;        // this frame's scaled frame time (fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // frame times above this are clamped (no spiral of death)
  double fixedTime = 0;       // game time of the last physics step
  int targetFrameRate = -1;   // frames per second the app loop aims at; -1: platform default (60)
  uint64_t frameCount = 0;
  bool inFixedStep = false;

  // Shorthands for the current world's clock.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static double GameTime();
  static double RealTime();
  static float TimeScale();
  static void SetTimeScale(float s);
  static void SetTargetFrameRate(int fps);
};

// An engine service that takes part in the frame (physics, input, rendering, audio).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame(World&) {}
  // After every system's BeginFrame (so after Input has read the pointer) and before Start: the UI
  // takes the pointer here, before any component's Update can read it.
  virtual void DispatchPointer(World&) {}
  // After FixedUpdate handlers, once per physics step; deliver reports here, after stepping.
  virtual void PhysicsStep(World&, float dt) { (void)dt; }
  virtual void Render(World&) {}
  virtual void EndFrame(World&) {}
  // A scene object is about to be destroyed (its components have had OnDestroy).
  virtual void ObjectDestroyed(GameObject&) {}
  // Application quit, after the components' quit handlers.
  virtual void Quit(World&) {}
};

class Scene {
 public:
  const std::string& Name() const { return name_; }
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  bool IsLoaded() const { return loaded_; }

 private:
  friend class World;
  friend class GameObject;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  bool loaded_ = true;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current world, or nullptr when none exists: the one constructed or made current last, among
  // the worlds that still exist.
  static World* Current();
  void MakeCurrent();
  // The state behind the engine's static "current" accessors for this world; it lives as long as the
  // world (it goes after the scenes and systems, which may still read it while they are destroyed).
  EngineContext& Context() { return context_; }
  const EngineContext& Context() const { return context_; }
  // Distinct for every world made in this process (addresses may be reused; serials are not).
  uint64_t Serial() const { return serial_; }

  // ---- objects ----
  // A new active object at the origin, appended under `parent` (nullptr: a root of the active scene).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // A root object under construction: components may be added and fields set without any handler
  // running; Resume() then runs Awake/OnEnable on the whole subtree as if it had just been created.
  GameObject* CreateSuspended(std::string name, Scene* scene = nullptr);
  void Resume(GameObject* root);
  // Deferred: the object (and its subtree) or component goes at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  // Keeps a root object (its subtree included) alive across scene loads. Only roots can be kept:
  // for any other object a warning is logged and nothing changes.
  void DontDestroyOnLoad(GameObject* object);

  // ---- scenes ----
  Scene* ActiveScene() const { return activeScene_; }
  Scene* CreateScene(std::string name);
  void SetActiveScene(Scene* scene);
  Scene* FindScene(const std::string& name) const;
  // Destroys the scene's objects at once and removes it.
  void UnloadScene(Scene* scene);
  // Single-mode load: every loaded scene goes, except objects marked DontDestroyOnLoad, and a fresh
  // empty scene of this name becomes active. (Filling it from a document is the loader's job.)
  Scene* ReplaceScenes(std::string name);
  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
  // The scene that holds the objects kept with DontDestroyOnLoad; nullptr until the first one is kept.
  Scene* PersistentScene() const { return persistentScene_; }

  // ---- lookups across the loaded scenes ----
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  // First active object with this name (searching every depth), or nullptr.
  GameObject* FindObject(const std::string& name) const;
  std::vector<GameObject*> FindObjectsWithTag(const std::string& tag) const;
  size_t ObjectCount() const;

  // ---- the frame ----
  // Runs one frame of `frameSeconds` real seconds (scaled by the time scale for game time).
  void Step(float frameSeconds);
  // Runs frames of `frameSeconds` until `seconds` of real time have passed.
  void RunFor(double seconds, float frameSeconds = 1.0f / 60.0f);
  // Application quit: OnApplicationQuit on every component, then the systems' Quit. Idempotent.
  void Quit();
  // Runs OnGUI on every running component that overrides it (the renderer's immediate-mode GUI pass).
  void RunGuiPass() { RunPhase(3); }
  bool IsQuitting() const { return quitting_; }

  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }

  // ---- systems ----
  template <class S>
  S* GetSystem() const;
  template <class S, class... A>
  S* AddSystem(A&&... args);

  // ---- sequences (used by Component) ----
  SequenceHandle StartSequence(Component* owner, Sequence sequence);
  void StopSequence(Component* owner, SequenceHandle handle);
  void StopAllSequences(Component* owner);
  size_t LiveSequenceCount() const;

  // ---- internals used by GameObject / Component ----
  void ComponentBecameActive(Component* c);
  void ComponentBecameInactive(Component* c);

 private:
  friend class GameObject;
  friend struct WaitAwaiter;
  friend class Sequence;
  struct Scheduler;

  void RunPendingStarts();
  void RunPhase(int phase);
  void CompactPhase(int phase);
  void FlushDestroyQueue();
  void DestroyObjectNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void ForEachObject(const std::function<void(GameObject*)>& fn) const;

  // First, so that it is made before and destroyed after everything else of the world.
  EngineContext context_;
  Time time_;
  double accumulator_ = 0;
  bool quitting_ = false;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* persistentScene_ = nullptr;

  // Per-phase lists of running components: 0 Update, 1 LateUpdate, 2 FixedUpdate, 3 OnGUI.
  std::vector<Component*> phases_[4];
  bool phaseDirty_[4] = {};
  std::vector<Component*> pendingStart_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Object*> destroyScratch_;

  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
  std::unique_ptr<Scheduler> scheduler_;
  uint64_t serial_;
};

// ---- templates ----

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& s : scenes_)
    for (auto& r : s->roots_) r->GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (auto& s : scenes_)
    for (auto& r : s->roots_)
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class S>
S* World::GetSystem() const {
  for (auto& [type, sys] : systems_)
    if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
  return nullptr;
}

template <class S, class... A>
S* World::AddSystem(A&&... args) {
  auto sys = std::make_unique<S>(std::forward<A>(args)...);
  S* raw = sys.get();
  systems_.emplace_back(std::type_index(typeid(S)), std::move(sys));
  return raw;
}

}  // namespace sluice

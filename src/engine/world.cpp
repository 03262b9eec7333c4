/*
 * Runs the frame loop over scenes, objects and components, together with the coroutine sequences
 * that components start. Step advances the clock, then calls the systems, the per-phase component
 * lists and the scheduler's wait lists in a fixed order. Activating a component enters it in the
 * phase lists and, until it has started, in the pending list; deactivating it blanks those
 * entries, so handlers may change the lists while they are walked. Deferred destruction queues
 * Refs and runs near the end of the frame. Handlers may free objects, so the destruction code
 * checks its Refs again after calling them.
 */
#include "engine/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/log.h"

namespace sluice {

namespace {
// Every live world, the current one last: when the current world goes, the one made current before it
// becomes current.
// Never destroyed, so that a world that outlives static destruction still finds it.
std::vector<World*>& Worlds() {
  static auto* worlds = new std::vector<World*>();
  return *worlds;
}
// Slack for comparing sums of frame times, which gather float rounding: 100 frames of 0.01f add up
// to about 0.99999998, which must still count as one second.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Scheduler of timed sequences

namespace detail {
// One started sequence, including the coroutines nested in it. A record may be reused only when it
// is dead and not queued, because the wait lists hold plain pointers to it.
struct SequenceRecord {
  World* world = nullptr;
  Component* owner = nullptr;
  uint64_t id = 0;
  Sequence::Handle root;
  Sequence::Handle current;  // innermost coroutine: the one to resume
  WaitKind kind = WaitKind::None;
  double until = 0;
  uint64_t frame = 0;  // frame in which the wait began
  // Set while the coroutine is being resumed. Its frame must not be destroyed then, so a stop only
  // sets dead and Resume destroys the frame afterwards.
  bool running = false;
  bool dead = false;   // stopped or finished; freed when no wait list holds it
  bool queued = false;
};
}  // namespace detail

using detail::SequenceRecord;

// Records sit behind unique_ptr, so their addresses survive growth of the vector, and they are
// recycled through freeList instead of being deleted.
struct World::Scheduler {
  std::vector<std::unique_ptr<SequenceRecord>> records;  // live and dead-but-queued records
  std::vector<SequenceRecord*> freeList;
  std::vector<SequenceRecord*> frameWaits, fixedWaits, endWaits, scratch;
  // Ids are not reused when a record is, so the handle of a finished sequence cannot stop the one
  // that took over its record.
  uint64_t nextId = 1;

  SequenceRecord* Allocate() {
    if (!freeList.empty()) {
      SequenceRecord* r = freeList.back();
      freeList.pop_back();
      *r = SequenceRecord{};
      return r;
    }
    records.push_back(std::make_unique<SequenceRecord>());
    return records.back().get();
  }
  // For a suspended sequence. The coroutine goes at once, but a queued record stays out of the
  // free list until Process meets it; otherwise a new sequence could share the record with the
  // stale wait entry.
  void Kill(SequenceRecord* r) {
    if (r->dead) return;
    r->dead = true;
    if (r->root) r->root.destroy();
    r->root = r->current = nullptr;
    if (!r->queued) freeList.push_back(r);
  }
  // None and Child are not queued: while a parent waits for a child, the child's own wait carries
  // the shared record.
  void Enqueue(SequenceRecord* r) {
    switch (r->kind) {
      case WaitKind::GameSeconds:
      case WaitKind::RealSeconds:
      case WaitKind::NextFrame: frameWaits.push_back(r); break;
      case WaitKind::FixedStep: fixedWaits.push_back(r); break;
      case WaitKind::EndOfFrame: endWaits.push_back(r); break;
      default: return;
    }
    r->queued = true;
  }
  // Resumes r and settles it: freed when finished, kept when it waits again (it enqueued itself).
  void Resume(SequenceRecord* r) {
    r->kind = WaitKind::None;
    r->running = true;
    r->current.resume();
    r->running = false;
    // The coroutine may have begun another wait after it was stopped, so the record can be queued
    // here; Process then recycles it.
    if (r->dead) {  // stopped from inside
      if (r->root) r->root.destroy();
      r->root = r->current = nullptr;
      if (!r->queued) freeList.push_back(r);
      return;
    }
    // A nested coroutine that ends continues its parent within the same resume(), so the root is
    // done only when the whole nest is.
    if (r->root.done()) {
      r->root.destroy();
      r->root = r->current = nullptr;
      r->dead = true;
      if (!r->queued) freeList.push_back(r);
    }
  }
  // Processes one wait list. `ready` decides which entries resume now; others stay, in order.
  template <class Ready>
  void Process(std::vector<SequenceRecord*>& list, Ready ready) {
    scratch.swap(list);  // entries queued while resuming go to the (now empty) list
    for (SequenceRecord* r : scratch) {
      // Also catches entries killed by a sequence resumed earlier in this pass, since queued stays
      // true until the entry is reached.
      if (r->dead) {
        r->queued = false;
        freeList.push_back(r);
        continue;
      }
      if (!ready(r)) {
        list.push_back(r);
        continue;
      }
      // Cleared before resuming, because the coroutine may wait again and set it anew.
      r->queued = false;
      Resume(r);
    }
    scratch.clear();
  }
};

// Stores the waiting coroutine as the one to resume and turns a duration into an end time: a
// GameSeconds wait of 0.5 begun at game time 2.0 gets until = 2.5. The amount is added to the time
// of the current frame, which stays fixed throughout Step.
void WaitAwaiter::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
  SequenceRecord* r = h.promise().record;
  World* w = r->world;
  r->current = h;
  r->kind = kind;
  r->frame = w->time_.frameCount;
  if (kind == WaitKind::GameSeconds) r->until = w->time_.time + amount;
  else if (kind == WaitKind::RealSeconds) r->until = w->time_.realTime + amount;
  w->scheduler_->Enqueue(r);
}

// Awaiting a child sequence shares the parent's record with it and returns the child's handle, so
// the child starts at once, inside the same resume() call.
std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<promise_type> outer) {
  SequenceRecord* r = outer.promise().record;
  handle_.promise().record = r;
  handle_.promise().parent = outer;
  r->current = handle_;
  r->kind = WaitKind::Child;
  return handle_;
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // A finished child makes its parent current and continues it without waiting a frame. A root has
  // no parent; the no-op handle returns control to Scheduler::Resume, which sees done() and cleans
  // up.
  auto& p = h.promise();
  if (p.parent) {
    p.record->current = p.parent;
    return p.parent;
  }
  return std::noop_coroutine();
}

// Runs the sequence up to its first wait before returning. A sequence that never waits is already
// finished by then, and its handle matches nothing live.
SequenceHandle World::StartSequence(Component* owner, Sequence sequence) {
  if (!sequence.Valid()) return {};
  Scheduler& s = *scheduler_;
  SequenceRecord* r = s.Allocate();
  r->world = this;
  r->owner = owner;
  r->id = s.nextId++;
  r->root = r->current = sequence.Release();
  r->root.promise().record = r;
  // Copied before running, since the record may be on the free list when Resume returns.
  uint64_t id = r->id;
  s.Resume(r);
  return SequenceHandle{id};
}

void World::StopSequence(Component* owner, SequenceHandle handle) {
  if (!handle) return;
  for (auto& r : scheduler_->records)
    if (!r->dead && r->id == handle.id && r->owner == owner) {
      if (r->running) r->dead = true;  // finishes when it suspends
      else scheduler_->Kill(r.get());
      return;
    }
}

// Lets a component be destroyed from inside its own sequence: the running one is only marked and
// goes once it suspends or ends.
void World::StopAllSequences(Component* owner) {
  if (!scheduler_) return;
  for (auto& r : scheduler_->records)
    if (!r->dead && r->owner == owner) {
      if (r->running) r->dead = true;
      else scheduler_->Kill(r.get());
    }
}

size_t World::LiveSequenceCount() const {
  size_t n = 0;
  for (auto& r : scheduler_->records) n += r->dead ? 0 : 1;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Time shorthands

float Time::DeltaTime() { return World::Current()->GetTime().deltaTime; }
// Like the other shorthands, this needs an existing world, as the result of World::Current() is
// used directly.
float Time::UnscaledDeltaTime() { return World::Current()->GetTime().unscaledDeltaTime; }
double Time::GameTime() { return World::Current()->GetTime().time; }
double Time::RealTime() { return World::Current()->GetTime().realTime; }
float Time::TimeScale() { return World::Current()->GetTime().timeScale; }
void Time::SetTimeScale(float s) { World::Current()->GetTime().timeScale = s < 0 ? 0 : s; }
// Only stores the value; Step runs whatever frame time it is given.
void Time::SetTargetFrameRate(int fps) { World::Current()->GetTime().targetFrameRate = fps; }

// ---------------------------------------------------------------------------------------------
// World

World::World() : scheduler_(std::make_unique<Scheduler>()) {
  static uint64_t nextSerial = 1;
  serial_ = nextSerial++;
  Worlds().push_back(this);
  for (auto& p : phases_) p.reserve(256);
}

World::~World() {
  // Scenes go first (their components' OnDestroy may still use systems), then the systems.
  while (!scenes_.empty()) UnloadScene(scenes_.back().get());
  FlushDestroyQueue();
  // Destroys the coroutines still suspended after the scenes are gone, such as those not stopped
  // through an owner, while the systems still exist.
  for (auto& r : scheduler_->records)
    if (!r->dead && r->root) { r->root.destroy(); r->dead = true; }
  systems_.clear();
  auto& worlds = Worlds();
  worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
}

World* World::Current() {
  const auto& worlds = Worlds();
  return worlds.empty() ? nullptr : worlds.back();
}

// Moves this world to the end of the list and keeps the others in order: with A, B, C, making A
// current gives B, C, A, and destroying A then makes C current.
void World::MakeCurrent() {
  auto& worlds = Worlds();
  worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
  worlds.push_back(this);
}

Scene* World::CreateScene(std::string name) {
  auto s = std::make_unique<Scene>();
  s->name_ = std::move(name);
  scenes_.push_back(std::move(s));
  Scene* raw = scenes_.back().get();
  if (!activeScene_) activeScene_ = raw;
  return raw;
}

void World::SetActiveScene(Scene* scene) { activeScene_ = scene; }

Scene* World::FindScene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

void World::UnloadScene(Scene* scene) {
  while (!scene->roots_.empty()) DestroyObjectNow(scene->roots_.back().get());
  // The loop above looked at roots_ afresh each round, so a root that an OnDestroy handler added
  // to this scene is gone too.
  scene->loaded_ = false;
  if (activeScene_ == scene) activeScene_ = nullptr;
  if (persistentScene_ == scene) persistentScene_ = nullptr;
  std::erase_if(scenes_, [&](auto& s) { return s.get() == scene; });
  // Falls back to the first remaining scene that is not the persistent one. If there is none, the
  // active scene stays null and the next CreateObject root makes an "Untitled" scene.
  if (!activeScene_) {
    for (auto& s : scenes_)
      if (s.get() != persistentScene_) { activeScene_ = s.get(); break; }
  }
}

Scene* World::ReplaceScenes(std::string name) {
  // Collected first because UnloadScene erases from scenes_.
  std::vector<Scene*> old;
  for (auto& s : scenes_)
    if (s.get() != persistentScene_) old.push_back(s.get());
  for (Scene* s : old) UnloadScene(s);
  Scene* fresh = CreateScene(std::move(name));
  // Set explicitly, because CreateScene activates a scene only when none is active, and the
  // persistent scene may be.
  activeScene_ = fresh;
  return fresh;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  std::unique_ptr<GameObject> obj(new GameObject(this, std::move(name)));
  GameObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(obj));
    // A child made under an inactive or suspended parent starts inactive in the hierarchy.
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    if (!activeScene_) CreateScene("Untitled");
    raw->scene_ = activeScene_;
    activeScene_->roots_.push_back(std::move(obj));
    raw->activeInHierarchy_ = true;
  }
  return raw;
}

GameObject* World::CreateSuspended(std::string name, Scene* scene) {
  std::unique_ptr<GameObject> obj(new GameObject(this, std::move(name)));
  GameObject* raw = obj.get();
  if (!scene) {
    if (!activeScene_) CreateScene("Untitled");
    scene = activeScene_;
  }
  raw->scene_ = scene;
  raw->suspended_ = true;
  raw->activeInHierarchy_ = false;
  scene->roots_.push_back(std::move(obj));
  return raw;
}

void World::Resume(GameObject* root) {
  if (!root || !root->suspended_) return;
  root->suspended_ = false;
  // The root may have gained a parent while suspended; it then takes that parent's active state
  // instead of becoming active outright.
  root->RefreshActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
}

// The flag makes repeated requests harmless. The object stays alive and keeps running until
// FlushDestroyQueue.
void World::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  object->destroyRequested_ = true;
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  component->destroyRequested_ = true;
  destroyQueue_.emplace_back(component);
}

void World::DestroyImmediate(GameObject* object) {
  if (object) DestroyObjectNow(object);
}

void World::DestroyImmediate(Component* component) {
  if (component) DestroyComponentNow(component);
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->parent_) {
    Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  object->dontDestroyOnLoad_ = true;
  if (!persistentScene_) {
    Scene* keep = activeScene_;
    persistentScene_ = CreateScene("DontDestroyOnLoad");
    activeScene_ = keep ? keep : persistentScene_;
  }
  Scene* from = object->scene_;
  if (from == persistentScene_) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& p) { return p.get() == object; });
  if (it == from->roots_.end()) return;
  // Only ownership moves, so the object keeps its address and no handler runs. It is taken out
  // before the erase, which would otherwise delete it with its slot.
  std::unique_ptr<GameObject> moved = std::move(*it);
  from->roots_.erase(it);
  object->scene_ = persistentScene_;
  persistentScene_->roots_.push_back(std::move(moved));
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  GameObject* owner = c->owner_;
  // OnDisable and OnDestroy may destroy this component or its whole owner. The Ref then reads
  // empty, and neither c nor owner may be touched.
  Ref<Component> ref(c);
  if (c->running_) {
    ComponentBecameInactive(c);
    c->OnDisable();
    if (!ref) return;
  }
  // Set before OnDestroy so that a nested destroy of the same component returns at the top.
  c->destroyed_ = true;
  StopAllSequences(c);
  if (c->awoken_) c->OnDestroy();
  if (!ref) return;
  auto& v = owner->components_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
  if (it != v.end()) {
    // Taken out of the list first, so the destructor runs when components_ no longer contains it.
    std::unique_ptr<Component> dying = std::move(*it);
    v.erase(it);
  }
}

void World::DestroyObjectNow(GameObject* object) {
  Ref<GameObject> self(object);
  // Disable first (OnDisable for every running component in the subtree), then OnDestroy.
  if (object->activeInHierarchy_) {
    object->activeSelf_ = false;
    object->RefreshActive(false);
    if (!self) return;
  }
  std::vector<GameObject*> subtree;
  object->CollectSubtree(subtree);
  // Held as Refs because one component's OnDestroy may free others in the subtree.
  std::vector<Ref<Component>> comps;
  for (GameObject* o : subtree)
    for (auto& c : o->components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.Get();
    if (!c || c->destroyed_) continue;
    c->destroyed_ = true;
    StopAllSequences(c);
    if (c->running_) ComponentBecameInactive(c);
    if (c->awoken_) c->OnDestroy();
    if (!self) return;
  }
  if (!self) return;
  // Gathered again, since OnDestroy handlers may have added or removed children. The systems are
  // told while the objects still exist.
  subtree.clear();
  object->CollectSubtree(subtree);
  for (GameObject* o : subtree)
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->ObjectDestroyed(*o);

  // The owner's list is already updated when the subtree is freed, at the end of this method.
  std::unique_ptr<GameObject> dying;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) {
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == object; });
    if (it != v.end()) {
      dying = std::move(*it);
      v.erase(it);
    }
  };
  if (object->parent_) take(object->parent_->children_);
  else if (object->scene_) take(object->scene_->roots_);
  // `dying` frees the subtree here.
}

void World::FlushDestroyQueue() {
  // Destruction may queue more destruction (OnDestroy handlers): loop until the queue is empty.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    for (auto& ref : batch) {
      // Empty when the object went earlier: if a parent and its child are both queued in that
      // order, destroying the parent frees the child and its entry is skipped.
      Object* o = ref.Get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) DestroyObjectNow(go);
      else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
    }
    if (destroyQueue_.empty()) {
      batch.clear();
      destroyQueue_.swap(batch);  // keep the capacity
      destroyQueue_.clear();
    }
  }
}

// Visits a snapshot of plain pointers, inactive objects included, so fn must not destroy objects.
// Quit therefore only collects Refs here and calls the handlers afterwards.
void World::ForEachObject(const std::function<void(GameObject*)>& fn) const {
  std::vector<GameObject*> all;
  for (auto& s : scenes_)
    for (auto& r : s->roots_) r->CollectSubtree(all);
  for (GameObject* o : all) fn(o);
}

GameObject* World::FindObject(const std::string& name) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject* o) {
    if (!found && o->activeInHierarchy_ && o->name_ == name) found = o;
  });
  return found;
}

std::vector<GameObject*> World::FindObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject* o) {
    if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
  });
  return out;
}

size_t World::ObjectCount() const {
  size_t n = 0;
  ForEachObject([&](GameObject*) { ++n; });
  return n;
}

// ---- per-phase lists ----

static constexpr uint32_t kPhaseBits[4] = {kHasUpdate, kHasLateUpdate, kHasFixedUpdate, kHasOnGui};

// slots_[p] is the component's index in phases_[p], or -1 when absent, which prevents double
// entries. Start is queued only if it has never run, so enabling again does not repeat it.
void World::ComponentBecameActive(Component* c) {
  c->running_ = true;
  for (int p = 0; p < 4; ++p)
    if ((c->handlers_ & kPhaseBits[p]) && c->slots_[p] < 0) {
      c->slots_[p] = static_cast<int>(phases_[p].size());
      phases_[p].push_back(c);
    }
  if (!c->started_ && c->startSlot_ < 0) {
    c->startSlot_ = static_cast<int>(pendingStart_.size());
    pendingStart_.push_back(c);
  }
}

void World::ComponentBecameInactive(Component* c) {
  c->running_ = false;
  for (int p = 0; p < 4; ++p)
    if (c->slots_[p] >= 0) {
      // Blanked rather than erased: RunPhase may be walking this list by index, and the other
      // components' slots must stay valid.
      phases_[p][c->slots_[p]] = nullptr;
      c->slots_[p] = -1;
      phaseDirty_[p] = true;
    }
  if (c->startSlot_ >= 0) {
    pendingStart_[c->startSlot_] = nullptr;
    c->startSlot_ = -1;
  }
}

void World::RunPendingStarts() {
  // Start may create components that need a Start of their own this same frame.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    // The entry is released and started_ set before the call, so a Start that disables or
    // re-enables its own component neither touches this list nor queues a second Start.
    pendingStart_[i] = nullptr;
    c->startSlot_ = -1;
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

// Closes the gaps in order and renumbers the slots: A, null, C becomes A, C, and C's slot goes
// from 2 to 1.
void World::CompactPhase(int p) {
  auto& v = phases_[p];
  size_t w = 0;
  for (size_t r = 0; r < v.size(); ++r)
    if (v[r]) {
      v[r]->slots_[p] = static_cast<int>(w);
      v[w++] = v[r];
    }
  v.resize(w);
  phaseDirty_[p] = false;
}

void World::RunPhase(int p) {
  auto& v = phases_[p];
  const size_t n = v.size();  // components that join during the phase run from the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = v[i];
    // A component activated during Update is already in the LateUpdate list but has not started,
    // so it is skipped there until Start runs in the next frame.
    if (!c || !c->started_) continue;
    switch (p) {
      case 0: c->Update(); break;
      case 1: c->LateUpdate(); break;
      case 2: c->FixedUpdate(); break;
      case 3: c->OnGUI(); break;
    }
  }
  if (phaseDirty_[p]) CompactPhase(p);
}

// ---- the frame ----

void World::Step(float frameSeconds) {
  if (frameSeconds < 0) frameSeconds = 0;
  Time& t = time_;
  ++t.frameCount;
  // The clamp comes before scaling and affects game time only. With the defaults, a 1 second frame
  // adds 1 to realTime but about 0.333 to time, enough for 16 fixed steps from an empty
  // accumulator.
  float clamped = std::min(frameSeconds, t.maximumDeltaTime);
  t.unscaledDeltaTime = frameSeconds;
  t.deltaTime = clamped * t.timeScale;
  t.time += t.deltaTime;
  t.realTime += frameSeconds;

  // By index: a handler run from a system (a scene activated by the loader) may add a system.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->BeginFrame(*this);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->DispatchPointer(*this);
  RunPendingStarts();

  accumulator_ += t.deltaTime;
  const float frameDelta = t.deltaTime;
  // Whole steps are taken and the rest carries over: 0.05 seconds with a step of 0.02 runs two
  // steps and leaves 0.01. The test for a positive step size prevents an endless loop.
  while (accumulator_ + kTimeEpsilon >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
    accumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    RunPhase(2);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->PhysicsStep(*this, t.fixedDeltaTime);
    // There is no frame check here, so a wait begun in FixedUpdate ends after the physics of that
    // same step; one begun during this pass waits for the next step.
    scheduler_->Process(scheduler_->fixedWaits, [](SequenceRecord*) { return true; });
    t.inFixedStep = false;
    t.deltaTime = frameDelta;
    RunPendingStarts();
  }
  // The epsilon can let a step start slightly early and leave a tiny negative remainder.
  if (accumulator_ < 0) accumulator_ = 0;

  RunPendingStarts();
  RunPhase(0);

  const uint64_t frame = t.frameCount;
  const double now = t.time, real = t.realTime;
  scheduler_->Process(scheduler_->frameWaits, [&](SequenceRecord* r) {
    if (r->frame >= frame) return false;  // a wait never ends in the frame that began it
    switch (r->kind) {
      case WaitKind::GameSeconds: return now + kTimeEpsilon >= r->until;
      case WaitKind::RealSeconds: return real + kTimeEpsilon >= r->until;
      default: return true;
    }
  });

  RunPhase(1);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Render(*this);
  // Runs before the flush, so these sequences can still use objects whose deferred destruction was
  // requested this frame.
  scheduler_->Process(scheduler_->endWaits, [](SequenceRecord*) { return true; });
  FlushDestroyQueue();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->EndFrame(*this);
}

// Counts real time, so the time scale has no influence. frameSeconds must be positive, or the
// clock never reaches the end.
void World::RunFor(double seconds, float frameSeconds) {
  double end = time_.realTime + seconds - kTimeEpsilon;
  while (time_.realTime < end) Step(frameSeconds);
}

void World::Quit() {
  if (quitting_) return;
  // Set before the handlers run, so a handler that calls Quit again returns at once.
  quitting_ = true;
  std::vector<Ref<Component>> comps;
  ForEachObject([&](GameObject* o) {
    for (auto& c : o->components_) comps.emplace_back(c.get());
  });
  for (auto& ref : comps)
    if (Component* c = ref.Get(); c && c->awoken_ && !c->destroyed_) c->OnApplicationQuit();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Quit(*this);
}

}  // namespace sluice

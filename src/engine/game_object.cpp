/*
 * Keeps ownership, activity and transforms of the scene tree in step as nodes change. Activity
 * flows from parent to child in RefreshActive, which runs component handlers on the way and
 * expects them to alter the tree under it. Transforms are lazy: a setter stores the local value
 * and marks the subtree dirty, and WorldMatrix rebuilds and caches the matrix on the next read. A
 * node is owned by its parent's child list or its scene's root list, so SetParent moves it between
 * lists before refreshing both kinds of state. The scratch buffers and version counter are
 * process-wide and use no locks.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/world.h"

namespace sluice {

namespace {
uint64_t g_anyTransformVersion = 0;

// Snapshot buffers of RefreshActive, one pair per nesting level (children are refreshed inside it and
// its handlers may activate other objects), kept so that activation allocates nothing once warm.
struct ActivationScratch {
  std::vector<Ref<Component>> comps;
  std::vector<Ref<GameObject>> kids;
};
// Held by pointer so that growing the vector in a nested activation leaves the buffers that outer
// levels still reference where they are.
std::vector<std::unique_ptr<ActivationScratch>> g_activationScratch;
size_t g_activationDepth = 0;
}  // namespace

uint64_t GameObject::AnyTransformVersion() { return g_anyTransformVersion; }

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components first, then children (each child's destructor does the same).
  components_.clear();
  children_.clear();
}

Scene* GameObject::GetScene() const {
  // Only the root's scene pointer counts, so the walk climbs there first.
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

void GameObject::SetLayer(int layer) {
  assert(layer >= 0 && layer < 32);
  layer_ = layer;
  ++transformVersion_;  // physics picks layer changes up with the transform
  ++g_anyTransformVersion;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root has no parent to ask, so its suspended flag stands in for the parent's state.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : !suspended_);
}

// Stops at once when the effective state is unchanged, which also spares the whole subtree:
// children depend only on this result and their own flags.
void GameObject::RefreshActive(bool parentActive) {
  // Suspension counts only on a root. Its descendants stay inactive because the root passes false
  // down to them.
  bool now = parentActive && activeSelf_ && !(suspended_ && !parent_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // A handler may destroy this very object, so this reference is tested after each handler before
  // any member is touched again.
  Ref<GameObject> self(this);
  if (g_activationDepth == g_activationScratch.size()) g_activationScratch.push_back(std::make_unique<ActivationScratch>());
  struct Level {
    ActivationScratch& s;
    // Runs on the early returns too, so the depth stays balanced. Clearing drops the references
    // but keeps the vectors' capacity for the next activation.
    ~Level() {
      s.comps.clear();
      s.kids.clear();
      --g_activationDepth;
    }
  } level{*g_activationScratch[g_activationDepth++]};
  // Handlers may add or destroy components and objects: walk snapshots and re-check existence.
  std::vector<Ref<Component>>& comps = level.s.comps;
  for (auto& c : components_) comps.emplace_back(c.get());
  if (now) {
    for (auto& ref : comps) {
      Component* c = ref.Get();
      if (!c || c->destroyed_) continue;
      // Awake runs once in a component's life, even if the component is disabled, and comes before
      // its first OnEnable.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (!self) return;
      }
      // Everything is read again here because Awake may have destroyed or disabled the component,
      // or deactivated this object.
      if (ref && c->enabled_ && activeInHierarchy_ && !c->running_ && !c->destroyed_) {
        world_->ComponentBecameActive(c);
        c->OnEnable();
        if (!self) return;
      }
    }
  } else {
    for (auto& ref : comps) {
      Component* c = ref.Get();
      if (!c) continue;
      // Sequences are stopped even for components that are not running, so this comes before the
      // running check.
      world_->StopAllSequences(c);
      if (c->running_) {
        world_->ComponentBecameInactive(c);
        c->OnDisable();
        if (!self) return;
      }
    }
  }
  if (activeInHierarchy_ != now) return;  // a handler flipped us again; that call finished the walk
  std::vector<Ref<GameObject>>& kids = level.s.kids;
  for (auto& ch : children_) kids.emplace_back(ch.get());
  for (auto& k : kids) {
    if (!self) return;
    // A child that a handler moved to another parent is skipped. The current flag is passed
    // instead of the saved one, since a previous child's handlers may have changed it.
    if (GameObject* ch = k.Get(); ch && ch->parent_ == this) ch->RefreshActive(activeInHierarchy_);
  }
}

// Appends to the list without clearing it, parents before their children.
void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (auto& ch : children_) ch->CollectSubtree(out);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ && (parent || scene_)) return;
  assert(parent != this && !(parent && parent->IsChildOf(this)));
  // World values are read while the old ancestors are still linked, as they can't be recovered
  // after the move.
  Vec3 wp = Position();
  float wr = RotationZ();
  Vec3 ws = LossyScale();

  std::unique_ptr<GameObject> self;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) {
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
    assert(it != v.end());
    // Ownership is taken out of the slot before it is erased; erasing a slot that still owned the
    // object would delete it.
    self = std::move(*it);
    v.erase(it);
  };
  // Has to be read before parent_ changes, because the scene is found by climbing through the
  // parents.
  Scene* oldScene = GetScene();
  if (parent_) take(parent_->children_);
  else if (scene_) take(scene_->roots_);

  parent_ = parent;
  if (parent) {
    scene_ = nullptr;
    parent->children_.push_back(std::move(self));
  } else {
    Scene* target = oldScene ? oldScene : world_->ActiveScene();
    scene_ = target;
    target->roots_.push_back(std::move(self));
  }
  if (keepWorld) {
    SetPosition(wp);
    SetRotationZ(wr);
    // The local scale is the old world scale divided by the new parent's: 6 under a parent scaled
    // by 2 becomes 3. Under a parent scale near zero the world value is stored undivided.
    Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
    auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
    localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
  }
  // Needed even after the setters above, since the scale was written directly and since nothing
  // was marked when keepWorld is false.
  MarkTransformDirty();
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : !suspended_);
}

int GameObject::SiblingIndex() const {
  const auto& v = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == this) return static_cast<int>(i);
  return -1;
}

GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* cur = this;
  size_t start = 0;
  // For "a/b" the first pass looks for "a" among the children and the second for "b" among the
  // children of that match. Where siblings share a name the first one is followed, with no going
  // back to try the others.
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name_ == part) { next = ch.get(); break; }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

// ---- transform ----

void GameObject::MarkTransformDirty() {
  worldDirty_ = true;
  ++transformVersion_;
  ++g_anyTransformVersion;
  // Goes on through children that are already dirty, because their version numbers must rise as
  // well.
  for (auto& ch : children_) ch->MarkTransformDirty();
}

const GameObject::Affine& GameObject::WorldMatrix() const {
  if (!worldDirty_) return world_m_;
  float rad = localEuler_.z * kDeg2Rad;
  float cs = std::cos(rad), sn = std::sin(rad);
  Affine local;
  // Scale is applied before rotation. With z = 90 degrees and scale (2, 3) the x axis becomes (0,
  // 2) and the y axis (-3, 0).
  local.a = cs * localScale_.x;
  local.b = sn * localScale_.x;
  local.c = -sn * localScale_.y;
  local.d = cs * localScale_.y;
  local.tx = localPosition_.x;
  local.ty = localPosition_.y;
  local.tz = localPosition_.z;
  local.sz = localScale_.z;
  if (parent_) {
    // The recursion brings dirty ancestors up to date first, so a clean node implies clean
    // ancestors.
    const Affine& p = parent_->WorldMatrix();
    Affine w;
    w.a = p.a * local.a + p.c * local.b;
    w.b = p.b * local.a + p.d * local.b;
    w.c = p.a * local.c + p.c * local.d;
    w.d = p.b * local.c + p.d * local.d;
    w.tx = p.a * local.tx + p.c * local.ty + p.tx;
    w.ty = p.b * local.tx + p.d * local.ty + p.ty;
    w.tz = p.sz * local.tz + p.tz;
    w.sz = p.sz * local.sz;
    world_m_ = w;
  } else {
    world_m_ = local;
  }
  worldDirty_ = false;
  return world_m_;
}

void GameObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkTransformDirty();
}

void GameObject::SetLocalEulerAngles(Vec3 e) {
  localEuler_ = e;
  MarkTransformDirty();
}

void GameObject::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkTransformDirty();
}

Vec3 GameObject::Position() const {
  const Affine& m = WorldMatrix();
  return {m.tx, m.ty, m.tz};
}

void GameObject::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

float GameObject::RotationZ() const {
  float r = localEuler_.z;
  for (const GameObject* o = parent_; o; o = o->parent_) r += o->localEuler_.z;
  return r;
}

void GameObject::SetRotationZ(float degrees) {
  // Rotations add up along the parents, so a world angle of 90 under a parent at 30 is stored as
  // 60.
  float parentRot = parent_ ? parent_->RotationZ() : 0.0f;
  SetLocalEulerAngles({localEuler_.x, localEuler_.y, degrees - parentRot});
}

Vec3 GameObject::LossyScale() const {
  // Multiplies axis by axis and ignores the rotations in between, unlike WorldMatrix.
  Vec3 s = localScale_;
  for (const GameObject* o = parent_; o; o = o->parent_) s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
  return s;
}

Vec3 GameObject::Right() const {
  // Built from the angle and not the matrix, so scale changes neither its length nor its sign.
  float r = RotationZ() * kDeg2Rad;
  return {std::cos(r), std::sin(r), 0};
}

Vec3 GameObject::Up() const {
  float r = RotationZ() * kDeg2Rad;
  return {-std::sin(r), std::cos(r), 0};
}

void GameObject::SetRight(Vec3 direction) {
  // A zero vector has no angle; atan2 would give 0 for it and turn the object, so the rotation is
  // left alone.
  if (direction.x == 0 && direction.y == 0) return;
  SetRotationZ(std::atan2(direction.y, direction.x) * kRad2Deg);
}

Vec3 GameObject::TransformPoint(Vec3 p) const {
  const Affine& m = WorldMatrix();
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty, m.sz * p.z + m.tz};
}

Vec3 GameObject::TransformDirection(Vec3 v) const {
  Vec2 r = Rotate(v.xy(), RotationZ());
  return {r.x, r.y, v.z};
}

Vec3 GameObject::InverseTransformDirection(Vec3 v) const {
  Vec2 r = Rotate(v.xy(), -RotationZ());
  return {r.x, r.y, v.z};
}

Vec3 GameObject::InverseTransformPoint(Vec3 p) const {
  const Affine& m = WorldMatrix();
  float det = m.a * m.d - m.b * m.c;
  // A determinant near zero means the x-y plane is squashed flat and has no inverse, so the origin
  // is returned.
  if (std::fabs(det) < 1e-12f) return {};
  float x = p.x - m.tx, y = p.y - m.ty;
  float z = std::fabs(m.sz) > 1e-12f ? (p.z - m.tz) / m.sz : 0.0f;
  // Inverse of the 2x2 part. With a = 2, d = 4, b = c = 0 and an offset of (1, 1), the world point
  // (5, 9) gives (2, 2).
  return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det, z};
}

// ---- components ----

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c, uint32_t handlerBits) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->handlers_ = handlerBits;
  components_.push_back(std::move(c));
  // On an inactive object the component is only stored; RefreshActive wakes it when the object
  // becomes active.
  if (activeInHierarchy_) {
    Ref<Component> ref(raw);
    raw->awoken_ = true;
    raw->Awake();
    if (ref && raw->enabled_ && activeInHierarchy_ && !raw->running_) {
      world_->ComponentBecameActive(raw);
      raw->OnEnable();
    }
    // Null if the component was destroyed by its own handlers.
    return ref.Get();
  }
  return raw;
}

}  // namespace sluice

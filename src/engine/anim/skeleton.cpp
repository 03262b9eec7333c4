/*
 * Ties skeleton data to scene objects and draws the result. SetData fills bones_ and slots_ in the
 * order of the data's lists, so one index addresses the same bone or slot in both. Posing writes
 * the bones' local transforms and the slot states, and Draw reads them back as world frames. A
 * bone destroyed in the scene reads as null and is skipped.
 */
#include "engine/anim/skeleton.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

namespace {
// Depth first, so with equal names the first in hierarchy order wins; the starting object itself
// is not tested.
GameObject* FindDescendant(GameObject& o, const std::string& name) {
  for (size_t i = 0; i < o.ChildCount(); ++i) {
    GameObject* c = o.Child(i);
    if (c->Name() == name) return c;
    if (GameObject* d = FindDescendant(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

void Skeleton::Awake() {
  // Data handed to SetData before this step takes precedence over skeletonName.
  if (!data_ && !skeletonName.empty()) {
    if (auto d = SkeletonData::Load(skeletonName)) SetData(std::move(d));
  }
}

void Skeleton::SetData(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  bones_.clear();
  slots_.clear();
  if (!data_) return;
  World& world = GetWorld();
  for (const BoneData& b : data_->bones) {
    GameObject* obj = FindDescendant(Owner(), b.name);
    if (!obj) {
      // The parser accepts a parent only if it was listed earlier, so bones_ already holds it
      // here.
      GameObject* parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].Get() : &Owner();
      obj = world.CreateObject(b.name, parent ? parent : &Owner());
    }
    bones_.emplace_back(obj);
  }
  slots_.resize(data_->slots.size());
  SetToSetupPose();
}

GameObject* Skeleton::Bone(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= bones_.size()) return nullptr;
  return bones_[static_cast<size_t>(index)].Get();
}

GameObject* Skeleton::Bone(const std::string& name) const {
  return data_ ? Bone(data_->FindBone(name)) : nullptr;
}

void Skeleton::PoseBone(int index, Vec2 translate, float rotate, Vec2 scale) {
  GameObject* o = Bone(index);
  if (!o) return;
  const BoneData& b = data_->bones[static_cast<size_t>(index)];
  // The data's scale turns art pixels into local units and applies to positions only: setup x 10,
  // offset 5 and scale 0.01 give 0.15. Rotations add, scale factors multiply, and z keeps its
  // present value.
  const Vec2 p = (b.position + translate) * data_->scale;
  o->SetLocalPosition({p.x, p.y, o->LocalPosition().z});
  o->SetLocalRotationZ(b.rotation + rotate);
  o->SetLocalScale({b.scale.x * scale.x, b.scale.y * scale.y, o->LocalScale().z});
}

void Skeleton::SetToSetupPose() {
  if (!data_) return;
  for (size_t i = 0; i < bones_.size(); ++i) PoseBone(static_cast<int>(i), {}, 0, {1, 1});
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].sprite = data_->slots[i].sprite;
    slots_[i].color = data_->slots[i].color;
  }
}

void Skeleton::Draw(DrawContext& dc) {
  if (!data_ || color.a <= 0) return;
  const float baseZ = Owner().Position().z;
  for (size_t i = 0; i < slots_.size(); ++i) {
    SlotState& s = slots_[i];
    const SlotData& sd = data_->slots[i];
    GameObject* bone = Bone(sd.bone);
    if (s.sprite.empty() || !bone || !bone->IsActiveInHierarchy()) continue;
    // The sprite pointer is good only for the name and atlas generation it was found with. A
    // failed lookup stays null and is tried again at the next draw.
    if (!s.cached || s.cachedName != s.sprite || s.cachedGeneration != dc.Atlas().Generation()) {
      s.cached = dc.FindSprite(s.sprite);
      s.cachedName = s.sprite;
      s.cachedGeneration = dc.Atlas().Generation();
    }
    if (!s.cached) continue;
    const Sprite& sp = *s.cached;
    const Color c{s.color.r * color.r, s.color.g * color.g, s.color.b * color.b, s.color.a * color.a};
    if (c.a <= 0) continue;

    // Bone frame in the world, then the slot's own offset and rotation within it.
    const Vec3 o = bone->TransformPoint({0, 0, 0});
    const Vec3 ax = bone->TransformPoint({1, 0, 0}) - o;
    const Vec3 ay = bone->TransformPoint({0, 1, 0}) - o;
    const float cr = std::cos(sd.rotation * kDeg2Rad), sr = std::sin(sd.rotation * kDeg2Rad);
    const Vec2 off = sd.offset * data_->scale;
    // Column pairs: x axis, y axis, origin. A slot rotation of 90 degrees makes the bone's y axis
    // the slot's x axis and the negated bone x axis its y axis.
    float m[6];
    m[0] = ax.x * cr + ay.x * sr;
    m[1] = ax.y * cr + ay.y * sr;
    m[2] = -ax.x * sr + ay.x * cr;
    m[3] = -ax.y * sr + ay.y * cr;
    m[4] = o.x + ax.x * off.x + ay.x * off.y;
    m[5] = o.y + ax.y * off.x + ay.y * off.y;
    const Vec2 size = (sd.size.x > 0 && sd.size.y > 0) ? sd.size * data_->scale : sp.size;
    // Puts the pivot on the origin: pivot (0.5, 0.5) and size (2, 4) give corners (-1, -2) and (1,
    // 2).
    const Vec2 lo{-sp.pivot.x * size.x, -sp.pivot.y * size.y};
    // Nearer for each later slot, so the depth sort keeps the slot order whatever the textures.
    dc.BeginItem(sortingOrder, baseZ - static_cast<float>(i) * 1e-4f, sp.texture);
    dc.AddSpriteQuad(sp, m, lo, lo + size, PackColor(c));
  }
}

SLUICE_REGISTER_COMPONENT(Skeleton);

}  // namespace sluice

#pragma once
// Skeleton: a figure made of bones that are ordinary child scene objects, with sprites (slots)
// attached to the bones and drawn in the slots' order.
//
// On creation it loads its data (assets/anims/<skeletonName>.json, see skeleton_data.h) and finds each
// bone among its object's descendants by name, creating the missing ones under their parent bone (root
// bones under the skeleton's own object), then puts them in the setup pose. Bone objects belong to the
// scene like any other: effects can be parented to them and they move with the animation. A bone's
// transform is its setup pose plus the current animation (SkeletonAnimation).
//
// Drawing: each slot's sprite is drawn at its bone (the sprite's own pivot on the bone's origin),
// tinted by the slot colour times `color`, all with the skeleton's sortingOrder; later slots draw over
// earlier ones.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/renderable.h"

namespace sluice {

class Skeleton : public Renderable {
  SLUICE_COMPONENT(Skeleton)
 public:
  std::string skeletonName;  // file name under assets/anims without ".json"
  Color color;

  // Uses `data` from now on: finds or makes its bones and applies the setup pose. Null clears it.
  void SetData(std::shared_ptr<const SkeletonData> data);
  const SkeletonData* Data() const { return data_.get(); }
  const std::shared_ptr<const SkeletonData>& SharedData() const { return data_; }

  size_t BoneCount() const { return bones_.size(); }
  // The bone object of a data bone (by index or name), or nullptr (unknown, or its object was
  // destroyed).
  GameObject* Bone(int index) const;
  GameObject* Bone(const std::string& name) const;

  // Every bone at its setup transform, every slot at its setup sprite and colour.
  void SetToSetupPose();
  // A bone's transform: setup pose changed by the given offsets (art pixels, degrees, factors).
  void PoseBone(int index, Vec2 translate, float rotate, Vec2 scale);

  const std::string& SlotSprite(int slot) const { return slots_[static_cast<size_t>(slot)].sprite; }
  void SetSlotSprite(int slot, std::string sprite) { slots_[static_cast<size_t>(slot)].sprite = std::move(sprite); }
  Color SlotColor(int slot) const { return slots_[static_cast<size_t>(slot)].color; }
  void SetSlotColor(int slot, Color c) { slots_[static_cast<size_t>(slot)].color = c; }

  void Awake() override;
  void Draw(DrawContext& dc) override;

  static void Fields(FieldTable<Skeleton>& t) {
    t.Field("skeletonName", &Skeleton::skeletonName).Field("color", &Skeleton::color)
     .Field("sortingOrder", &Skeleton::sortingOrder);
  }

 private:
  struct SlotState {
    std::string sprite;
    Color color;
    const Sprite* cached = nullptr;
    std::string cachedName;
    uint64_t cachedGeneration = 0;
  };
  std::shared_ptr<const SkeletonData> data_;
  std::vector<Ref<GameObject>> bones_;
  std::vector<SlotState> slots_;
};

}  // namespace sluice

#pragma once
// Skeleton data: the bones, the sprite slots and the named animations of one figure, loaded from
// assets/anims/<name>.json. Parsed once per process and shared by every skeleton that uses it.
//
// File format (all lengths in art pixels, y up; angles in degrees, counter-clockwise; times in s):
//   {
//     "scale": 0.009765625,          optional: world units per art pixel (default 1 / 102.4, the
//                                     sprites' own scale, so slots drawn at natural size fit the bones)
//     "bones": [                      parents before children
//       {"name": "root"},
//       {"name": "hip", "parent": "root", "x": 0, "y": 64, "rotation": 0, "scaleX": 1, "scaleY": 1}
//     ],
//     "slots": [                      drawing order, back to front
//       {"name": "head", "bone": "head", "sprite": "figure_player_head",
//        "x": 0, "y": 0, "rotation": 0, "width": 0, "height": 0, "color": "FFFFFFFF"}
//     ],                              width/height 0: the sprite's natural size; color RRGGBB[AA]
//     "animations": {
//       "Idle_1": {
//         "duration": 2,              optional: default the last key or event time
//         "bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 4}],
//                            "translate": [{"time": 0, "x": 0, "y": 0}],
//                            "scale": [{"time": 0, "x": 1, "y": 1, "curve": "stepped"}]}},
//         "slots": {"head": {"sprite": [{"time": 0.5, "name": "figure_player_head_dead"}],
//                            "color": [{"time": 0, "color": "FFFFFF"}]}},
//         "events": [{"time": 2, "name": "End_idle"}]
//       }
//     }
//   }
// Bone keys are relative to the bone's setup pose: translate adds, rotate adds, scale multiplies.
// Between two keys values are interpolated linearly, unless the earlier key has "curve": "stepped";
// before the first key the first value holds, after the last the last. A sprite key with an empty name
// hides the slot. Keys of one timeline and the events must be in time order, within the duration.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sluice {

struct BoneData {
  std::string name;
  int parent = -1;  // index into SkeletonData::bones; -1 for a root bone
  Vec2 position;    // art pixels, in the parent bone's space
  float rotation = 0;
  Vec2 scale{1, 1};
};

struct SlotData {
  std::string name;
  int bone = 0;
  std::string sprite;  // empty: nothing drawn
  Vec2 offset;         // art pixels, bone space
  float rotation = 0;
  Vec2 size;           // art pixels; (0, 0): the sprite's natural size
  Color color;
};

enum class KeyCurve { Linear, Stepped };

template <class V>
struct Keyframe {
  float time = 0;
  V value{};
  KeyCurve curve = KeyCurve::Linear;
};

struct BoneTimeline {
  int bone = 0;
  std::vector<Keyframe<Vec2>> translate;
  std::vector<Keyframe<float>> rotate;
  std::vector<Keyframe<Vec2>> scale;
};

struct SlotTimeline {
  int slot = 0;
  std::vector<Keyframe<std::string>> sprite;
  std::vector<Keyframe<Color>> color;
};

struct AnimationEvent {
  float time = 0;
  std::string name;
};

struct AnimationClip {
  std::string name;
  float duration = 0;
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimeline> slots;
  std::vector<AnimationEvent> events;  // in time order
};

class SkeletonData;

struct SkeletonLoadResult {
  std::shared_ptr<const SkeletonData> data;  // null on failure
  std::string error;                         // "<source>: <JSON pointer>: <reason>" on failure
};

class SkeletonData {
 public:
  std::string name;
  float scale = 1.0f / 102.4f;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<AnimationClip> animations;

  int FindBone(std::string_view bone) const;
  int FindSlot(std::string_view slot) const;
  const AnimationClip* FindAnimation(std::string_view animation) const;

  // Parses a document; `source` names it in error messages.
  static SkeletonLoadResult Parse(std::string_view json, const std::string& source);
  static SkeletonLoadResult LoadFile(const std::string& path);
  // The skeleton `name` from Directory()/<name>.json, loaded once per process and then shared. On
  // failure the error is logged (once per name) and nullptr returned.
  static std::shared_ptr<const SkeletonData> Load(const std::string& name);
  // Folder of the skeleton files; defaults to the assets' anims folder.
  static const std::string& Directory();
  static void SetDirectory(std::string directory);
};

// Values of a timeline at time t (see the file format for the rules). `fallback` when it has no key.
Vec2 SampleKeys(const std::vector<Keyframe<Vec2>>& keys, float t, Vec2 fallback);
float SampleKeys(const std::vector<Keyframe<float>>& keys, float t, float fallback);
Color SampleKeys(const std::vector<Keyframe<Color>>& keys, float t, Color fallback);
// The sprite of the last key at or before t; nullptr before the first key.
const std::string* SampleSpriteKeys(const std::vector<Keyframe<std::string>>& keys, float t);

}  // namespace sluice

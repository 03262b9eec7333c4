#pragma once
// The physics configuration: layer names, the layer collision matrix and the world's settings, all
// read from one document, assets/config/physics.json (docs/physics.md explains the choices):
//
//   {
//     "layers": ["Default", "TransparentFX", "Ignore Raycast", "Mouth", ...],  // index = layer
//     "ignore": [["Mouth", "Lavie"], ...],       // layer pairs that never collide (both ways)
//     "gravity": [0, -9.81],                     // world units / s^2
//     "velocityIterations": 8, "positionIterations": 3,
//     "continuous": false, "allowSleep": true
//   }
//
// "layers" may also be an object {"Default": 0, ...}. Every pair of layers collides unless "ignore"
// lists it. Absent keys keep the defaults below.
//
// Threads: main thread. The table in force belongs to the current world (its EngineContext): a fresh
// world reads the file again on first use, and what one world sets no other sees. PhysicsWorld copies
// the matrix and settings when it is created, so change them before adding physics to a world.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace sluice {

// The world's numeric settings.
struct PhysicsSettings {
  Vec2 gravity{0, -9.81f};   // world units per second squared
  int velocityIterations = 8;
  int positionIterations = 3;
  // Continuous collision (impact times against static geometry). Off for the game: static geometry
  // is made thick enough instead (docs/physics.md).
  bool continuous = false;
  bool allowSleep = true;
};

// Layer names (index 0..31) and which layers collide.
class PhysicsLayers {
 public:
  static constexpr int kCount = 32;

  // The current world's table: the one last set in it, else assets/config/physics.json (read on
  // first use; when it cannot be read the error is logged and only "Default" = 0 exists, colliding
  // with all).
  static const PhysicsLayers& Current();
  // Replaces the current world's table (and the settings that came with it).
  static void SetCurrent(const PhysicsLayers& layers, const PhysicsSettings& settings);
  static const PhysicsSettings& CurrentSettings();

  // Shorthands for the table in force.
  // Index of a layer name, or -1 when no layer has that name.
  static int IndexOf(std::string_view name);
  // Bit mask of the named layers (unknown names add nothing): MaskOf({"Default", "Mouth"}).
  static uint32_t MaskOf(std::initializer_list<std::string_view> names);

  // Name of layer i ("" when unnamed or out of range).
  const std::string& NameOf(int layer) const;
  int Find(std::string_view name) const;
  bool Collides(int a, int b) const { return (masks_[Index(a)] >> Index(b)) & 1u; }
  // Bit i is set when `layer` collides with layer i.
  uint32_t CollisionMask(int layer) const { return masks_[Index(layer)]; }
  void SetName(int layer, std::string name);
  void SetCollides(int a, int b, bool collide);

  // Parses a physics.json text. On success returns true and fills `layers` and `settings` (each
  // starting from its defaults); on a bad document returns false with a reason naming the JSON
  // pointer of the fault, and leaves both untouched.
  static bool Parse(std::string_view text, PhysicsLayers& layers, PhysicsSettings& settings,
                    std::string& error);
  // Reads and parses a file (`error` names the file too).
  static bool LoadFile(const std::string& path, PhysicsLayers& layers, PhysicsSettings& settings,
                       std::string& error);
  // assets/config/physics.json of the build's asset folder.
  static std::string DefaultPath();

  PhysicsLayers();  // "Default" = 0 only, every pair colliding

 private:
  static int Index(int layer) { return layer < 0 ? 0 : (layer >= kCount ? kCount - 1 : layer); }
  std::array<std::string, kCount> names_;
  std::array<uint32_t, kCount> masks_;
};

}  // namespace sluice

#pragma once
// ParticleEffect: a 2D particle emitter. While playing it emits particles from its object along the
// object's right axis (local x), within a spread angle and from a strip across that axis; each
// particle lives its lifetime, moves with its start speed under gravity and drag, turns, fades toward
// `endColor` and scales by `sizeOverLife`. Particles live in world space: they stay where they were
// emitted when the emitter moves, and they finish their lives after Stop.
//
// The simulation runs in Update (game time), with or without a renderer. With `collision` set every
// live particle tests the physics world for colliders within `collisionRadius` (layers in
// `collisionMask`) and reports each collider it newly touches through Physics::ReportParticleHit:
// after the next physics step that collider's object gets OnParticleCollision(emitter object). A
// particle reports a collider again only after it has touched another one in between.
//
// Random draws come from the effect's own generator (seeded from the shared seed and the order in
// which effects wake), so particles never disturb the game's shared random sequence.

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/renderable.h"
#include "engine/render/width_curve.h"

namespace sluice {

class ParticleEffect : public Renderable {
  SLUICE_COMPONENT(ParticleEffect)
 public:
  // ---- authored ----
  bool playOnAwake = true;
  bool looping = true;
  float duration = 1;            // seconds of one emission cycle; a non-looping effect emits for one
  float emissionRate = 20;       // particles per second while emitting
  int burstCount = 0;            // particles emitted at once at the start of every cycle
  int maxParticles = 500;
  float lifetime = 1;            // seconds
  float lifetimeVariation = 0;   // fraction: each particle lives lifetime x (1 +- this)
  float speed = 2;               // world units per second
  float speedVariation = 0;      // fraction
  float spreadAngle = 20;        // degrees, the full width of the emission cone
  float emitRadius = 0;          // world units: particles start up to this far across the axis
  float gravity = 0;             // world units per second squared, toward -y
  float drag = 0;                // per second: velocity *= 1 / (1 + drag x dt)
  float startSize = 0.3f;        // world units
  float sizeVariation = 0;       // fraction
  WidthCurve sizeOverLife = WidthCurve::Constant(1);  // multiplier over normalised age
  float startRotation = 0;       // degrees
  float rotationVariation = 0;   // degrees, +-
  float angularVelocity = 0;     // degrees per second
  Color startColor;              // constant start colour
  Color endColor{1, 1, 1, 1};    // multiplies the start colour at the end of life (lerped over life)
  std::string sprite = "_soft";
  bool collision = false;
  float collisionRadius = 0.1f;  // world units
  int collisionMask = -1;        // layer bits tested

  // ---- control ----
  // Starts emitting from the beginning of a cycle (bursts included). Particles already alive stay.
  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  // Removes every live particle.
  void Clear();
  // Emitting: between Play and Stop (a non-looping effect also stops at the end of its cycle).
  bool IsPlaying() const { return playing_; }
  void SetStartColor(Color c) { startColor = c; }
  // Emits n particles now, playing or not.
  void Emit(int n);
  // Advances the simulation by dt seconds (Update does this with the frame time).
  void Simulate(float dt);

  struct Particle {
    Vec2 position, velocity;
    float age = 0, lifetime = 1;
    float size = 1, rotation = 0, spin = 0;
    uint64_t lastHit = 0;  // instance id of the last collider object reported
  };
  const std::vector<Particle>& Particles() const { return particles_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }

  void Awake() override;
  void Update() override;
  void Draw(DrawContext& dc) override;

  static void Fields(FieldTable<ParticleEffect>& t);

 private:
  void AfterLoad() { sizeOverLife.Normalize(); }
  void Spawn();
  void Collide();

  std::vector<Particle> particles_;
  std::vector<class Collider*> hitScratch_;
  Rng rng_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitAccumulator_ = 0;
  const Sprite* cached_ = nullptr;
  std::string cachedName_;
  uint64_t cachedGeneration_ = 0;
};

}  // namespace sluice

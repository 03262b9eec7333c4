/*
 * Runs a particle emitter in two halves: Simulate changes the particle list and Draw only reads
 * it. Each step ages, moves and compacts the live particles, then turns elapsed time into new ones
 * through Emit and Spawn, then tests what is alive against the physics world. Play and Stop only
 * switch emission, so ageing, movement and collision go on until the list is empty. Awake must run
 * before the first Spawn, because it seeds the generator that Spawn draws from.
 */
#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace sluice {

namespace {
uint64_t g_effectCounter = 0;
}

void ParticleEffect::Awake() {
  // The counter is shared by all effects in the process, so two effects waking under the same
  // shared seed still get different streams. Changing the wake order changes every stream.
  rng_.Seed(Random::SeedValue() * 0x9E3779B97F4A7C15ull + (++g_effectCounter));
  if (playOnAwake) Play();
}

void ParticleEffect::Play() {
  playing_ = true;
  cycleTime_ = 0;
  emitAccumulator_ = 0;
  // The burst goes through Emit, so it obeys maxParticles, and it appears at once rather than on
  // the next Simulate.
  Emit(burstCount);
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Clear() { particles_.clear(); }

void ParticleEffect::Emit(int n) {
  // The cap counts live particles. Whatever doesn't fit is dropped, not postponed; n of zero or
  // less does nothing.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleEffect::Spawn() {
  const GameObject& o = Owner();
  Vec2 origin = o.Position().xy();
  Vec2 right = o.Right().xy().Normalized();
  Vec2 up = o.Up().xy().Normalized();
  auto vary = [&](float base, float fraction) {
    // A fraction of 0 draws no random number, so turning a variation on or off shifts the later
    // draws too. With base 2 and fraction 0.25 the result lies between 1.5 and 2.5.
    return fraction == 0 ? base : base * (1 + rng_.Range(-fraction, fraction));
  };
  Particle p;
  p.position = origin + up * (emitRadius == 0 ? 0 : rng_.Range(-emitRadius, emitRadius));
  float angle = spreadAngle == 0 ? 0 : rng_.Range(-spreadAngle * 0.5f, spreadAngle * 0.5f);
  p.velocity = Rotate(right, angle) * vary(speed, speedVariation);
  // The floor keeps lifetime positive even when the variation exceeds 1; Draw divides by it.
  p.lifetime = std::max(1e-3f, vary(lifetime, lifetimeVariation));
  p.size = vary(startSize, sizeVariation);
  p.rotation = startRotation + (rotationVariation == 0 ? 0 : rng_.Range(-rotationVariation, rotationVariation));
  p.spin = angularVelocity;
  particles_.push_back(p);
}

void ParticleEffect::Update() { Simulate(Time::DeltaTime()); }

void ParticleEffect::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is alive, then emit, so a new particle starts at its emitter this frame.
  size_t w = 0;
  // This form stays between 0 and 1 for any dt, so a long frame can't reverse the velocity. With
  // drag 1 and dt 0.5 the factor is 0.667.
  const float damp = drag > 0 ? 1 / (1 + drag * dt) : 1;
  for (size_t r = 0; r < particles_.size(); ++r) {
    Particle p = particles_[r];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity.y -= gravity * dt;
    p.velocity *= damp;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    // Survivors slide down over the expired ones and keep their order, so older particles are
    // still drawn first.
    particles_[w++] = p;
  }
  particles_.resize(w);

  if (playing_) {
    float remaining = dt;
    // One step may span several cycles. With duration 1, cycleTime_ 0.9 and dt 0.3, a looping
    // effect emits for 0.1, restarts with a burst, then emits for 0.2.
    while (remaining > 0 && playing_) {
      float cycleLeft = std::max(0.0f, duration - cycleTime_);
      float step = duration > 0 ? std::min(remaining, cycleLeft) : remaining;
      emitAccumulator_ += step * emissionRate;
      int n = static_cast<int>(emitAccumulator_);
      // The fraction carries over, so low rates still emit: at 20 per second and dt 0.02 each step
      // adds 0.4, and the third reaches 1.2, emits one and keeps 0.2.
      emitAccumulator_ -= static_cast<float>(n);
      Emit(n);
      cycleTime_ += step;
      remaining -= step;
      if (duration > 0 && cycleTime_ >= duration) {
        if (looping) {
          cycleTime_ = 0;
          Emit(burstCount);
        } else {
          playing_ = false;
        }
      }
      // Without a positive duration there is no cycle end: the whole dt was used in one step, and
      // the burst comes only from Play.
      if (duration <= 0) break;
    }
  }
  if (collision && !particles_.empty()) Collide();
}

void ParticleEffect::Collide() {
  std::vector<Collider*>& hits = hitScratch_;
  for (Particle& p : particles_) {
    hits.clear();
    Physics::OverlapCircle(p.position, collisionRadius, static_cast<uint32_t>(collisionMask), hits);
    for (Collider* c : hits) {
      // A particle passing through a collider reports it once, not on every frame it stays inside.
      if (c->InstanceId() == p.lastHit) continue;
      p.lastHit = c->InstanceId();
      Physics::ReportParticleHit(Owner(), *c);
    }
  }
}

void ParticleEffect::Draw(DrawContext& dc) {
  if (particles_.empty()) return;
  const Sprite* sp = &dc.WhiteSprite();
  if (!sprite.empty()) {
    // The sprite is looked up again when its name or the atlas generation changes. A failed lookup
    // is retried on every draw, with the white sprite used meanwhile.
    if (!cached_ || cachedGeneration_ != dc.Atlas().Generation() || cachedName_ != sprite) {
      cached_ = dc.FindSprite(sprite);
      cachedName_ = sprite;
      cachedGeneration_ = dc.Atlas().Generation();
    }
    if (cached_) sp = cached_;
  }
  // The whole effect is one item at the owner's depth, so its particles are never sorted against
  // other objects one by one.
  dc.BeginItem(sortingOrder, Owner().Position().z, sp->texture);
  for (const Particle& p : particles_) {
    float t = p.age / p.lifetime;
    // endColor is a multiplier: a start channel of 0.8 with an end channel of 0.5 gives 0.8 x 0.75
    // = 0.6 at half life.
    Color c{startColor.r * Lerp(1, endColor.r, t), startColor.g * Lerp(1, endColor.g, t),
            startColor.b * Lerp(1, endColor.b, t), startColor.a * Lerp(1, endColor.a, t)};
    if (c.a <= 0) continue;
    float half = p.size * sizeOverLife.Evaluate(t) * 0.5f;
    if (half <= 0) continue;
    float cs = std::cos(p.rotation * kDeg2Rad), sn = std::sin(p.rotation * kDeg2Rad);
    const float m[6] = {cs, sn, -sn, cs, p.position.x, p.position.y};
    dc.AddSpriteQuad(*sp, m, {-half, -half}, {half, half}, PackColor(c));
  }
}

void ParticleEffect::Fields(FieldTable<ParticleEffect>& t) {
  t.Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("looping", &ParticleEffect::looping)
      .Field("duration", &ParticleEffect::duration)
      .Field("emissionRate", &ParticleEffect::emissionRate)
      .Field("burstCount", &ParticleEffect::burstCount)
      .Field("maxParticles", &ParticleEffect::maxParticles)
      .Field("lifetime", &ParticleEffect::lifetime)
      .Field("lifetimeVariation", &ParticleEffect::lifetimeVariation)
      .Field("speed", &ParticleEffect::speed)
      .Field("speedVariation", &ParticleEffect::speedVariation)
      .Field("spreadAngle", &ParticleEffect::spreadAngle)
      .Field("emitRadius", &ParticleEffect::emitRadius)
      .Field("gravity", &ParticleEffect::gravity)
      .Field("drag", &ParticleEffect::drag)
      .Field("startSize", &ParticleEffect::startSize)
      .Field("sizeVariation", &ParticleEffect::sizeVariation)
      .Field("sizeOverLife", &ParticleEffect::sizeOverLife)
      .Field("startRotation", &ParticleEffect::startRotation)
      .Field("rotationVariation", &ParticleEffect::rotationVariation)
      .Field("angularVelocity", &ParticleEffect::angularVelocity)
      .Field("startColor", &ParticleEffect::startColor)
      .Field("endColor", &ParticleEffect::endColor)
      .Field("sprite", &ParticleEffect::sprite)
      .Field("collision", &ParticleEffect::collision)
      .Field("collisionRadius", &ParticleEffect::collisionRadius)
      .Field("collisionMask", &ParticleEffect::collisionMask)
      .Field("sortingOrder", &ParticleEffect::sortingOrder)
      .AfterLoad(&ParticleEffect::AfterLoad);
}

SLUICE_REGISTER_COMPONENT(ParticleEffect);

}  // namespace sluice

// MoveablePipe's drawing: the tube swept along the Bezier curve between its ends, rebuilt after every
// frame's updates, and the pipe effect that pulses its two lines while the head reports liquid.

#include <cmath>

#include "engine/random.h"
#include "engine/render/bezier_path.h"
#include "engine/render/line_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/world.h"
#include "liquid/move_able_mouth.h"
#include "pipes/moveable_pipe.h"
#include "pipes/pipe_geometry.h"

namespace sluice {

namespace {
// Speed factor of the bulges: a random whole number in [kPulseSpeedMin, kPulseSpeedMax] over
// kPulseSpeedDivisor, drawn each frame (0.5 to 1.0 cycles per second in steps of 0.05).
constexpr int kPulseSpeedMin = 10, kPulseSpeedMax = 20;
constexpr float kPulseSpeedDivisor = 20;
// Degrees added to the breathing phase each frame: a random whole number in [min, max].
constexpr int kBreathStepMin = 5, kBreathStepMax = 9;
// The bulges of moveLine sit half a cycle apart, with flat keys between them.
constexpr float kQuarterCycle = 0.25f;

// The curve is rebuilt in place: it keeps its key storage, so the effect allocates nothing per frame.
void SetKeys(WidthCurve& curve, std::initializer_list<WidthKey> keys) {
  curve.Clear();
  for (const WidthKey& k : keys) curve.AddKey(k.time, k.value);
}
}  // namespace

void MoveablePipe::DrawPipeVer2() {
  BezierPath* path = tubePath.Get();
  if (!path) return;
  path->SetPointWorld(0, localPositionDuoiOng());
  path->SetPointWorld(1, localDirectionDuoiOng());
  path->SetPointWorld(2, localDirectionDauOng());
  path->SetPointWorld(3, localPositionDauOng());
  if (TubeMesh* mesh = tubeMesh()) mesh->Rebuild();
}

void MoveablePipe::Update() {
  const MoveAbleMouth* head = dauOng.Get();
  if (head && head->isHaveWater()) {
    StopAllSequences();  // ends the shake for good, and any pending IeStopPipeEffect
    isPlayPipeEffect = true;
    PlayPiPeEffect();
  } else if (isPlayPipeEffect) {
    StartSequence(IeStopPipeEffect());
    PlayPiPeEffect();
  } else {
    StopPipeEffect();
  }
}

void MoveablePipe::PlayPiPeEffect() {
  const int speed = Random::Range(kPulseSpeedMin, kPulseSpeedMax + 1);
  timerCount += Time::DeltaTime() * static_cast<float>(speed) / kPulseSpeedDivisor;
  const float p = timerCount - static_cast<float>(static_cast<long long>(timerCount));
  SetKeys(test, {{0, kLineWidth},
                 {KeepRange(p), kPulseWidth},
                 {KeepRange(p + kQuarterCycle), kLineWidth},
                 {KeepRange(p + 2 * kQuarterCycle), kPulseWidth},
                 {KeepRange(p + 3 * kQuarterCycle), kLineWidth},
                 {1, kLineWidth}});
  if (LineRenderer* line = moveLine.Get()) line->SetWidthCurve(test);

  timerCount2 += static_cast<float>(Random::Range(kBreathStepMin, kBreathStepMax + 1));
  const float s = std::sin(timerCount2 * pipe_geometry::kDegToRad);
  SetKeys(test2, {{0, kLineWidth + kBreathStart * s}, {1, kLineWidth + kBreathEnd * s}});
  if (LineRenderer* line = lockedLine.Get()) line->SetWidthCurve(test2);
}

void MoveablePipe::StopPipeEffect() {
  SetKeys(test, {{0, kLineWidth}, {1, kLineWidth}, {1, kLineWidth}});  // the repeated key is refused
  if (LineRenderer* line = moveLine.Get()) line->SetWidthCurve(test);
  if (LineRenderer* line = lockedLine.Get()) line->SetWidthCurve(test);
}

Sequence MoveablePipe::IeStopPipeEffect() {
  co_await Wait::Seconds(kPulseAfterglow);
  isPlayPipeEffect = false;
}

float MoveablePipe::KeepRange(float value) { return value > 1 ? value - 1 : value; }

}  // namespace sluice

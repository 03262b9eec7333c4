/*
 * Vibrates the device once or in a timed pattern, with at most one pattern running. A pattern is a
 * coroutine on a world object of its own, and playing refers to it so that a later request or
 * Cancel can end it. Single vibrations and patterns both stop the running pattern first, so their
 * steps do not mix.
 */
#include "services/vibration_controller.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/haptics.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "engine/world.h"

namespace sluice {

namespace {

// Negative lengths become 0 and long ones are capped at INT_MAX, so the narrowing cannot overflow.
int ToHapticMs(long ms) { return static_cast<int>(std::clamp<long>(ms, 0, INT_MAX)); }

// Plays one pattern on a hidden object of its own, which it destroys when the pattern ends.
class VibrationPattern : public Component {
  SLUICE_COMPONENT(VibrationPattern)
 public:
  void Begin(std::vector<long> pattern, size_t repeatFrom, bool repeats) {
    StartSequence(IePlay(std::move(pattern), repeatFrom, repeats));
  }

 private:
  Sequence IePlay(std::vector<long> pattern, size_t repeatFrom, bool repeats) {
    for (size_t i = 0; i < pattern.size();) {
      const long ms = std::max(0L, pattern[i]);
      // Even entries are pauses and odd ones vibrations: {100, 200, 50, 300} waits 100 ms,
      // vibrates 200, waits 50 and vibrates 300. The wait below covers both kinds, so the next
      // step starts after the vibration's length.
      if (i % 2 == 1) Haptics::Vibrate(ToHapticMs(ms));
      co_await Wait::RealSeconds(static_cast<double>(ms) / 1000.0);
      // Going back keeps the entry's own index, so its kind does not change: repeating the pattern
      // above from 2 resumes with the 50 ms pause.
      if (++i == pattern.size() && repeats) i = repeatFrom;
    }
    GetWorld().Destroy(&Owner());
  }
};

Ref<VibrationPattern> playing;

void StopPattern() {
  if (VibrationPattern* p = playing.Get()) {
    p->StopAllSequences();  // destruction completes at the end of the frame; no step may run before
    p->GetWorld().Destroy(&p->Owner());
  }
  playing = nullptr;
}

}  // namespace

void VibrationController::Vibrate(long milliseconds) {
  StopPattern();
  Haptics::Vibrate(ToHapticMs(milliseconds));
}

void VibrationController::Vibrate(const std::vector<long>& pattern, int repeat) {
  // A negative repeat means play once. An empty pattern with repeat 0 is refused as well, since 0
  // >= 0, and a refused call leaves the running pattern alone.
  if (repeat >= 0 && static_cast<size_t>(repeat) >= pattern.size()) {
    Log::Warning("Vibrate: repeat index " + std::to_string(repeat) + " is outside a pattern of " +
                 std::to_string(pattern.size()));
    return;
  }
  StopPattern();
  World* world = World::Current();
  // Tested after StopPattern, so an empty pattern with a negative repeat still ends the current
  // one.
  if (!world || pattern.empty()) return;
  // A repeating part of no duration would loop without ever waiting.
  const bool repeats =
      repeat >= 0 && std::any_of(pattern.begin() + repeat, pattern.end(), [](long ms) { return ms > 0; });
  GameObject* host = world->CreateObject("(Vibration pattern)");
  world->DontDestroyOnLoad(host);
  VibrationPattern* p = host->AddComponent<VibrationPattern>();
  playing = p;
  // When the repeating part has no duration the pattern plays once: {0, 100, 0} with repeat 2
  // vibrates for 100 ms and ends.
  p->Begin(pattern, repeats ? static_cast<size_t>(repeat) : 0, repeats);
}

void VibrationController::Vibrate() { Vibrate(kDefaultMilliseconds); }

void VibrationController::Cancel() {
  // Stopping the pattern first leaves no later step to start the device again after the cancel.
  StopPattern();
  Haptics::Cancel();
}

bool VibrationController::HasVibrator() { return Haptics::IsAvailable(); }

}  // namespace sluice

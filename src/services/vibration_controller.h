#pragma once
// VibrationController: the phone's vibrator, through the engine's haptics (engine/haptics.h). Where
// the machine has no vibration device every operation does nothing. The game uses only Vibrate(25),
// on every connection and disconnection of a pipe end while the Vibration setting is on; the callers
// test the setting.
//
// As with a phone's vibrator, each request replaces the one before: Vibrate and Cancel stop a
// pattern that is still playing.

#include <vector>

namespace sluice {

class VibrationController {
 public:
  // Duration of Vibrate() without arguments, milliseconds.
  static constexpr long kDefaultMilliseconds = 400;

  // Vibrates for `milliseconds` (nothing when <= 0).
  static void Vibrate(long milliseconds);
  // Plays an on/off pattern in milliseconds: pattern[0] is a pause before the first vibration, then
  // vibration and pause alternate. `repeat` < 0 plays the pattern once; otherwise, at its end, the
  // pattern goes on from index `repeat` until Cancel or the next request. A `repeat` beyond the
  // pattern is refused with a warning in the debug log, and a repeating part that lasts no time
  // plays once. Negative durations count as 0. The pattern runs on the current world's real-time
  // clock (so its steps fall on frame boundaries) and survives scene loads; with no world, nothing
  // plays.
  static void Vibrate(const std::vector<long>& pattern, int repeat);
  // Vibrates for kDefaultMilliseconds.
  static void Vibrate();
  // Stops the vibration and any pattern.
  static void Cancel();
  // Whether the machine has a vibration device.
  static bool HasVibrator();
};

}  // namespace sluice

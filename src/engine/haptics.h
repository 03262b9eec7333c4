#pragma once
// Haptics: the device's vibration motor through SDL's haptic subsystem. The first call looks for a
// device (once); where there is none (desktop machines as a rule) every call does nothing.
// Main thread only.
//
// Every request is counted whether or not a device took it (Requested), so callers' use of the
// vibrator can be checked on a machine without one.

namespace sluice::Haptics {

// Vibrates at full strength for `milliseconds` (nothing when <= 0). True when a device took it.
bool Vibrate(int milliseconds);
// Stops a vibration in progress (nothing when none is running or there is no device).
void Cancel();
// Whether a device with a rumble effect was found.
bool IsAvailable();

// The requests made since the process started.
struct Requests {
  int vibrations = 0;        // calls of Vibrate with a positive duration
  int lastMilliseconds = 0;  // the duration of the latest of them
  int cancels = 0;           // calls of Cancel
};
Requests Requested();

}  // namespace sluice::Haptics

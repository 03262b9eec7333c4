#pragma once
// Haptics: the device's vibration motor through SDL's haptic subsystem. The first call looks for a
// device (once); where there is none (desktop machines as a rule) every call does nothing.
// Main thread only.

namespace sluice::Haptics {

// Vibrates at full strength for `milliseconds` (nothing when <= 0). True when a device took it.
bool Vibrate(int milliseconds);
// Whether a device with a rumble effect was found.
bool IsAvailable();

}  // namespace sluice::Haptics

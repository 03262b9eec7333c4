/*
 * Plays rumble on the first haptic device that supports it. Probe opens that device on first use
 * and keeps the result for later calls, while the request counters advance with or without a
 * device.
 */
#include "engine/haptics.h"

#include <SDL.h>

#include "engine/log.h"

namespace sluice::Haptics {

namespace {

struct Device {
  bool probed = false;
  SDL_Haptic* haptic = nullptr;
};

Requests requests;

Device& Probe() {
  static Device d;
  if (d.probed) return d;
  // Set before the attempt, so a failed search is remembered too and isn't repeated.
  d.probed = true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return d;
  for (int i = 0; i < SDL_NumHaptics() && !d.haptic; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      d.haptic = h;
    } else {
      SDL_HapticClose(h);
    }
  }
  if (d.haptic) Log::Info("Haptics: using " + std::string(SDL_HapticName(SDL_HapticIndex(d.haptic)) ?: "device"));
  return d;
}

}  // namespace

bool Vibrate(int milliseconds) {
  if (milliseconds <= 0) return false;
  // Counted before probing, so the request shows up even where nothing can play it.
  ++requests.vibrations;
  requests.lastMilliseconds = milliseconds;
  Device& d = Probe();
  return d.haptic && SDL_HapticRumblePlay(d.haptic, 1.0f, static_cast<Uint32>(milliseconds)) == 0;
}

void Cancel() {
  ++requests.cancels;
  if (Device& d = Probe(); d.haptic) SDL_HapticRumbleStop(d.haptic);
}

Requests Requested() { return requests; }

bool IsAvailable() { return Probe().haptic != nullptr; }

}  // namespace sluice::Haptics

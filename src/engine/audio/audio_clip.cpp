#include "engine/audio/audio_clip.h"

#include <array>

namespace sluice {

AudioClip AudioClip::Named(std::string_view name) {
  if (auto id = audio::ClipFromName(name)) return AudioClip(*id);
  return {};
}

std::string_view AudioClip::Name() const { return id_ ? audio::ClipName(*id_) : std::string_view(); }

double AudioClip::Length() const {
  if (!id_) return 0;
  // Durations do not depend on the rate, so the cheapest rate tells them.
  static std::array<double, audio::kAllClips.size()> lengths = [] {
    std::array<double, audio::kAllClips.size()> out{};
    out.fill(-1);
    return out;
  }();
  double& l = lengths[static_cast<size_t>(*id_)];
  if (l < 0) l = audio::MakeClip(*id_, audio::kMinSampleRate).Seconds();
  return l;
}

const EnumInfo& EnumTraits<audio::ClipId>::Info() {
  static const EnumInfo info = [] {
    EnumInfo e{"ClipId", {}};
    // The names are string literals (clips.cpp), so their data() is null-terminated.
    for (audio::ClipId id : audio::kAllClips) e.entries.emplace_back(audio::ClipName(id).data(), id);
    return e;
  }();
  return info;
}

bool AudioClip::IsLoop() const { return id_ && audio::GetClipInfo(*id_).loops; }

}  // namespace sluice

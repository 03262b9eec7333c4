#pragma once
// AudioClip: a handle to one of the game's synthesized sound clips (clips.h), by name
// ("clip_UI_Button"). A default-constructed clip is none. Copying is free; the samples themselves
// live in the AudioSystem that plays them.
//
// A document names a clip in a field of type audio::ClipId by the clip's name ("clip_UI_Win"); the
// loader and `sluice lint` refuse any other name, like any enum value.

#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/clips.h"
#include "engine/reflect.h"

namespace sluice {

class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(audio::ClipId id) : id_(id) {}
  // The clip of this name, or none for an unknown name.
  static AudioClip Named(std::string_view name);

  bool IsValid() const { return id_.has_value(); }
  explicit operator bool() const { return IsValid(); }
  // Only for a valid clip.
  audio::ClipId Id() const { return *id_; }
  // "" for none.
  std::string_view Name() const;
  // Length in seconds (0 for none); computed once per clip and process.
  double Length() const;
  // The clip is made to loop seamlessly (the music).
  bool IsLoop() const;

  bool operator==(const AudioClip&) const = default;

 private:
  std::optional<audio::ClipId> id_;
};

// Field-table names of the clips: exactly their ClipName.
template <>
struct EnumTraits<audio::ClipId> {
  static const EnumInfo& Info();
};

}  // namespace sluice

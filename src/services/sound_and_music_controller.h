#pragma once
// SoundAndMusicController: the game's sounds and music. Short sounds play once on the shared
// `soundBox`, each only while the player's Sound setting is on; the menu and in-level music loop on
// `musicBox` while the Music setting is on. The newest controller created registers in Instance (an
// older registered one is destroyed).
//
// Music follows the requested clip: asking for the clip that musicBox already has keeps it running
// (a level replay does not restart the loop); asking for another one restarts the loop from its
// beginning, or leaves musicBox stopped while Music is off. So musicBox is authored without a clip:
// with the menu clip already set, the first PlayMusicMenu would not start it.
//
// Nothing here needs an audio device: without one the sources stay silent and keep their own clock.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class SoundAndMusicController : public Component {
  SLUICE_COMPONENT(SoundAndMusicController)
 public:
  // The registered controller; none before one is created or after it is destroyed.
  static Ref<SoundAndMusicController> Instance;

  // Authored: plays the current music clip, looping.
  Ref<AudioSource> musicBox;
  // Authored: plays the one-shot sounds.
  Ref<AudioSource> soundBox;

  // Authored clips, by clip name in documents.
  audio::ClipId clip_IG_Connect = audio::ClipId::Connect;
  audio::ClipId clip_IG_Disconnect = audio::ClipId::Disconnect;
  // Not played by the controller: the breakable tank plays it on its own source.
  audio::ClipId clip_IG_glassBreak = audio::ClipId::GlassBreak;
  audio::ClipId clip_IG_tounchGlass = audio::ClipId::TouchGlass;
  audio::ClipId clip_Music_NhacIngame = audio::ClipId::MusicIngame;
  audio::ClipId clip_Music_NhacMenu = audio::ClipId::MusicMenu;
  audio::ClipId clip_UI_Button = audio::ClipId::Button;
  audio::ClipId clip_UI_CollectCoin = audio::ClipId::CollectCoin;
  audio::ClipId clip_UI_CollectStar = audio::ClipId::CollectStar;
  audio::ClipId clip_UI_Lose = audio::ClipId::Lose;
  audio::ClipId clip_UI_Win = audio::ClipId::Win;

  // Registration (newest wins).
  void Awake() override;

  // One-shots on soundBox, each only when the Sound setting is on.
  void PlayClick();           // clip_UI_Button: every screen and level button
  void PlayWin();             // clip_UI_Win
  void PlayLose();            // clip_UI_Lose
  void PlayConnectPipe();     // clip_IG_Connect: a pipe end is plugged in
  void PlayDisconnectPipe();  // clip_IG_Disconnect: a pipe end is pulled out
  void PlayTounchGlass();     // clip_IG_tounchGlass: a dragged end touched glass
  void PlayCollectStar();     // clip_UI_CollectStar
  void PlayCollectCoin();     // clip_UI_CollectCoin

  // Makes clip_Music_NhacMenu musicBox's looping clip; when it was not the clip already, CheckMusic.
  void PlayMusicMenu();
  // The same with clip_Music_NhacIngame.
  void PlayMusicIngame();
  // Music setting on: (re)starts musicBox's clip from its beginning; off: stops musicBox.
  void CheckMusic();

  static void Fields(FieldTable<SoundAndMusicController>& t) {
    using C = SoundAndMusicController;
    t.Field("musicBox", &C::musicBox).Field("soundBox", &C::soundBox)
        .Field("clip_IG_Connect", &C::clip_IG_Connect).Field("clip_IG_Disconnect", &C::clip_IG_Disconnect)
        .Field("clip_IG_glassBreak", &C::clip_IG_glassBreak).Field("clip_IG_tounchGlass", &C::clip_IG_tounchGlass)
        .Field("clip_Music_NhacIngame", &C::clip_Music_NhacIngame)
        .Field("clip_Music_NhacMenu", &C::clip_Music_NhacMenu).Field("clip_UI_Button", &C::clip_UI_Button)
        .Field("clip_UI_CollectCoin", &C::clip_UI_CollectCoin)
        .Field("clip_UI_CollectStar", &C::clip_UI_CollectStar).Field("clip_UI_Lose", &C::clip_UI_Lose)
        .Field("clip_UI_Win", &C::clip_UI_Win);
  }

 private:
  void PlaySound(audio::ClipId clip);
  void PlayMusic(audio::ClipId clip);
};

}  // namespace sluice

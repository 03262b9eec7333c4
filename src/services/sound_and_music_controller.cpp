/*
 * Plays one-shot sounds and looping music on two audio sources, as the player's settings allow.
 * The public play methods only choose a clip, and a missing source makes them do nothing. The
 * Sound setting is read for each sound, but Music is read only in CheckMusic, so code that changes
 * that setting must call CheckMusic to affect music already playing.
 */
#include "services/sound_and_music_controller.h"

#include "engine/world.h"
#include "progress/data_player.h"

namespace sluice {

Ref<SoundAndMusicController> SoundAndMusicController::Instance;

void SoundAndMusicController::Awake() {
  // The comparison with this keeps a controller that is already registered from destroying itself.
  if (SoundAndMusicController* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
}

void SoundAndMusicController::PlaySound(audio::ClipId clip) {
  if (!DataPlayer::Sound()) return;
  if (AudioSource* box = soundBox.Get()) box->PlayOneShot(AudioClip(clip));
}

void SoundAndMusicController::PlayClick() { PlaySound(clip_UI_Button); }
void SoundAndMusicController::PlayWin() { PlaySound(clip_UI_Win); }
void SoundAndMusicController::PlayLose() { PlaySound(clip_UI_Lose); }
void SoundAndMusicController::PlayConnectPipe() { PlaySound(clip_IG_Connect); }
void SoundAndMusicController::PlayDisconnectPipe() { PlaySound(clip_IG_Disconnect); }
void SoundAndMusicController::PlayTounchGlass() { PlaySound(clip_IG_tounchGlass); }
void SoundAndMusicController::PlayCollectStar() { PlaySound(clip_UI_CollectStar); }
void SoundAndMusicController::PlayCollectCoin() { PlaySound(clip_UI_CollectCoin); }

void SoundAndMusicController::PlayMusic(audio::ClipId clip) {
  AudioSource* box = musicBox.Get();
  if (!box) return;
  const AudioClip requested(clip);
  // Must be read before SetClip, which would make the comparison below find no change.
  const AudioClip previous = box->Clip();
  box->SetClip(requested, true);
  if (previous != requested) CheckMusic();
}

void SoundAndMusicController::PlayMusicMenu() { PlayMusic(clip_Music_NhacMenu); }
void SoundAndMusicController::PlayMusicIngame() { PlayMusic(clip_Music_NhacIngame); }

void SoundAndMusicController::CheckMusic() {
  AudioSource* box = musicBox.Get();
  if (!box) return;
  if (DataPlayer::Music()) box->Play();
  else box->Stop();
}

SLUICE_REGISTER_COMPONENT(SoundAndMusicController);

}  // namespace sluice

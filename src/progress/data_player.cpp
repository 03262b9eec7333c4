/*
 * Gives typed access to stored player values and computes the IQ scale. Flags pass through GetBool
 * and SetBool, which convert to integers and use GetInt and SetInt, where a lacking store is
 * handled. Coins are stored as a float and so reach the store directly. The star total depends on
 * the capped level from CurrentPlayingLevel, while the two IQ functions use only their arguments.
 */
#include "progress/data_player.h"

#include <cmath>

#include "core/k_game_data.h"
#include "engine/store.h"

namespace sluice {

int DataPlayer::GetInt(const std::string& key, int defaultValue) {
  PrefStore* store = PrefStore::Current();
  return store ? store->GetInt(key, defaultValue) : defaultValue;
}

void DataPlayer::SetInt(const std::string& key, int value) {
  if (PrefStore* store = PrefStore::Current()) store->SetInt(key, value);
}

// The default is turned into 1 or 0 first, so it passes the same test as a stored value.
bool DataPlayer::GetBool(const std::string& key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) == 1; }
void DataPlayer::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

bool DataPlayer::Sound() { return GetBool("Sound", true); }
void DataPlayer::SetSound(bool on) { SetBool("Sound", on); }
bool DataPlayer::Music() { return GetBool("Music", true); }
void DataPlayer::SetMusic(bool on) { SetBool("Music", on); }
bool DataPlayer::Vibration() { return GetBool("Vibration", true); }
void DataPlayer::SetVibration(bool on) { SetBool("Vibration", on); }
bool DataPlayer::IsRateGame() { return GetBool("IsRateGame", false); }
void DataPlayer::SetIsRateGame(bool value) { SetBool("IsRateGame", value); }
bool DataPlayer::IsPlayTutorial() { return GetBool("IsPlayTutorial", false); }
void DataPlayer::SetIsPlayTutorial(bool value) { SetBool("IsPlayTutorial", value); }

int DataPlayer::Hint() { return GetInt("Hint", 0); }
void DataPlayer::SetHint(int hints) { SetInt("Hint", hints); }

float DataPlayer::Coin() {
  PrefStore* store = PrefStore::Current();
  return store ? store->GetFloat("Coin", 0.0f) : 0.0f;
}
void DataPlayer::SetCoin(float coins) {
  if (PrefStore* store = PrefStore::Current()) store->SetFloat("Coin", coins);
}

int DataPlayer::CurrentPlayingLevel() {
  int level = GetInt("CurrentPlayingLevel", 1);
  // Capped on reading as well, because a value above the limit may already be in the store.
  return level > kLastLevel ? kLastLevel : level;
}
void DataPlayer::SetCurrentPlayingLevel(int level) {
  SetInt("CurrentPlayingLevel", level > kLastLevel ? kLastLevel : level);
}

int DataPlayer::CurrentStylebackground() { return GetInt("CurrentStylebackground", 0); }
void DataPlayer::SetCurrentStylebackground(int index) {
  KGameData* data = KGameData::Instance.Get();
  // Without game data the style count is 0, so a positive index is stored as 0.
  int styles = data ? static_cast<int>(data->backgroundStyles.size()) : 0;
  SetInt("CurrentStylebackground", index < styles ? index : 0);
}

bool DataPlayer::IsShowHint(int mapOrder) { return GetBool(KeyIsShowHint(mapOrder), false); }
// This setter and the ones for completed and unlocked levels can only store true; clearing a mark
// takes SetBool with the matching key.
void DataPlayer::ShowedHint(int mapOrder) { SetBool(KeyIsShowHint(mapOrder), true); }
bool DataPlayer::IsCompletedLevel(int level) { return GetBool(KeyIsCompletedLevel(level), false); }
void DataPlayer::CompletedLevel(int level) { SetBool(KeyIsCompletedLevel(level), true); }
bool DataPlayer::IsUnlockedLevel(int level) { return GetBool(KeyIsUnlockedLevel(level), false); }
void DataPlayer::UnlockedLevel(int level) { SetBool(KeyIsUnlockedLevel(level), true); }
bool DataPlayer::IsCurrentLevel(int level) { return level == CurrentPlayingLevel(); }
int DataPlayer::GetStarOfLevel(int level) { return GetInt(KeyStarOfLevel(level), 0); }
// Overwrites without comparing, so a caller that wants to keep the best count must check
// GetStarOfLevel first.
void DataPlayer::SetStarOfLevel(int level, int star) { SetInt(KeyStarOfLevel(level), star); }

int DataPlayer::GetAllStar() {
  int total = 0;
  // The limit is read once before the loop, and stars stored for levels beyond it are not counted.
  for (int level = 1, last = CurrentPlayingLevel(); level <= last; ++level) total += GetStarOfLevel(level);
  return total;
}

float DataPlayer::GetIQTopPercentOfLevel(int mapOrder) {
  float sum = 0.0f;
  // Each further level adds 2 percent less than the one before. Two levels give 1 + 0.98 = 1.98,
  // so the result is about 19.59; with none solved it is 16.1.
  for (int p = 0; p < mapOrder; ++p) sum += std::pow(0.98f, static_cast<float>(p));
  return 16.1f + sum * 1.76105f;
}

float DataPlayer::GetIQFromIqPercent(float iqPercent) {
  // The bounds 16 and 100 are float tests; the three inner bounds compare the widened value with
  // double constants, which is why the float 99.9 (99.90000153) falls into the last piece.
  const double wide = iqPercent;
  // The tests run in rising order, and each relies on the earlier ones having failed. For example,
  // 16 gives 0 but 16.1 already gives about 85, 50 gives about 100, 90 gives 122.5 and 99 gives
  // 138.25.
  if (iqPercent <= 16.0f) return 0.0f;
  if (wide <= 84.1) return 77.94118f + iqPercent * 0.44117647f;
  if (wide <= 98.1) return 10.0f + iqPercent * 1.25f;
  if (wide <= 99.9) return iqPercent * 7.5f - 604.25f;
  return 145.0f;
}

}  // namespace sluice

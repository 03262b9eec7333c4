#pragma once
// DataPlayer: the one place that knows the player's stored keys (progress, settings, coins, hints)
// and the game's IQ scale. Stateless: every operation reads or writes the current preference store
// (PrefStore::Current()) directly, with no cache. With no current store, reads give the defaults and
// writes are dropped.
//
// Per-level keys append the level number in plain decimal ("IsCompletedLevel12"). Booleans are
// stored as 1 and 0 and read as true only for 1.

#include <string>

namespace sluice {

class DataPlayer {
 public:
  // The highest level number; the frontier never reads or stores more.
  static constexpr int kLastLevel = 150;

  // Settings; default on.
  static bool Sound();
  static void SetSound(bool on);
  static bool Music();
  static void SetMusic(bool on);
  static bool Vibration();
  static void SetVibration(bool on);
  // Flags; default off.
  static bool IsRateGame();
  static void SetIsRateGame(bool value);
  static bool IsPlayTutorial();
  static void SetIsPlayTutorial(bool value);

  // Hints owned; default 0.
  static int Hint();
  static void SetHint(int hints);
  // Coin balance (a float key); default 0.
  static float Coin();
  static void SetCoin(float coins);

  // The highest level reached, default 1. Reads and writes are capped at 150, so a stored 200 reads
  // as 150 and writing 151 stores 150.
  static int CurrentPlayingLevel();
  static void SetCurrentPlayingLevel(int level);
  // Index of the background style for the next level load, default 0. A write stores the value when
  // it is below the number of styles in the game data (KGameData), else 0.
  static int CurrentStylebackground();
  static void SetCurrentStylebackground(int index);

  // The hint of level `mapOrder` has been paid for or granted (it stays free from then on).
  static bool IsShowHint(int mapOrder);
  static void ShowedHint(int mapOrder);
  static bool IsCompletedLevel(int level);
  static void CompletedLevel(int level);
  static bool IsUnlockedLevel(int level);
  static void UnlockedLevel(int level);
  // `level` equals CurrentPlayingLevel().
  static bool IsCurrentLevel(int level);
  // Best star count of a level, 0 to 3 (whatever SetStarOfLevel stored).
  static int GetStarOfLevel(int level);
  static void SetStarOfLevel(int level, int star);
  // Sum of GetStarOfLevel(l) for l = 1 .. CurrentPlayingLevel() inclusive.
  static int GetAllStar();

  // IQ scale, in single precision. The percentile (share of people whose IQ the player exceeds, in
  // percent) after `mapOrder` solved levels: 16.1 + 1.76105 * sum of 0.98^p for p < mapOrder.
  static float GetIQTopPercentOfLevel(int mapOrder);
  // The IQ shown for a percentile: 0 up to 16, then three linear pieces (bounds 84.1, 98.1 and 99.9,
  // compared with the percentile widened to double), then 145 up to 100 and above.
  static float GetIQFromIqPercent(float iqPercent);

  // Key names, for callers that report or inspect the store.
  static std::string KeyIsShowHint(int mapOrder) { return "IsShowHint" + std::to_string(mapOrder); }
  static std::string KeyIsCompletedLevel(int level) { return "IsCompletedLevel" + std::to_string(level); }
  static std::string KeyIsUnlockedLevel(int level) { return "IsUnlockedLevel" + std::to_string(level); }
  static std::string KeyStarOfLevel(int level) { return "GetStarOfLevel" + std::to_string(level); }

  // Raw access with the same no-store rule, for the few other keys the game keeps ("IsReward...").
  static int GetInt(const std::string& key, int defaultValue);
  static void SetInt(const std::string& key, int value);
  static bool GetBool(const std::string& key, bool defaultValue);
  static void SetBool(const std::string& key, bool value);
};

}  // namespace sluice

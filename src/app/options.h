#pragma once
// The rules of the `sluice` command line that every subcommand shares: its exit codes, the limits of
// its values and the checks that refuse a bad value with a message naming the value and what is
// allowed. The checks are CLI11 validators; CLI11 puts the option's name in front of their message
// ("--frames: -1 is not a whole number from 0 to 216000"), and main turns every refused command line
// into kExitUsage.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sluice {

// Exit codes of every subcommand (README "Exit codes").
constexpr int kExitDone = 0;    // the run did what it was asked
constexpr int kExitFailed = 1;  // the run or its data failed: a bad document, a level that did not load, a
                                // file not written, faults found by lint
constexpr int kExitUsage = 2;   // the command line was refused; nothing ran

// Longest headless or windowed run that --frames / --seconds may ask for: one hour of 1/60 s frames.
constexpr int kFramesPerSecond = 60;
constexpr int kMaxRunSeconds = 60 * 60;
constexpr int kMaxRunFrames = kMaxRunSeconds * kFramesPerSecond;
// Most frames `shot` renders before its picture: one minute. Offscreen frames that are never shown
// keep their GL work queued, so memory grows with every one.
constexpr int kMaxShotFrames = 60 * kFramesPerSecond;
// Largest width or height of a window, a picture or sim's screen, in pixels.
constexpr int kMaxScreenSide = 8192;

// A whole number (decimal digits, an optional leading '-') from `min` to `max`.
CLI::Validator WholeNumber(long long min, long long max);
// A finite number of seconds from 0 to kMaxRunSeconds.
CLI::Validator RunSeconds();
// A random seed: a whole number from 0 to 2^64 - 1 (every seed a report can show).
CLI::Validator SeedNumber();
// A level number from 1 to the last level of the game.
CLI::Validator LevelNumber();
// WIDTHxHEIGHT, each a whole number from 1 to kMaxScreenSide, nothing around.
CLI::Validator SizeText();
// A folder that exists.
CLI::Validator ExistingFolder();
// A document: a file, or a resource name; anything but a folder.
CLI::Validator NotAFolder();
// A file to write: not a folder, in a folder that exists.
CLI::Validator OutputFile();

// A preference preset of `--pref KEY=VALUE`: the store holds VALUE under KEY before the scene starts.
// KEY is 1 to kMaxPrefKeyBytes letters, digits and '_' (every key the game uses has that form); VALUE
// is a whole number that fits an int (stored as an int) or a finite decimal number with a '.' or an
// exponent (stored as a float): "Coin=500", "TimeShowAds=0.5", "Hint=-1".
constexpr size_t kMaxPrefKeyBytes = 128;
struct PrefPreset {
  std::string key;
  bool isFloat = false;
  int intValue = 0;
  float floatValue = 0;
};
CLI::Validator PrefText();
// The preset of a value PrefText accepts; false (with `why`) for any other text.
bool ParsePref(const std::string& text, PrefPreset& out, std::string* why = nullptr);
// Writes the presets, in order, into the current world's store (nothing when it has none).
void ApplyPrefs(const std::vector<std::string>& presets);

// The seed of a value SeedNumber accepted.
uint64_t ParseSeed(const std::string& text);
// Width and height of a value SizeText accepts; false (and 0x0) for any other text.
bool ParseScreenSize(const std::string& text, int& width, int& height);

// Seeds the shared random generator with `seed` when one was given; an unseeded run keeps the seed
// drawn from the clock.
void SeedRandom(const std::optional<uint64_t>& seed);

}  // namespace sluice

#pragma once
// Subcommands of the `sluice` executable register themselves here, one file each (cmd_*.cpp).
//
//   static AppCommand lint{"lint", "Validate documents", [](CLI::App& cmd) {
//     auto paths = std::make_shared<std::vector<std::string>>();
//     cmd.add_option("paths", *paths, "Documents to check (default: every document under assets/)");
//     return [paths] { return RunLint(*paths); };   // exit code
//   }};
//
// The command named "play" also runs when no subcommand is given.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace sluice {

// Options shared by every subcommand (set before the subcommand runs).
struct CommonOptions {
  std::string dataDir;   // --data-dir: where the preference store and logs live
  long long seed = -1;   // --seed: seeds the shared random generator when >= 0
};
CommonOptions& Common();

// Largest screen or window side `--size` accepts, pixels.
constexpr int kMaxScreenSide = 8192;
// "WIDTHxHEIGHT" with each side a whole number from 1 to kMaxScreenSide and nothing else around.
bool ParseScreenSize(const std::string& text, int& width, int& height);

struct AppCommand {
  using Setup = std::function<std::function<int()>(CLI::App&)>;
  AppCommand(std::string name, std::string help, Setup setup);
  std::string name, help;
  Setup setup;
  static std::vector<AppCommand*>& All();
};

}  // namespace sluice

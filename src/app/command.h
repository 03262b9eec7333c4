#pragma once
// Subcommands of the `sluice` executable register themselves here, one file each (cmd_*.cpp).
//
//   static AppCommand lint{"lint", "Validate documents", [](CLI::App& cmd) {
//     auto paths = std::make_shared<std::vector<std::string>>();
//     cmd.add_option("paths", *paths, "Documents to check (default: every document under assets/)");
//     return [paths] { return RunLint(*paths); };   // exit code
//   }};
//
// The command named "play" also runs when no subcommand is given. A subcommand's run returns one of the
// exit codes of app/options.h, whose validators check its options.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sluice {

// Options shared by every subcommand (set before the subcommand runs).
struct CommonOptions {
  std::string dataDir;   // --data-dir: where the preference store and logs live
  std::optional<uint64_t> seed;  // --seed: seeds the shared random generator when given
};
CommonOptions& Common();

struct AppCommand {
  using Setup = std::function<std::function<int()>(CLI::App&)>;
  AppCommand(std::string name, std::string help, Setup setup);
  std::string name, help;
  Setup setup;
  static std::vector<AppCommand*>& All();
};

}  // namespace sluice

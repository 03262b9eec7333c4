// `sluice`: plays the game, or runs one of the tools (lint, sim, shot, ...) on the same engine.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <memory>

#include "app/command.h"
#include "app/options.h"

namespace sluice {

CommonOptions& Common() {
  static CommonOptions options;
  return options;
}

AppCommand::AppCommand(std::string n, std::string h, Setup s)
    : name(std::move(n)), help(std::move(h)), setup(std::move(s)) {
  All().push_back(this);
}

std::vector<AppCommand*>& AppCommand::All() {
  static std::vector<AppCommand*> all;
  return all;
}

}  // namespace sluice

int main(int argc, char** argv) {
  using namespace sluice;
  CLI::App app{"Sluice: drag the pipes, mind the acid."};
  app.fallthrough();  // common options may follow the subcommand
  app.add_option("--data-dir", Common().dataDir, "Folder for the player's store and logs");
  app.add_option_function<std::string>(
         "--seed", [](const std::string& text) { Common().seed = ParseSeed(text); },
         "Seed for the shared random generator")
      ->check(SeedNumber());

  struct Entry {
    CLI::App* cmd;
    std::function<int()> run;
  };
  std::vector<Entry> entries;
  std::function<int()> play;
  for (AppCommand* c : AppCommand::All()) {
    CLI::App* sub = app.add_subcommand(c->name, c->help);
    entries.push_back({sub, c->setup(*sub)});
    if (c->name == "play") play = entries.back().run;
  }

  // With no subcommand the options are play's (`sluice --level 12`).
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool namesCommand = std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a == "-h" || a == "--help" ||
           std::any_of(AppCommand::All().begin(), AppCommand::All().end(), [&a](AppCommand* c) { return c->name == a; });
  });
  if (play && !namesCommand) args.insert(args.begin(), "play");
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  if (argc > 0) app.name(argv[0]);
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the reason (or the help asked for); its own codes are folded into one.
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }
  for (auto& e : entries)
    if (*e.cmd) return e.run();
  if (play) return play();
  std::fputs(app.help().c_str(), stdout);
  return kExitDone;
}

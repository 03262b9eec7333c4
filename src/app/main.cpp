// `sluice`: plays the game, or runs one of the tools (lint, sim, shot, ...) on the same engine.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <memory>

#include "app/command.h"

namespace sluice {

CommonOptions& Common() {
  static CommonOptions options;
  return options;
}

bool ParseScreenSize(const std::string& text, int& width, int& height) {
  auto side = [](const std::string& s, int& out) {
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kMaxScreenSide) return false;
    out = v;
    return true;
  };
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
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
  app.add_option("--seed", Common().seed, "Seed for the shared random generator");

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
    return app.exit(e);
  }
  for (auto& e : entries)
    if (*e.cmd) return e.run();
  if (play) return play();
  std::fputs(app.help().c_str(), stdout);
  return 0;
}

#pragma once
// Runs the built `sluice` executable (SLUICE_BINARY, set by tests/CMakeLists.txt) and collects its
// exit code and output, for tests of the subcommands.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace sluice::testing_support {

struct CommandRun {
  int exitCode = -1;
  std::string out;
};

// Runs a whole shell command line and collects its standard output and exit code.
inline CommandRun RunCommand(const std::string& cmd) {
  CommandRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `args` follow the executable on the command line. Standard error is dropped unless mergeStderr,
// which appends it to `out`. Headless drivers are set so a run never needs a display or sound card.
// A non-empty `assetRoot` is the run's default asset root (SLUICE_ASSET_DIR), for the subcommands
// without an --assets option.
inline CommandRun RunSluice(const std::string& args, bool mergeStderr = false, const std::string& assetRoot = "") {
  return RunCommand(std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
                    (assetRoot.empty() ? "" : "SLUICE_ASSET_DIR='" + assetRoot + "' ") + "'" + SLUICE_BINARY + "' " +
                    args + (mergeStderr ? " 2>&1" : " 2>/dev/null"));
}

// Runs one of the repository's scripts with SLUICE_BIN set to the built executable; standard error
// is merged into `out`.
inline CommandRun RunScript(const std::string& script, const std::string& args) {
  return RunCommand("SLUICE_BIN='" + std::string(SLUICE_BINARY) + "' '" + script + "' " + args + " 2>&1");
}

}  // namespace sluice::testing_support

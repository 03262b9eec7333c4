// `sluice lint [PATH ...] [--assets DIR]`: validates documents (files, or every *.json under a
// folder; with no path, every document under the asset root) and prints one line per fault,
// `FILE: JSON-POINTER: reason`, on stdout. Exit code 1 when any document is bad, else 0.
//
// Files under the root's config/ and anims/ folders are data of other formats, not documents: only
// their JSON syntax is checked here.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "app/command.h"
#include "app/lint_checks.h"
#include "app/options.h"
#include "engine/assets.h"
#include "engine/document.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

const char* const kDataFolders[] = {"config", "anims"};

bool IsDataFile(const AssetLibrary& library, const fs::path& file) {
  std::string name = library.NameOfFile(file);
  for (const char* folder : kDataFolders)
    if (name.rfind(std::string(folder) + "/", 0) == 0) return true;
  return false;
}

std::vector<std::string> CheckSyntax(const AssetLibrary& library, const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string name = library.NameOfFile(file);
  return ParseDocument(text.str(), name.empty() ? file.string() : name + ".json").faults;
}

void CollectJson(const fs::path& dir, std::vector<fs::path>& out) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path());
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
}

int RunLint(const std::vector<std::string>& paths, const std::string& assetDir) {
  AssetLibrary library(assetDir.empty() ? AssetLibrary::DefaultRoot() : fs::path(assetDir));
  library.MakeCurrent();

  std::vector<fs::path> files;
  std::vector<std::string> lines;
  if (paths.empty()) {
    CollectJson(library.Root(), files);
  } else {
    for (const std::string& p : paths) {
      std::error_code ec;
      if (fs::is_directory(p, ec)) CollectJson(p, files);
      else if (fs::exists(p, ec)) files.emplace_back(p);
      else lines.push_back(FaultLine(p, "", "file not found"));
    }
  }

  size_t bad = lines.size();
  for (const fs::path& file : files) {
    std::vector<std::string> faults = IsDataFile(library, file) ? CheckSyntax(library, file) : library.Validate(file);
    if (!faults.empty()) ++bad;
    lines.insert(lines.end(), faults.begin(), faults.end());
  }
  for (auto& [checkName, check] : LintChecks()) {
    std::vector<std::string> faults = check(library, files);
    bad += faults.empty() ? 0 : 1;
    lines.insert(lines.end(), faults.begin(), faults.end());
  }
  // A document's faults also appear under every document that refers to it: print each line once.
  std::set<std::string> printed;
  for (const std::string& line : lines)
    if (printed.insert(line).second) std::printf("%s\n", line.c_str());
  std::fprintf(stderr, "lint: %zu document%s checked, %zu with faults\n", files.size(), files.size() == 1 ? "" : "s", bad);
  return bad ? kExitFailed : kExitDone;
}

AppCommand lint{"lint", "Validate documents (default: every document under assets/)", [](CLI::App& cmd) {
  auto paths = std::make_shared<std::vector<std::string>>();
  auto assetDir = std::make_shared<std::string>();
  cmd.add_option("paths", *paths, "Documents or folders to check (default: the whole asset root)");
  cmd.add_option("--assets", *assetDir, "Asset root folder (default: the repository's assets/)")
      ->check(ExistingFolder());
  return [paths, assetDir] { return RunLint(*paths, *assetDir); };
}};

}  // namespace
}  // namespace sluice

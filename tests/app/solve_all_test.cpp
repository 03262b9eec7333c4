// scripts/solve-all on a copy of the repository's assets with a fourth level that no plan wins
// (tests/app/fixtures/solver/no_win.json): the three levels get their missions by the rule, their hint
// records and stored plans and their rows of the levels table; the fourth is reported, its files are
// left as they were, and the run exits 1. A second run changes no file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "engine/json_value.h"
#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

using testing_support::TempRoot;

// Drives the script as a child process on a throwaway root and judges it mostly by the files left
// there. The test seeds the root with assets, a fourth level and a levels document, then calls
// SolveAll twice; Read and Parsed turn the results back into values to check. The two runs share
// the root, so the second starts from what the first wrote, and the Tree snapshot between them is
// the baseline it must match.
const fs::path kRepo = fs::path(SLUICE_TEST_DIR).parent_path();

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as an empty string, so its absence shows only in the checks on the text.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using ScriptRun = testing_support::CommandRun;

ScriptRun SolveAll(const TempRoot& root) {
  const std::string dir = root.Path().string();
  return testing_support::RunScript((kRepo / "scripts/solve-all").string(),
                                    "--jobs 4 --solver-jobs 2 --assets '" + dir + "/assets' --plans '" + dir +
                                        "/plans' --doc '" + dir + "/levels.md'");
}

// Every file below the folder with its text.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  // Keys are relative paths in sorted order, so two snapshots compare equal whatever order the
  // folder is walked in. Empty folders leave no entry.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = Read(e.path());
  return files;
}

JsonValue Parsed(const std::string& text) {
  // ASSERT macros need a void function, so bad text is recorded as a failure here and the caller
  // goes on with an empty object.
  std::optional<JsonValue> v = JsonValue::Parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : JsonValue::Object();
}

TEST(SolveAll, WritesWhatEachPlanGivesAndLeavesAnUnwonLevelAlone) {
  TempRoot root;
  const fs::path assets = root.Path() / "assets";
  fs::copy(kRepo / "assets", assets, fs::copy_options::recursive);
  std::string unwon = Read(kRepo / "tests/app/fixtures/solver/no_win.json");
  // A pattern that does not match leaves the text unchanged, so the fixture must keep this exact
  // spacing. Nothing bounds the number either: an order of 12 would become 42.
  unwon = std::regex_replace(unwon, std::regex("\"mapOrder\": 1"), "\"mapOrder\": 4");
  unwon = std::regex_replace(unwon, std::regex("missions/001"), "missions/004");
  root.Write("assets/levels/Map_004.json", unwon);
  // Kept in a variable because the run must leave this file equal to it byte for byte.
  const std::string placeholder = std::regex_replace(Read(assets / "missions/001.json"), std::regex("\"mapOrder\": 1"),
                                                     "\"mapOrder\": 4");
  root.Write("assets/missions/004.json", placeholder);
  root.Write("assets/data/ReferenceData.json",
             R"({"dataAsset": "ReferenceData", "fields": {"stringOfMaps": ["levels/Map_001", "levels/Map_002",
                 "levels/Map_003", "levels/Map_004"]}})");
  // Starting with no records means that the three checked below come from the run.
  root.Write("assets/data/HintParameter.json", R"({"dataAsset": "HintParameter", "fields": {"mapHints": []}})");
  // The word between the markers is a sentinel that must be gone afterwards. The check is a plain
  // substring search, so a word such as "threshold" anywhere in the document would fail it too.
  root.Write("levels.md", "# Levels\n\n<!-- levels:begin (scripts/solve-all) -->\nold\n<!-- levels:end -->\n\n"
                          "<!-- costs:begin (scripts/solve-all --record-costs) -->\n<!-- costs:end -->\n");

  ScriptRun first = SolveAll(root);
  EXPECT_EQ(first.exitCode, 1) << first.out;
  EXPECT_NE(first.out.find("level 4: FAILED: not solved (no plan exists under the solver's moves"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("NOT SOLVED: levels 4 (their files are untouched)"), std::string::npos) << first.out;

  // Level 1 is won at 3.07 s with one connection: 10 x ceil((3.07 + 20 + 10) / 10) = 40 s, 2 connections.
  JsonValue missions = Parsed(Read(assets / "missions/001.json"));
  // Refers into the parsed document, which must outlive it.
  const JsonValue& set = *missions["fields"].Find("inGameMissions");
  ASSERT_EQ(set.Size(), 3u);
  const char* kinds[] = {"victory", "time", "turn"};
  const int amounts[] = {1, 40, 2}, rewards[] = {100, 150, 200};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(set.At(i).Find("type")->AsString(), kinds[i]);
    EXPECT_EQ(set.At(i).Find("Amount")->AsInt(), amounts[i]) << i;
    EXPECT_EQ(set.At(i).Find("Reward")->AsInt(), rewards[i]) << i;
  }
  EXPECT_EQ(Read(assets / "missions/004.json"), placeholder);

  JsonValue hints = Parsed(Read(assets / "data/HintParameter.json"));
  const JsonValue& records = *hints["fields"].Find("mapHints");
  ASSERT_EQ(records.Size(), 3u) << records.Dump();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records.At(i).Find("mapId")->AsInt(), static_cast<long long>(i + 1));
    EXPECT_EQ(records.At(i).Find("param")->Size(), 1u);
  }

  JsonValue plan = Parsed(Read(root.Path() / "plans/002.json"));
  EXPECT_EQ(plan["level"].AsInt(), 2);
  EXPECT_EQ(plan["moves"].Size(), 2u) << "level 2: unplug, then plug";
  // Two moves but one connection: only the plug counts, not the unplug.
  EXPECT_EQ(plan["reach"].Find("connections")->AsInt(), 1);
  EXPECT_FALSE(fs::exists(root.Path() / "plans/004.json"));

  const std::string doc = Read(root.Path() / "levels.md");
  EXPECT_NE(doc.find("| 1 | poison | 1 | 1 | 2 | 3.07 | 40, 2 |"), std::string::npos) << doc;
  EXPECT_NE(doc.find("| 4 | no stored plan |"), std::string::npos) << doc;
  EXPECT_NE(doc.find("| trigger tank | 3 | 1 |"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("old"), std::string::npos) << doc;

  // Taken after all checks of the first run; it spans assets, plans and the document, and compares
  // contents, not timestamps.
  const std::map<std::string, std::string> before = Tree(root.Path());
  ScriptRun second = SolveAll(root);
  EXPECT_EQ(second.exitCode, 1) << second.out;
  EXPECT_NE(second.out.find("no file changed"), std::string::npos) << second.out;
  EXPECT_EQ(Tree(root.Path()), before);
}

}  // namespace
}  // namespace sluice

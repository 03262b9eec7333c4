// `sluice lint` over the level content as a whole (src/app/lint_catalogue.cpp), run through the built
// executable on the repository's assets, and on a copy of them cut down to levels 1 to 3 with one fault
// written in: the catalogue against the level files and their layouts, the mission sets, and the hint
// records.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/catalogue.h"
#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

using testing_support::CommandRun;
using testing_support::RunSluice;
using testing_support::RepositoryAssets;
using testing_support::TempRoot;
using testing_support::ThreeLevelAssets;

// Writes faults into throwaway copies of a three-level game and checks that lint reports exactly
// those. Small helpers read a document, change it by regular expression and write it back, or
// replace the catalogue whole; the table's rows combine them into edits, each with the full set of
// lines expected. The test first lints the repository's own assets, then gives every row a fresh
// copy, applies its edit, runs lint and compares lines and exit code.
std::string Read(const fs::path& file) {
  // A file that cannot be opened reads as empty text, which then shows up in Replaced as a pattern
  // without a match.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` with every match of `pattern` replaced; fails the test when nothing matches.
std::string Replaced(const std::string& text, const std::string& pattern, const std::string& with) {
  // The pattern is a regular expression, so brackets and braces meant literally are escaped in it;
  // the replacement needs no such escapes, but a $ there would be special.
  std::string out = std::regex_replace(text, std::regex(pattern), with);
  // Compares the texts, not the matches, so replacing something with itself also counts as no
  // match. The check matters most for rows that expect no faults: without it, an edit that changed
  // nothing could pass unnoticed.
  EXPECT_NE(out, text) << "no match for " << pattern;
  return out;
}

void Edit(const TempRoot& root, const std::string& name, const std::string& pattern, const std::string& with) {
  root.Write(name, Replaced(Read(root.Path() / name), pattern, with));
}

// Level 1 copied as level 4 (its own number and mission set), uncatalogued.
void AddLevel4(const TempRoot& root) {
  // The copy has to agree with itself as level 4. Its mapOrder, the mission set it names and that
  // set's own mapOrder all change together, or lint would add faults about the numbers to the one
  // a row is after.
  std::string level = Read(root.Path() / "levels/Map_001.json");
  level = Replaced(level, "\"mapOrder\": 1", "\"mapOrder\": 4");
  level = Replaced(level, "missions/001", "missions/004");
  root.Write("levels/Map_004.json", level);
  root.Write("missions/004.json", Replaced(Read(root.Path() / "missions/001.json"), "\"mapOrder\": 1", "\"mapOrder\": 4"));
}

// The entries are the inside of a JSON array: quoted names with commas between them. Their order
// sets the level numbers, so the fourth entry, index 3 in a fault's path, is level 4.
void Catalogue(const TempRoot& root, const std::string& entries) {
  root.Write("data/ReferenceData.json",
             R"({"dataAsset": "ReferenceData", "fields": {"stringOfMaps": [)" + entries + "]}}");
}

// A set drops the order of the lines, so rows need not follow the order in which lint visits
// documents, and a line printed twice counts once. Empty output gives an empty set, not a set with
// one empty line.
std::set<std::string> Lines(const std::string& out) {
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

struct Case {
  const char* name;
  // Gets a copy no other row has touched.
  std::function<void(const TempRoot&)> edit;
  // The whole output, not a part of it; empty means that lint must print nothing and exit with 0.
  std::set<std::string> faults;
};

TEST(LintContent, CatalogueMissionSetsAndHintRecords) {
  // Left without brackets so that a row can append a fourth entry.
  const char* kAll = R"("levels/Map_001", "levels/Map_002", "levels/Map_003")";
  const std::vector<Case> cases = {
      {"the three-level copy as it is", [](const TempRoot&) {}, {}},
      {"a level file the catalogue lacks", AddLevel4,
       {"levels/Map_004.json: : level document is not in the catalogue data/ReferenceData.json"}},
      {"a catalogued copy of level 1 with its pieces renamed",
       [&](const TempRoot& root) {
         // Comes first, because the edit after it reads the file this writes.
         AddLevel4(root);
         // A change of name alone leaves the layout equal to level 1's, so the fault is still
         // expected.
         Edit(root, "levels/Map_004.json", "FixedPipe2", "TargetPipe");
         Catalogue(root, std::string(kAll) + R"(, "levels/Map_004")");
       },
       {"levels/Map_004.json: /children: level 4 has the layout of level 1 ('levels/Map_001'): every piece's prefab "
        "and place"}},
      {"the same copy with a piece moved", [&](const TempRoot& root) {
         AddLevel4(root);
         // Moving one position by half a unit, x from -5.5 to -5, is enough to make the layout a
         // different one.
         Edit(root, "levels/Map_004.json", "\"position\": \\[-5.5, -8.6\\]", "\"position\": [-5, -8.6]");
         Catalogue(root, std::string(kAll) + R"(, "levels/Map_004")");
       }, {}},
      {"the same copy with its pipe's head moved", [&](const TempRoot& root) {
         AddLevel4(root);
         // Puts a Head entry at the front of the overrides, ahead of those already there, hence
         // the trailing comma. The expected silence shows that places overridden inside a prefab
         // count towards the layout too.
         Edit(root, "levels/Map_004.json", "\"overrideChildren\": \\{", "\"overrideChildren\": {\"Head\": {\"position\": [1.5, -1.8]}, ");
         Catalogue(root, std::string(kAll) + R"(, "levels/Map_004")");
       }, {}},
      {"a level named twice, out of its place",
       [&](const TempRoot& root) { Catalogue(root, std::string(kAll) + R"(, "levels/Map_002")"); },
       {"data/ReferenceData.json: /fields/stringOfMaps/3: level 4 names 'levels/Map_002': a numbered level file "
        "carries its place in the catalogue",
        "data/ReferenceData.json: /fields/stringOfMaps/3: level 4 names 'levels/Map_002', as level 2 does",
        "data/ReferenceData.json: /fields/stringOfMaps/3: 'levels/Map_002' is level 4 but its Map's mapOrder is 2",
        "data/ReferenceData.json: /fields/stringOfMaps/3: 'levels/Map_002' is level 4 but its mission set's mapOrder "
        "is 2"}},
      {"missions out of order, a victory no win meets, no reward",
       [](const TempRoot& root) {
         // Keeps mapOrder at 2 so that just the missions are wrong. The time and turn missions are
         // swapped, which gives one type fault at index 1 and one at index 2; the other three come
         // from the amounts 3 and 0 and the reward 0.
         root.Write("missions/002.json", R"({"dataAsset": "InGameMissionController", "fields": {"mapOrder": 2,
           "inGameMissions": [{"type": "victory", "Amount": 3, "Reward": 100},
                              {"type": "turn", "Amount": 2, "Reward": 0},
                              {"type": "time", "Amount": 0, "Reward": 150}]}})");
       },
       {"missions/002.json: /fields/inGameMissions/0/Amount: a win gives the victory mission 2, so 3 is never met",
        "missions/002.json: /fields/inGameMissions/1/type: mission 1 is the time mission, not turn",
        "missions/002.json: /fields/inGameMissions/1/Reward: a reward above zero, not 0",
        "missions/002.json: /fields/inGameMissions/2/type: mission 2 is the turn mission, not time",
        "missions/002.json: /fields/inGameMissions/2/Amount: a target above zero, not 0"}},
      {"a mission set of two",
       [](const TempRoot& root) {
         // Both missions are valid and in their right places, so the count is the sole fault. It
         // is reported twice: on the mission set, and on the catalogue entry of the level that
         // uses it.
         root.Write("missions/003.json", R"({"dataAsset": "InGameMissionController", "fields": {"mapOrder": 3,
           "inGameMissions": [{"type": "victory", "Amount": 1, "Reward": 100},
                              {"type": "time", "Amount": 30, "Reward": 150}]}})");
       },
       {"missions/003.json: /fields/inGameMissions: a mission set holds 3 missions (victory, time, turn), not 2",
        "data/ReferenceData.json: /fields/stringOfMaps/2: 'levels/Map_003' has a mission set of 2 missions, not 3"}},
      {"hint records: unknown level, twice, misnamed, two poses for one pipe, a pose off screen",
       [](const TempRoot& root) {
         const std::string pose =
             R"({"duoiOngPos": [-2.5, 3.775, 0], "duoiOngAngle": [0, 0, 90], "dauOngPos": [-0.3, 3.025, 0],
                 "dauOngAngle": [0, 0, -90]})";
         // Differs from the pose above in dauOngPos alone: x 9 is beyond 7.875 and y -15 is beyond
         // 14.
         const std::string off =
             R"({"duoiOngPos": [-2.5, 3.775, 0], "duoiOngAngle": [0, 0, 90], "dauOngPos": [9, -15, 0],
                 "dauOngAngle": [0, 0, -90]})";
         // The record at index 0 is good, and is the one that index 3 repeats. Index 2 carries two
         // faults, its name and its pose, so four bad records give five lines.
         root.Write("data/HintParameter.json", R"({"dataAsset": "HintParameter", "fields": {"mapHints": [
           {"name": "1", "mapId": 1, "param": [)" + pose + R"(]},
           {"name": "2", "mapId": 2, "param": [)" + pose + "," + pose + R"(]},
           {"name": "three", "mapId": 3, "param": [)" + off + R"(]},
           {"name": "1", "mapId": 1, "param": [)" + pose + R"(]},
           {"name": "7", "mapId": 7, "param": []}]}})");
       },
       {"data/HintParameter.json: /fields/mapHints/1/param: level 2 has 1 elastic pipe, the record 2 poses",
        "data/HintParameter.json: /fields/mapHints/2/name: a record is named by its level's number, 3, not 'three'",
        "data/HintParameter.json: /fields/mapHints/2/param/0/dauOngPos: (9, -15) lies outside the view (x within "
        "7.875, y within 14 of the centre)",
        "data/HintParameter.json: /fields/mapHints/3/mapId: level 1 has a record already (/fields/mapHints/0)",
        "data/HintParameter.json: /fields/mapHints/4/mapId: level 7 is not in the catalogue data/ReferenceData "
        "(levels 1 to 3)"}},
  };
  // The baseline: no output on the full content, checked apart from the cut-down copies.
  CommandRun repository = RunSluice("lint --assets '" + RepositoryAssets().string() + "'");
  EXPECT_EQ(repository.out, "") << "the repository's assets";
  EXPECT_EQ(repository.exitCode, 0) << "the repository's assets";
  for (const Case& c : cases) {
    // Built anew on each pass, so one row's edit cannot reach the next.
    ThreeLevelAssets root;
    c.edit(root);
    CommandRun r = RunSluice("lint --assets '" + root.Path().string() + "'");
    // Equality fails on an extra fault as well as on a missing one, so an edit with side effects
    // shows up here.
    EXPECT_EQ(Lines(r.out), c.faults) << c.name << "\n" << r.out;
    EXPECT_EQ(r.exitCode, c.faults.empty() ? 0 : 1) << c.name;
  }
}

}  // namespace
}  // namespace sluice

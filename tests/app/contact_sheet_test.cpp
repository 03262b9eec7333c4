// scripts/contact-sheet on a copy of the repository's assets: one cell per catalogued level and one
// for the tutorial level when it exists, laid out in the columns asked for; a shot that fails is
// named and fails the run.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

using testing_support::TempRoot;

const fs::path kRepo = fs::path(SLUICE_TEST_DIR).parent_path();
// The script's layout: a number strip above each shot and a gap around every cell.
constexpr int kLabelHeight = 16;
constexpr int kGap = 4;

using ScriptRun = testing_support::CommandRun;

ScriptRun Sheet(const std::string& args) {
  return testing_support::RunScript((kRepo / "scripts/contact-sheet").string(), args);
}

// Width and height from a PNG's header, or {0, 0}.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  auto be = [&](int at) {
    return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
           static_cast<uint32_t>(head[at + 2]) << 8 | head[at + 3];
  };
  return {be(16), be(20)};
}

TEST(ContactSheet, OneCellPerLevelAndTheTutorialInTheColumnsAsked) {
  TempRoot root;
  fs::copy(kRepo / "assets", root.Path() / "assets", fs::copy_options::recursive);
  // A game of three levels and the tutorial level (which the game scene holds).
  const fs::path levelDir = root.Path() / "assets/levels";
  for (const auto& entry : fs::directory_iterator(levelDir)) {
    const std::string name = entry.path().stem().string();
    if (name != "Map_001" && name != "Map_002" && name != "Map_003" && name != "Tutorial")
      fs::remove(entry.path());
  }
  std::ofstream(root.Path() / "assets/data/ReferenceData.json")
      << R"({"dataAsset": "ReferenceData", "fields": {"stringOfMaps": ["levels/Map_001", "levels/Map_002", "levels/Map_003"]}})";
  const std::string common = "--size 36x64 --frames 2 --jobs 4 --assets '" + (root.Path() / "assets").string() + "' ";
  const fs::path out = root.Path() / "sheet.png";

  // Three levels and the tutorial in four columns: one row.
  ScriptRun wide = Sheet(common + "--columns 4 '" + out.string() + "'");
  ASSERT_EQ(wide.exitCode, 0) << wide.out;
  EXPECT_NE(wide.out.find("4 shots (3 levels, the tutorial)"), std::string::npos) << wide.out;
  EXPECT_EQ(PngSize(out), std::make_pair(uint32_t{4 * (36 + kGap) + kGap}, uint32_t{64 + kLabelHeight + 2 * kGap}));

  // The same in two columns: two rows.
  ScriptRun narrow = Sheet(common + "--columns 2 '" + out.string() + "'");
  ASSERT_EQ(narrow.exitCode, 0) << narrow.out;
  EXPECT_EQ(PngSize(out), std::make_pair(uint32_t{2 * (36 + kGap) + kGap}, uint32_t{2 * (64 + kLabelHeight + kGap) + kGap}));

  // A shot that fails leaves its cell grey, is named, and fails the run.
  std::ofstream(levelDir / "Map_003.json") << "{not json";
  ScriptRun broken = Sheet(common + "--columns 4 '" + out.string() + "'");
  EXPECT_EQ(broken.exitCode, 1) << broken.out;
  EXPECT_NE(broken.out.find("contact-sheet: no shot of 3: "), std::string::npos) << broken.out;
  EXPECT_EQ(PngSize(out).first, uint32_t{4 * (36 + kGap) + kGap});
}

}  // namespace
}  // namespace sluice

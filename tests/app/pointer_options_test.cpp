// The pointer on the command line: `sim --input` and `shot --input` play a pointer script, `play
// --record` writes one, `--size` sets the screen; and the level report of `sim` lists the pieces a
// script aims at.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/input/pointer_script.h"
#include "engine/json_value.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunSluice;

struct PointerOptions : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("sluice_pointer_options_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << text;
    return path;
  }
  static JsonValue Report(const CommandRun& r) {
    std::optional<JsonValue> report = JsonValue::Parse(r.out);
    EXPECT_TRUE(report) << r.out;
    return report ? *report : JsonValue();
  }
};

TEST_F(PointerOptions, ABadScriptFailsTheRunAndSaysWhere) {
  struct Case {
    const char* text;  // nullptr: the path is a folder
    const char* fault;  // after "PATH: "
  };
  const Case cases[] = {
      {R"({"input": [{"t": 1, "down": [0, 0]}, {"t": 0.5, "up": [0, 0]}]})",
       "/input/1/t: time 0.5 comes before the previous event's 1"},
      {R"({"input": [{"t": 0, "drag": [0, 0]}]})", "/input/0/drag: unknown key (an event has \"t\" and one of down, move, up)"},
      {R"({"input": [{"t": 0, "down": [0, 1e999]}]})", "/input/0/down/1: "},
      {nullptr, ": not a regular file"},
  };
  for (const Case& c : cases) {
    const std::string path = c.text ? Write("bad.json", c.text) : dir.string();
    CommandRun r = RunSluice("sim --level 1 --frames 30 --input '" + path + "'");
    EXPECT_EQ(r.exitCode, 1) << path;
    JsonValue report = Report(r);
    EXPECT_EQ(report["frames"].AsInt(), 0);
    ASSERT_GE(report["errors"].Size(), 1u) << r.out;
    const std::string& line = report["errors"].At(0).AsString();
    EXPECT_EQ(line.rfind(path + ": " + c.fault, 0), 0u) << line;

    CommandRun shot = RunSluice("shot --level 1 --out '" + (dir / "x.png").string() + "' --input '" + path + "'", true);
    EXPECT_EQ(shot.exitCode, 1);
    EXPECT_NE(shot.out.find(path + ": " + c.fault), std::string::npos) << shot.out;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
  }
  EXPECT_EQ(RunSluice("sim --level 1 --frames 1 --size 0x100").exitCode, 2);
  EXPECT_EQ(RunSluice("sim --level 1 --frames 1 --size 540x960x2").exitCode, 2);
}

// The report names every mouth with its place after the start step and every elastic pipe with the
// mouths its ends are plugged into; a script is played to its end, and the same script with the same
// seed gives the same report.
TEST_F(PointerOptions, ALevelRunReportsItsPiecesAndReplaysExactly) {
  const std::string script = Write("drag.json", R"({"input": [
      {"t": 0.1, "down": [-4, 2.625]}, {"t": 0.6, "move": [3, 1.375]}, {"t": 0.7, "up": [3, 1.375]},
      {"t": 0.8, "down": {"px": [540, 1500]}}, {"t": 0.8, "up": {"px": [540, 1500]}}]})");
  const std::string args = "sim --level 1 --seconds 1.5 --seed 11 --input '" + script + "'";
  CommandRun r = RunSluice(args);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Report(r);
  EXPECT_EQ(report["input"]["events"].AsInt(), 5);
  EXPECT_EQ(report["input"]["eventsFed"].AsInt(), 5);

  JsonValue& mouths = report["mouths"];
  ASSERT_EQ(mouths.Size(), 7u) << r.out;  // as many as the level's waterMouths
  const JsonValue* up = nullptr;
  for (const JsonValue& m : mouths.Items())
    if (m.Find("path")->AsString() == "FixedPipe2/Up") up = &m;
  ASSERT_NE(up, nullptr) << r.out;
  EXPECT_EQ(up->Find("kind")->AsString(), "ImMoveAbleMouth");
  EXPECT_EQ(up->Find("position")->Dump(), "[3.0,1.375]");
  EXPECT_EQ(up->Find("right")->Dump(), "[0.0,1.0]");
  EXPECT_EQ(mouths.At(0).Find("kind")->AsString(), "WaterMouth");
  EXPECT_EQ(mouths.At(0).Find("spray")->AsString(), "poison");

  ASSERT_EQ(report["pipes"].Size(), 1u);
  const JsonValue& pipe = report["pipes"].At(0);
  EXPECT_EQ(pipe.Find("path")->AsString(), "ElasticPipe1");
  EXPECT_EQ(pipe.Find("duoiOng")->AsString(), "FixedPipe1/Down");
  EXPECT_TRUE(pipe.Find("dauOng")->IsNull());
  EXPECT_TRUE(report["connections"].IsArray());
  EXPECT_TRUE(report["statusChanges"].IsNumber());

  EXPECT_EQ(RunSluice(args).out, r.out);
}

// `play` runs headless with the offscreen driver: the recording of a play with no pointer is an empty
// script that `sim --input` accepts; a recording that cannot be written fails before the play.
TEST_F(PointerOptions, PlayRecordsAScriptSimCanRead) {
  const std::string rec = (dir / "rec.json").string();
  // With no subcommand the options are play's.
  CommandRun r = RunSluice("--level 2 --frames 5 --record '" + rec + "'", true);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("level_load_002"), std::string::npos) << r.out;
  PointerScriptResult read = LoadPointerScriptFile(rec);
  ASSERT_TRUE(read.Ok()) << read.faults[0];
  EXPECT_TRUE(read.script.events.empty());
  EXPECT_EQ(RunSluice("sim --level 2 --frames 5 --input '" + rec + "'").exitCode, 0);

  EXPECT_EQ(RunSluice("play --frames 5 --record '" + (dir / "no" / "rec.json").string() + "'").exitCode, 1);
  EXPECT_EQ(RunSluice("play --frames 5 --level 99").exitCode, 1);
}

}  // namespace
}  // namespace sluice

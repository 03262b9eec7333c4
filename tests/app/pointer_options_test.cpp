// The pointer on the command line: `sim --input` and `shot --input` play a pointer script, `play
// --record` writes one, `--size` sets the screen; and the level report of `sim` lists the pieces a
// script aims at.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/input/pointer_script.h"
#include "engine/json_value.h"
#include "engine/store.h"
#include "engine/world.h"
#include "support/catalogue.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunSluice;

// `play` opens a real (offscreen) window. Closing it unloads Mesa's GL driver, whose last allocations
// LeakSanitizer then reports from an unknown module; the game code play runs is leak-checked in the
// sim runs, so leak checking is off for play's process only.
struct PlayWithoutDriverLeakCheck {
  PlayWithoutDriverLeakCheck() { ::setenv("LSAN_OPTIONS", "detect_leaks=0", 1); }
  ~PlayWithoutDriverLeakCheck() { ::unsetenv("LSAN_OPTIONS"); }
};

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
      {R"({"input": [{"t": 0, "drag": [0, 0]}]})", "/input/0/drag: unknown key (an event has \"t\" and one of down, move, up, back)"},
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
      {"t": 0.1, "down": [-2.5, 2.625]}, {"t": 0.6, "move": [-5, 1]}, {"t": 0.7, "up": [-5, 1]},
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
  EXPECT_EQ(up->Find("position")->Dump(), "[-0.3,2.675]");
  EXPECT_EQ(up->Find("right")->Dump(), "[0.0,1.0]");
  EXPECT_EQ(mouths.At(0).Find("kind")->AsString(), "ImMoveAbleMouth");  // the tank outlet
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

// `play` runs headless with the offscreen driver: it keeps the player's progress in --data-dir; the
// recording of a play with no pointer is an empty script that `sim --input` accepts; a recording that
// cannot be written fails before the play.
TEST_F(PointerOptions, PlayRecordsAScriptSimCanRead) {
  const std::string rec = (dir / "rec.json").string();
  PlayWithoutDriverLeakCheck noDriverLeaks;
  // With no subcommand the options are play's.
  CommandRun r = RunSluice("--level 2 --frames 5 --record '" + rec + "' --data-dir '" + (dir / "data").string() + "'", true);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("level_load_002"), std::string::npos) << r.out;
  {
    World world;
    std::unique_ptr<PrefStore> progress = PrefStore::Open(dir / "data");
    EXPECT_EQ(progress->GetInt("IsUnlockedLevel1"), 1) << "the game wrote to the player's store";
  }
  PointerScriptResult read = LoadPointerScriptFile(rec);
  ASSERT_TRUE(read.Ok()) << read.faults[0];
  EXPECT_TRUE(read.script.events.empty());
  EXPECT_EQ(RunSluice("sim --level 2 --frames 5 --input '" + rec + "'").exitCode, 0);

  // A recording into a folder that does not exist is refused with the command line, before the play.
  EXPECT_EQ(RunSluice("play --frames 5 --record '" + (dir / "no" / "rec.json").string() + "'").exitCode, 2);
  testing_support::ThreeLevelAssets three;  // a level outside its catalogue does not start
  EXPECT_EQ(RunSluice("play --frames 5 --level 4", false, three.Path().string()).exitCode, 1);
}

// A play driven by a script in a small window records the same touches, as world points, and the
// same back press that the script made; sim replays the recording to its end.
TEST_F(PointerOptions, PlayRecordsWhatThePointerDid) {
  const std::string script = Write("play.json", R"({"input": [
      {"t": 0.05, "down": [-4, 2.625]}, {"t": 0.3, "move": [3, 1.375]}, {"t": 0.35, "up": [3, 1.375]},
      {"t": 0.4, "down": {"px": [180, 320]}}, {"t": 0.4, "up": {"px": [180, 320]}}, {"t": 0.5, "back": true}]})");
  const std::string rec = (dir / "rec.json").string();
  PlayWithoutDriverLeakCheck noDriverLeaks;
  CommandRun r = RunSluice("play --level 1 --size 360x640 --frames 45 --input '" + script + "' --record '" + rec + "'", true);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  PointerScriptResult read = LoadPointerScriptFile(rec);
  ASSERT_TRUE(read.Ok()) << read.faults[0];
  struct Touch {
    PointerEventKind kind;
    Vec2 at;
  };
  // The window's centre is over the main camera, at the world's origin.
  const Touch want[] = {{PointerEventKind::Down, {-4, 2.625f}}, {PointerEventKind::Up, {3, 1.375f}},
                        {PointerEventKind::Down, {0, 0}}, {PointerEventKind::Up, {0, 0}},
                        {PointerEventKind::Back, {0, 0}}};
  size_t i = 0, moves = 0;
  for (const PointerEvent& e : read.script.events) {
    EXPECT_FALSE(e.pixels);
    if (e.kind == PointerEventKind::Move) {
      ++moves;
      continue;
    }
    ASSERT_LT(i, std::size(want));
    EXPECT_EQ(e.kind, want[i].kind) << i;
    EXPECT_NEAR(e.point.x, want[i].at.x, 1e-3) << i;
    EXPECT_NEAR(e.point.y, want[i].at.y, 1e-3) << i;
    ++i;
  }
  EXPECT_EQ(i, std::size(want));
  EXPECT_GT(moves, 0u) << "the drag between the first press and its release";

  CommandRun replay = RunSluice("sim --level 1 --seconds 1 --input '" + rec + "'");
  ASSERT_EQ(replay.exitCode, 0) << replay.out;
  JsonValue report = Report(replay);
  EXPECT_EQ(report["input"]["eventsFed"].AsInt(), static_cast<long long>(read.script.events.size()));
}

}  // namespace
}  // namespace sluice

// `sluice solve` on small fixture levels (tests/app/fixtures/solver/), run through the built
// executable: the shortest plan of a level with a known answer, its pointer script replayed through
// `sluice sim --input`, a level no plan wins, a level where a trigger tank makes the order of two
// plugs matter, and the command line's refusals.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/json_value.h"
#include "support/catalogue.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

using testing_support::CommandRun;
using testing_support::RunSluice;

const fs::path kFixtures = fs::path(SLUICE_TEST_DIR) / "app" / "fixtures" / "solver";

std::string Fixture(const char* name) { return "'" + (kFixtures / name).string() + "'"; }

// Every fixture is decided within a few seconds of its last move; four trials at once leave the
// other tests their share of the machine.
const std::string kSolve = "solve --trial-seconds 6 --jobs 4 ";

JsonValue Parsed(const CommandRun& r) {
  std::optional<JsonValue> parsed = JsonValue::Parse(r.out);
  EXPECT_TRUE(parsed) << r.out;
  return parsed ? *parsed : JsonValue::Object();
}

struct Step {
  const char* move;
  const char* end;
  const char* mouth;
};

void ExpectMoves(const JsonValue& report, const std::vector<Step>& steps) {
  const JsonValue& moves = *report.Find("moves");
  ASSERT_EQ(moves.Size(), steps.size()) << report.Dump(2);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(moves.At(i).Find("move")->AsString(), steps[i].move) << i;
    EXPECT_EQ(moves.At(i).Find("end")->AsString(), steps[i].end) << i;
    EXPECT_EQ(moves.At(i).Find("mouth")->AsString(), steps[i].mouth) << i;
  }
}

// Plays the report's pointer script through `sluice sim --input` from a fresh load.
JsonValue Replay(const JsonValue& report, const char* fixture, double seconds) {
  const fs::path file = fs::temp_directory_path() / ("sluice_solver_plan_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << report.Find("script")->Dump();
  CommandRun r = RunSluice("sim --seed 1 --template " + Fixture(fixture) + " --seconds " + std::to_string(seconds) +
                           " --input '" + file.string() + "'");
  fs::remove(file);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  return Parsed(r);
}

TEST(SolveCommand, OnePlugIsTheShortestPlanAndItsScriptWinsInSim) {
  CommandRun r = RunSluice(kSolve + "--template " + Fixture("one_plug.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Parsed(r);
  EXPECT_TRUE(report["solved"].AsBool());
  EXPECT_TRUE(report["verified"].AsBool());
  ExpectMoves(report, {{"plug", "ElasticPipe1/Head", "FixedPipe2/Up"}});
  EXPECT_EQ(report["connections"].AsInt(), 1);
  // The start and the one plug: nothing else is examined before the win, and nothing lost.
  EXPECT_EQ(report["positions"].AsInt(), 2);
  EXPECT_EQ(report["losses"].AsInt(), 0);

  // The hint record poses the pipe as it sits plugged in: the head on FixedPipe2/Up's connect
  // position, pointing down into it; the tail on FixedPipe1/Down's, pointing up.
  ASSERT_EQ(report["hints"].Size(), 1u);
  const JsonValue& hint = report["hints"].At(0);
  EXPECT_NEAR(hint.Find("dauOngPos")->At(0).AsNumber(), -1.5, 1e-4);
  EXPECT_NEAR(hint.Find("dauOngAngle")->At(2).AsNumber(), -90, 1e-3);
  EXPECT_NEAR(hint.Find("duoiOngPos")->At(0).AsNumber(), -4, 1e-4);
  EXPECT_NEAR(hint.Find("duoiOngAngle")->At(2).AsNumber(), 90, 1e-3);

  const double winTime = report["winTime"].AsNumber();
  EXPECT_GT(winTime, 1.0) << "Game.Win runs a second after the enemy's death";
  JsonValue sim = Replay(report, "one_plug.json", winTime + 0.5);
  EXPECT_EQ(sim["outcome"].AsString(), "win") << sim.Dump(2);
  EXPECT_EQ(sim["connectCount"].AsInt(), 1);
  ASSERT_EQ(sim["connections"].Size(), 1u);
  EXPECT_EQ(sim["connections"].At(0).Find("mouth")->AsString(), "FixedPipe2/Up");
}

TEST(SolveCommand, ALevelNoPlanWinsOrThatDoesNotLoadExitsOne) {
  // The plug is within reach, but the stream it opens falls far from the enemy; unplugging leads
  // nowhere new, so the search runs out of positions well inside its limits.
  CommandRun r = RunSluice("solve --trial-seconds 4 --jobs 4 --template " + Fixture("no_win.json"));
  EXPECT_EQ(r.exitCode, 1) << r.out;
  JsonValue report = Parsed(r);
  EXPECT_FALSE(report["solved"].AsBool());
  EXPECT_TRUE(report["exhausted"].AsBool());
  EXPECT_EQ(report["moves"].Size(), 0u);
  EXPECT_TRUE(report["script"].IsNull());
  // The start, the plug, and the tail unplugged from the plugged-in pipe (the head unplugged is the
  // start again, never tried twice).
  EXPECT_EQ(report["positions"].AsInt(), 3);

  // A level that does not load is no search at all; the report says why, as sim does.
  testing_support::ThreeLevelAssets three;
  CommandRun missing = RunSluice("solve --assets '" + three.Path().string() + "' --level 4");
  EXPECT_EQ(missing.exitCode, 1);
  JsonValue refused = Parsed(missing);
  EXPECT_FALSE(refused["loaded"].AsBool());
  ASSERT_EQ(refused["errors"].Size(), 1u) << missing.out;
  EXPECT_NE(refused["errors"].At(0).AsString().find("level 4 is not in the catalogue"), std::string::npos);

  // With a depth of one the same level is not exhausted: the search stops at its limit.
  JsonValue shallow = Parsed(RunSluice("solve --depth 1 --trial-seconds 4 --jobs 4 --template " + Fixture("no_win.json")));
  EXPECT_FALSE(shallow["exhausted"].AsBool());
  EXPECT_EQ(shallow["positions"].AsInt(), 2);
}

TEST(SolveCommand, AMouthIsPrunedOnlyWhenTheCandidateSearchCannotReachIt) {
  // FixedPipe2/Up lies beyond the pipe's 3-unit band, diagonally below the anchor. The end held at
  // the band's edge finds the mouth when its 0.3 collider comes within the 1.0 search radius: 1.25
  // beyond the edge it is found (and the stream wins), 1.35 beyond it no drag can reach it, so the
  // move is never even tried.
  struct Case {
    const char* fixture;
    int exitCode;
    int positions;
  };
  for (const Case& c : {Case{"reach_in.json", 0, 2}, Case{"reach_out.json", 1, 1}}) {
    CommandRun r = RunSluice(kSolve + "--template " + Fixture(c.fixture));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.fixture << "\n" << r.out;
    JsonValue report = Parsed(r);
    EXPECT_EQ(report["positions"].AsInt(), c.positions) << c.fixture;
    if (c.exitCode == 0) ExpectMoves(report, {{"plug", "ElasticPipe1/Head", "FixedPipe2/Up"}});
    else EXPECT_TRUE(report["exhausted"].AsBool()) << c.fixture;
  }
}

TEST(SolveCommand, TriggerTankMakesThePlugOrderMatter) {
  // Plugging PipeP feeds the trigger tank, whose acid then leaves through PipeQ. Plugged first, it
  // sprays acid from PipeQ's free head onto the player, who dies before PipeQ can be plugged; so
  // PipeQ must lead the acid to the iron enemy first, although PipeP comes first in the level.
  CommandRun r = RunSluice(kSolve + "--template " + Fixture("trigger_order.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Parsed(r);
  ExpectMoves(report, {{"plug", "PipeQ/Head", "FixedPipe4/Up"}, {"plug", "PipeP/Head", "FixedPipe3/Up"}});
  EXPECT_EQ(report["connections"].AsInt(), 2);
  EXPECT_EQ(report["hints"].Size(), 2u);
  // PipeP plugged first, tried at depth 1, is one of the plays that lose the level.
  EXPECT_GE(report["losses"].AsInt(), 1);

  JsonValue sim = Replay(report, "trigger_order.json", report["winTime"].AsNumber() + 0.5);
  EXPECT_EQ(sim["outcome"].AsString(), "win") << sim.Dump(2);
  EXPECT_EQ(sim["connectCount"].AsInt(), 2);
}

TEST(SolveCommand, ANextMoveWaitsForTheFirstEnemyToDie) {
  // One pipe and an enemy under each of two fixed pipes: the pipe feeds the first until that enemy
  // is dead, then moves to the second. Moved at once, the first enemy would live; the position
  // after its death is one the plugs alone do not tell apart.
  CommandRun r = RunSluice(kSolve + "--template " + Fixture("two_enemies.json"));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Parsed(r);
  ExpectMoves(report, {{"plug", "ElasticPipe1/Head", "FixedPipe2/Up"},
                       {"unplug", "ElasticPipe1/Head", "FixedPipe2/Up"},
                       {"plug", "ElasticPipe1/Head", "FixedPipe3/Up"}});
  EXPECT_EQ(report["connections"].AsInt(), 2);
  const JsonValue& moves = report["moves"];
  EXPECT_GT(moves.At(1).Find("t")->AsNumber() - moves.At(0).Find("t")->AsNumber(), 1.0)
      << "the unplug waits for the first death";

  JsonValue sim = Replay(report, "two_enemies.json", report["winTime"].AsNumber() + 0.5);
  EXPECT_EQ(sim["outcome"].AsString(), "win") << sim.Dump(2);
}

TEST(SolveCommand, BadOptionsExitTwo) {
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"solve", "--level or --template is required"},
      {"solve --level 0", "--level"},
      {"solve --level 1 --template " + Fixture("one_plug.json"), "excludes"},
      {"solve --level 1 --depth 0", "--depth"},
      {"solve --level 1 --positions -3", "--positions"},
      {"solve --level 1 --trial-seconds 1e9", "--trial-seconds"},
      {"solve --level 1 --jobs 0", "--jobs"},
      {"solve --level 1 --data-dir /tmp", "--data-dir is not used"},
  };
  for (const Case& c : cases) {
    CommandRun r = RunSluice(c.args, true);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
}

}  // namespace
}  // namespace sluice

// Every mechanic played end to end through `sluice sim --input`: a small level under
// tests/scenarios/levels for each one, with a pointer script that wins it and one that does the
// wrong thing, and a winning script for each catalogued level. Each run's report must give the
// outcome, the deaths (and buffs) in order with the figures' kinds, the outcome one second after the
// deciding death, and no droplet out of the level's bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/json_value.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;

struct Case {
  const char* name;
  const char* level;   // a file under tests/scenarios/levels (without .json), or a catalogued number
  const char* script;  // a file under tests/scenarios/scripts (without .json)
  double seconds;
  const char* outcome;
  // Each death (and buff) as "figure kind" or "figure kind enemyType", in order.
  std::vector<std::string> deaths;
  std::vector<std::string> buffs = {};
  // A mouth and the liquid it carries at the end, or none.
  const char* mouth = nullptr;
  const char* spray = nullptr;
  // The deaths come within a few frames of each other, in an order the physics decides: compare them
  // as a set.
  bool deathsInAnyOrder = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    // Poison kills an ordinary enemy; acid does not.
    {"PoisonKillsANormalEnemy", "PoisonEnemy", "plug_right_hose", 6, "win", {"Enemy Enemy normal"}},
    {"AcidSparesANormalEnemy", "PoisonEnemy", "plug_left_hose", 6, "none", {}},
    // Acid kills an iron enemy; poison does not.
    {"AcidKillsAnIronEnemy", "AcidIron", "plug_left_hose", 6, "win", {"Enemy Enemy iron"}},
    {"PoisonSparesAnIronEnemy", "AcidIron", "plug_right_hose", 6, "none", {}},
    // Purple fed through the glass tank's own pipe buffs the enemy and breaks the glass; poison from
    // above then reaches it. Poison alone lands on the lid.
    {"PurpleBreaksTheGlassThenPoisonKills", "GlassBreak", "glass_break_win", 12, "win", {"Enemy Enemy normal"},
     {"Enemy Enemy normal"}},
    {"PoisonAloneStopsOnTheGlass", "GlassBreak", "glass_break_wrong", 12, "none", {}},
    // Plain liquid meeting smoke in the junction sprays poison; plain liquid alone is harmless.
    {"LavieMeetingSmokeIsPoison", "SmokeMix", "smoke_mix_win", 8, "win", {"Enemy Enemy normal"}, {},
     "Junction/Down", "poison"},
    {"LavieAloneIsHarmless", "SmokeMix", "drop_in_the_open", 8, "none", {}},
    // Acid reaching the lavie tank turns it into an acid tank, which keeps emitting acid once the
    // pipe's tail is pulled out of its fixed pipe; pulling the tail first leaves the tank lavie.
    {"ATankTurnedToAcidFeedsItsOwnPipe", "TankTransform", "tank_transform_win", 8, "win", {"Enemy Enemy iron"}, {},
     "LaviePipe/Down", "acid"},
    {"AnUntouchedTankStaysLavie", "TankTransform", "tank_transform_wrong", 8, "none", {}, {}, "LaviePipe/Down",
     "lavie"},
    // Lavie reaching one side of the acid trigger tank opens the other, which sprays acid.
    {"ATriggerTankOpensItsOtherSide", "Trigger", "trigger_win", 6, "win", {"Enemy Enemy iron"}, {}, "Outflow/Down",
     "acid"},
    {"AClosedTriggerTankSpraysNothing", "Trigger", "drop_in_the_open", 6, "none", {}, {}, "Outflow/Down", "none"},
    // One plug feeds a four-mouth cross, a three-mouth tee and two curves: four streams, four deaths.
    {"FixedPiecesCarryTheFlowToEveryExit", "Branches", "branches_win", 6, "win",
     {"EnemyLeft Enemy normal", "EnemyMiddle Enemy normal", "EnemyRight Enemy normal", "EnemyTee Enemy normal"},
     {}, "CurveRight/Right", "poison", true},
    {"UnpluggedPiecesStayDry", "Branches", "drop_in_the_open", 6, "none", {}, {}, "CurveRight/Right", "none"},
    // The hanging pipe sprays on the player: plugged at once the level is won; plugged late the
    // player is reached first and the level is lost, the enemy left alive.
    {"MovingTheStreamInTimeWins", "PlayerFirst", "player_first_early", 6, "win", {"Enemy Enemy normal"}},
    {"ThePlayerReachedFirstLoses", "PlayerFirst", "player_first_late", 6, "lose", {"Player Player"}},
    // The catalogued levels.
    {"Level1", "1", "level1_win", 6, "win", {"Enemy Enemy normal"}},
    {"Level2", "2", "level2_win", 6, "win", {"Enemy2 Enemy iron", "Enemy1 Enemy normal"}},
    {"Level3", "3", "level3_win", 6, "win", {"Enemy Enemy iron"}},
};

std::vector<std::string> Events(const JsonValue& list) {
  std::vector<std::string> out;
  for (const JsonValue& e : list.Items()) {
    std::string s = e.Find("figure")->AsString() + " " + e.Find("kind")->AsString();
    if (const JsonValue* type = e.Find("enemyType")) s += " " + type->AsString();
    out.push_back(s);
  }
  return out;
}

class Mechanics : public ::testing::TestWithParam<Case> {};

TEST_P(Mechanics, ScriptPlaysToItsOutcome) {
  const Case& c = GetParam();
  const std::string dir = SLUICE_TEST_DIR "/scenarios/";
  const std::string level = std::isdigit(static_cast<unsigned char>(c.level[0]))
                                ? std::string("--level ") + c.level
                                : "--template '" + dir + "levels/" + c.level + ".json'";
  CommandRun r = RunSluice("sim " + level + " --input '" + dir + "scripts/" + c.script + ".json' --seconds " +
                           std::to_string(c.seconds) + " --seed 1");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> parsed = JsonValue::Parse(r.out);
  ASSERT_TRUE(parsed) << r.out;
  JsonValue& report = *parsed;
  EXPECT_TRUE(report["errors"].Items().empty()) << r.out;
  EXPECT_EQ(report["input"]["eventsFed"].AsInt(), report["input"]["events"].AsInt());

  EXPECT_EQ(report["outcome"].AsString(), c.outcome);
  std::vector<std::string> deaths = Events(report["deaths"]);
  if (c.deathsInAnyOrder) std::sort(deaths.begin(), deaths.end());
  EXPECT_EQ(deaths, c.deaths);
  EXPECT_EQ(Events(report["buffs"]), c.buffs);
  if (std::string(c.outcome) == "none") {
    EXPECT_TRUE(report["outcomeTime"].IsNull());
  } else {
    ASSERT_FALSE(report["deaths"].Items().empty());
    const double deciding = report["deaths"].Items().back().Find("t")->AsNumber();
    EXPECT_NEAR(report["outcomeTime"].AsNumber(), deciding + 1.0, 1.5 / 60) << "one second after the deciding death";
    // Two seconds after the outcome the level is torn down, and the pool takes every droplet back.
    if (c.seconds > report["outcomeTime"].AsNumber() + 2.1) {
      EXPECT_EQ(report["droplets"]["alive"].AsInt(), 0) << "no droplet outlives its level";
    }
  }
  if (c.mouth) {
    std::string spray;
    for (const JsonValue& m : report["mouths"].Items())
      if (m.Find("path")->AsString() == c.mouth) spray = m.Find("spray")->AsString();
    EXPECT_EQ(spray, c.spray) << c.mouth;
  }
  EXPECT_EQ(report["droplets"]["leftBounds"].AsInt(), 0) << "every droplet stays in the level";
  long long sprayed = 0;
  for (const char* tag : {"Lavie", "Acid", "Poison", "Purple"}) sprayed += report["droplets"]["sprayed"][tag].AsInt();
  EXPECT_GT(sprayed, 0);
}

// The droplet counts against a level without a drain: its one free mouth sprays a lavie droplet a
// frame, none is taken out of play, and every one that falls past the view's margin is counted once.
TEST(MechanicsReport, DropletsWithoutADrainLeaveTheLevel) {
  CommandRun r = RunSluice("sim --template '" SLUICE_TEST_DIR "/scenarios/levels/Undrained.json' --seconds 4 --seed 1");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  ASSERT_TRUE(report) << r.out;
  JsonValue& droplets = (*report)["droplets"];
  EXPECT_EQ(droplets["sprayed"]["Lavie"].AsInt(), 240) << "one a frame for 240 frames";
  EXPECT_EQ(droplets["sprayed"]["Poison"].AsInt(), 0);
  EXPECT_EQ(droplets["alive"].AsInt(), 240);
  // A droplet takes about 1.9 s to fall from the mouth past the view's bottom and its margin.
  EXPECT_GT(droplets["leftBounds"].AsInt(), 120);
  EXPECT_LT(droplets["leftBounds"].AsInt(), 240);
  EXPECT_TRUE((*report)["deaths"].Items().empty());
  EXPECT_TRUE((*report)["outcomeTime"].IsNull());
}

INSTANTIATE_TEST_SUITE_P(Levels, Mechanics, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sluice

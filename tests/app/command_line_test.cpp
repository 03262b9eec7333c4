// The `sluice` command line: bad values are refused with a message naming the option, the value and
// what is allowed, and every subcommand uses the exit codes 0 (done), 1 (the run or its data failed)
// and 2 (a bad command line).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;

// Drives the built executable with a table of argument strings and checks the exit code and one
// piece of the output for each. The strings shared by many rows are built first, from the test
// folder and a temporary set of three levels, then the rows are listed, and a single loop runs
// them. The rows do not depend on each other's results, so a new one can go anywhere in the table.
struct Case {
  std::string args;
  int exitCode;
  std::string message;  // a part of the output (stdout and stderr)
};

TEST(CommandLine, BadValuesAreRefusedWithTheirReason) {
  // Ends in a space because rows append their options straight to it.
  const std::string scene = "sim --scene scenes/Sandbox ";
  // Single quotes keep the path one argument even if the checkout's folder has a space in its
  // name.
  const std::string assets = "'" + std::string(SLUICE_TEST_DIR) + "/../assets'";
  // The same path as it comes back in a message: in double quotes, with the "/../" left as it was
  // typed. It stops before the noun, so a row adds " document" or " file" depending on what the
  // option wanted.
  const std::string assetsFolder = "\"" + std::string(SLUICE_TEST_DIR) + "/../assets\" is a folder, not a";
  const std::string level = "'" + std::string(SLUICE_TEST_DIR) + "/../assets/levels/Map_001.json'";
  // Must outlive the loop below, since the runs read its folder. Level 4 lies within the 1 to 150
  // that the option accepts but is absent from this catalogue, so it gives exit code 1 and not 2.
  const testing_support::ThreeLevelAssets three;
  const std::string threeLevels = "--assets '" + three.Path().string() + "' ";
  // Several values sit where a careless parse would let them through. 4294967296 is 2^32 and would
  // wrap to 0 in 32 bits; 4294967297 would wrap to 1, an allowed width. 18446744073709551615 is
  // 2^64 - 1, the largest seed, and must come back in the report digit for digit. 3600e-4 seconds
  // is 0.36 s, which at 60 frames a second is 21.6 frames, reported as 22.
  const std::vector<Case> cases = {
      {scene + "--seconds nan", 2, "--seconds: \"nan\" is not a number of seconds from 0 to 3600"},
      {scene + "--seconds 1e12", 2, "--seconds: \"1e12\" is not a number of seconds from 0 to 3600"},
      {scene + "--seconds 1e300", 2, "\"1e300\" is not a number of seconds"},
      {scene + "--seconds -1", 2, "\"-1\" is not a number of seconds"},
      {scene + "--seconds 0x10", 2, "\"0x10\" is not a number of seconds"},
      {scene + "--frames -1", 2, "--frames: \"-1\" is not a whole number from 0 to 216000"},
      {scene + "--frames 4294967296", 2, "\"4294967296\" is not a whole number"},
      {scene + "--frames 1.5", 2, "\"1.5\" is not a whole number"},
      {scene + "--frames 0 --seed -5", 2, "--seed: \"-5\" is not a seed; a seed is a whole number from 0 to "
                                          "18446744073709551615"},
      {"--seed 99999999999999999999 " + scene + "--frames 0", 2, "\"99999999999999999999\" is not a seed"},
      {"sim --level 0 --frames 1", 2, "--level: \"0\" is not a level number; levels are numbered 1 to 150"},
      {"sim --level 151 --frames 1", 2, "\"151\" is not a level number"},
      {"sim --frames 1 --template " + assets, 2, "--template: " + assetsFolder + " document"},
      {"sim --scene scenes/Sandbox --frames 1 --assets /nonexistent", 2, "--assets: \"/nonexistent\": no such folder"},
      {"shot --size 4294967297x4294967297", 2, "--size: \"4294967297x4294967297\" is not a size WIDTHxHEIGHT in "
                                               "pixels, each from 1 to 8192"},
      {"shot --size 10x10junk", 2, "\"10x10junk\" is not a size"},
      {"shot --size 0x10", 2, "\"0x10\" is not a size"},
      {"shot --frames -1", 2, "--frames: \"-1\" is not a whole number from 1 to 3600"},
      {"shot --frames 0", 2, "\"0\" is not a whole number from 1"},
      {"shot --scene " + assets, 2, "--scene: " + assetsFolder + " document"},
      {"shot --out /nonexistent/x.png", 2, "--out: \"/nonexistent/x.png\" cannot be written: its folder "
                                           "\"/nonexistent\" does not exist"},
      {"shot --out " + assets, 2, "--out: " + assetsFolder + " file"},
      {"play --frames -1", 2, "\"-1\" is not a whole number from 0 to 216000"},
      {"play --size 10x10junk", 2, "\"10x10junk\" is not a size"},
      {"play --level 0", 2, "--level: \"0\" is not a level number"},
      {"play --record /nonexistent/rec.json", 2, "--record: \"/nonexistent/rec.json\" cannot be written: its folder"},
      {"play --exit-when soon", 2, "--exit-when: soon not in {window,renderer,menu-ready,level-ready,levels-won}"},
      {"play --exit-when levels-won", 2, "--exit-when levels-won needs --plans DIR"},
      {"play --exit-when menu-ready --level 2", 2, "--exit-when menu-ready starts from the menu: not with --level"},
      {scene + "--frames 1 --size 10x", 2, "--size: \"10x\" is not a size"},
      {"lint --assets /nonexistent", 2, "--assets: \"/nonexistent\": no such folder"},
      {"lint --assets " + level, 2, "is a file, not a folder"},
      {"bogus", 2, "bogus"},
      {"sim --frames 1", 2, "--scene (or --level / --template) and --frames or --seconds are required"},
      {"sim --scene scenes/Sandbox --frames 1 --seconds 1", 2, "--frames excludes --seconds"},
      // The data, not the command line, fails these.
      {"lint /nonexistent.json", 1, "/nonexistent.json: : file not found"},
      {"sim " + threeLevels + "--level 4 --frames 1", 1, "level 4 is not in the catalogue"},
      {"sim --scene scenes/NoSuchScene --frames 1", 1, "\"loaded\": false"},
      {"shot --frames 1 --size 8x8 --out /proc/sluice-shot.png", 1, "cannot write /proc/sluice-shot.png ("},
      // And these are good.
      {"sim --help", 0, "--seconds"},
      {"play --frames 3 --size 54x96", 0, "video driver"},  // under the sanitizers: no leak reported either
      {"play --exit-when window --size 54x96", 0, "peak memory "},
      {scene + "--frames 0 --seed 18446744073709551615", 0, "\"seed\": 18446744073709551615"},
      {scene + "--seconds 3600e-4", 0, "\"frames\": 22"},
  };
  for (const Case& c : cases) {
    // The second argument merges stderr into the output, so a row's message is found whichever
    // stream it was written to.
    CommandRun r = RunSluice(c.args, true);
    // A failed expectation does not stop the loop, so one run of the test shows every row that is
    // wrong; the arguments are printed to tell them apart.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
    // Looks for a part of the output, so a row may quote just the words that matter to it. An
    // empty message would match anything, so a row needs some text here to check more than its
    // exit code.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\nwanted: " << c.message << "\ngot: " << r.out;
  }
}

}  // namespace
}  // namespace sluice

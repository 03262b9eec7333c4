// Pointer scripts: the reader's faults, the writer against the reader, playing a script into Input
// frame by frame, and recording the pointer back into a script.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/input/pointer_script.h"
#include "engine/log.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/world.h"

namespace sluice {
namespace {

// The step all the playing tests use, so frame n after a Play runs at n/60 s and an event shows on
// the first frame that reaches its time. Changing it shifts the expected frame lists below, which
// are worked out by hand from that rule.
constexpr float kFrame = 1.0f / 60.0f;

// Each text breaks the format in one place, and the first fault must start with the file name and
// the JSON pointer of that place. A pointer is empty when the fault concerns the whole document.
TEST(PointerScriptReader, FaultsNameTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* fault;  // the first fault line, up to and including the pointer
  };
  // Entries that end right after the pointer leave the rest of the wording open. In the cut-off
  // text the pointer is where reading stopped: event 1, and index 2 of its "down" pair, as two
  // zeros were already read.
  const Case cases[] = {
      {R"([])", "s.json: : "},
      {R"({"input": [], "speed": 2})", "s.json: /speed: unknown key"},
      {R"({})", "s.json: /input: missing"},
      {R"({"input": {"t": 0}})", "s.json: /input: not an array"},
      {R"({"input": [3]})", "s.json: /input/0: an event is an object"},
      {R"({"input": [{"down": [0, 0]}]})", "s.json: /input/0/t: missing"},
      {R"({"input": [{"t": "1", "down": [0, 0]}]})", "s.json: /input/0/t: not a number"},
      {R"({"input": [{"t": true, "down": [0, 0]}]})", "s.json: /input/0/t: not a number"},
      {R"({"input": [{"t": -0.5, "down": [0, 0]}]})", "s.json: /input/0/t: negative time"},
      {R"({"input": [{"t": 1e300, "down": [0, 0]}]})", "s.json: /input/0/t: out of range"},
      {R"({"input": [{"t": 1e400, "down": [0, 0]}]})", "s.json: /input/0/t: "},
      {R"({"input": [{"t": 1, "down": [0, 0]}, {"t": 0.5, "up": [0, 0]}]})",
       "s.json: /input/1/t: time 0.5 comes before the previous event's 1"},
      {R"({"input": [{"t": 0}]})", "s.json: /input/0: no event kind"},
      {R"({"input": [{"t": 0, "down": [0, 0], "up": [0, 0]}]})", "s.json: /input/0: two kinds in one event (down and up)"},
      {R"({"input": [{"t": 0, "tap": [0, 0]}]})", "s.json: /input/0/tap: unknown key"},
      {R"({"input": [{"t": 0, "down": [0]}]})", "s.json: /input/0/down: not a pair of numbers"},
      {R"({"input": [{"t": 0, "down": [0, null]}]})", "s.json: /input/0/down/1: not a number"},
      {R"({"input": [{"t": 0, "down": [0, 2e6]}]})", "s.json: /input/0/down/1: out of range"},
      {R"({"input": [{"t": 0, "down": "here"}]})", "s.json: /input/0/down: not a point"},
      {R"({"input": [{"t": 0, "move": {"px": [1, 2], "world": [0, 0]}}]})", "s.json: /input/0/move/world: unknown key"},
      {R"({"input": [{"t": 0, "move": {}}]})", "s.json: /input/0/move/px: missing"},
      {R"({"input": [{"t": 0, "move": {"px": [1, "2"]}}]})", "s.json: /input/0/move/px/1: not a number"},
      {R"({"input": [{"t": 0, "up": [0, 0]}, {"t": 0.1, "down": [0, 0)", "s.json: /input/1/down/2: "},  // syntax
      {"", "s.json: : "},
      {R"({"input": [{"t": 0, "down": [[[[[[[[0]]]]]]]]}]})", "s.json: /input/0/down/0/0/0/0/0: nested deeper than 8"},
      {R"({"input": [{"t": 0, "down": {"ui": 3}}]})", "s.json: /input/0/down/ui: not a text"},
      {R"({"input": [{"t": 0, "down": {"ui": ""}}]})", "s.json: /input/0/down/ui: not a path of object names"},
      {R"({"input": [{"t": 0, "down": {"ui": "UI//Panel"}}]})", "s.json: /input/0/down/ui: not a path of object names"},
      {R"({"input": [{"t": 0, "up": {"ui": "UI", "px": [1, 2]}}]})", "s.json: /input/0/up: a point is either"},
      {R"({"input": [{"t": 0, "back": false}]})", "s.json: /input/0/back: not true"},
      {R"({"input": [{"t": 0, "back": [1, 2]}]})", "s.json: /input/0/back: not true"},
      {R"({"input": [{"t": 0, "back": true, "up": [1, 2]}]})", "s.json: /input/0: two kinds in one event (back and up)"},
  };
  for (const Case& c : cases) {
    PointerScriptResult r = ParsePointerScript(c.text, "s.json");
    ASSERT_FALSE(r.Ok()) << c.text;
    // A refused script must come back with no events, even when earlier ones were valid, so that
    // half a script can't be played.
    EXPECT_TRUE(r.script.events.empty()) << c.text;
    // rfind with position 0 can match only at the start, which makes it a starts-with test.
    EXPECT_EQ(r.faults[0].rfind(c.fault, 0), 0u) << c.text << "\n  got: " << r.faults[0];
  }
}

TEST(PointerScriptReader, BoundsSizeDepthAndCount) {
  // Nesting far beyond any stack: refused at the limit, nothing built.
  std::string deep = R"({"input": )" + std::string(300000, '[') + std::string(300000, ']') + "}";
  PointerScriptResult r = ParsePointerScript(deep, "deep.json");
  // One fault only: reading stops at the limit and does not report each of the remaining levels.
  ASSERT_EQ(r.faults.size(), 1u);
  // The root object is level 1, "/input" level 2 and "/input/0" level 3, so the pointer with seven
  // zeros is level 9, the first beyond the allowed 8.
  EXPECT_EQ(r.faults[0].rfind("deep.json: /input/0/0/0/0/0/0/0: nested deeper", 0), 0u) << r.faults[0];

  std::string many = R"({"input": [)";
  // The loop runs to the limit inclusive and so makes one event too many. All have time 0, which
  // is valid because times may repeat but not go back, so the count is the only thing wrong.
  for (size_t i = 0; i <= kMaxPointerScriptEvents; ++i) many += std::string(i ? "," : "") + R"({"t":0,"move":[0,0]})";
  many += "]}";
  r = ParsePointerScript(many, "many.json");
  ASSERT_EQ(r.faults.size(), 1u);
  EXPECT_EQ(r.faults[0], "many.json: /input: more than 100000 events");

  // A path one byte over the limit. It has no slash and is otherwise a proper object name, so only
  // its length can be refused.
  r = ParsePointerScript(R"({"input": [{"t": 0, "down": {"ui": ")" + std::string(kMaxPointerScriptPathBytes + 1, 'a') +
                             R"("}}]})", "long.json");
  ASSERT_EQ(r.faults.size(), 1u);
  EXPECT_EQ(r.faults[0], "long.json: /input/0/down/ui: longer than 1024 bytes");

  // Blanks alone would fail as JSON too; expecting "larger than" shows that size is what gets
  // reported for an oversized text.
  r = ParsePointerScript(std::string(kMaxPointerScriptBytes + 1, ' '), "big.json");
  ASSERT_EQ(r.faults.size(), 1u);
  EXPECT_EQ(r.faults[0].rfind("big.json: : larger than", 0), 0u);
}

TEST(PointerScriptReader, FilesMustBeSmallRegularFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("sluice_script_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = (dir / "good.json").string(), big = (dir / "big.json").string();
  std::ofstream(good) << R"({"input": [{"t": 0.5, "down": {"px": [540, 1500]}}]})";
  std::ofstream(big) << "{}";
  // Growing the file sets its size to one byte over the limit without writing that much content
  // from here.
  fs::resize_file(big, kMaxPointerScriptBytes + 1);

  PointerScriptResult r = LoadPointerScriptFile(good);
  ASSERT_TRUE(r.Ok()) << r.faults[0];
  // The script keeps the path it was loaded from.
  EXPECT_EQ(r.script.file, good);
  ASSERT_EQ(r.script.events.size(), 1u);
  EXPECT_TRUE(r.script.events[0].pixels);
  EXPECT_EQ(r.script.events[0].point, (Vec2{540, 1500}));
  // at(0) throws if there is no fault, so a file wrongly accepted fails the test instead of
  // reading past an empty list.
  EXPECT_EQ(LoadPointerScriptFile(big).faults.at(0).rfind(big + ": : larger than", 0), 0u);
  EXPECT_EQ(LoadPointerScriptFile(dir.string()).faults.at(0), dir.string() + ": : not a regular file");
  EXPECT_EQ(LoadPointerScriptFile((dir / "none.json").string()).faults.at(0),
            (dir / "none.json").string() + ": : cannot read the file");
  fs::remove_all(dir);
}

TEST(PointerScriptWriter, TheReaderReadsBackWhatItWrote) {
  // The values are picked to strain the text form: fractions with no short decimal, a very small
  // and a large coordinate, two events at the same time whose order must hold, a back press
  // without a point, and a UI path whose quotes need escaping.
  const std::vector<PointerEvent> events = {
      {0, PointerEventKind::Down, {1.0f / 3, -2.718281f}, false},
      {0.016667, PointerEventKind::Move, {123456.789f, 1e-7f}, false},
      {0.016667, PointerEventKind::Up, {540, 1500}, true},
      {3600.5, PointerEventKind::Move, {-0.0f, 7}, false},
      {3601, PointerEventKind::Back, {}, false},
      {3602, PointerEventKind::Down, {}, false, "UI/Main \"Menu\"/btn_Play"},
  };
  PointerScriptResult r = ParsePointerScript(WritePointerScript(events), "w.json");
  ASSERT_TRUE(r.Ok()) << r.faults[0];
  // The comparison is exact, so the writer has to print enough digits for every number here to
  // read back to the same value.
  EXPECT_EQ(r.script.events, events);
  // With no events the writer must still produce the "input" key, since the reader refuses a
  // document without it.
  EXPECT_TRUE(ParsePointerScript(WritePointerScript({}), "e.json").Ok());
}

// A 1080x1920 screen and a main camera with 100 pixels per world unit centred on the origin: world
// (x, y) is screen (540 + 100 x, 960 - 100 y).
struct ScriptPlayFixture : ::testing::Test {
  World world;
  // Bound to the world above, so it has to stay declared after it: members are initialized in the
  // order of their declaration.
  Input& input = Input::Ensure(world);
  void SetUp() override {
    // The screen size is static state that one of the tests changes, so it is set again before
    // each test.
    Screen::SetSize(1080, 1920);
    GameObject* cam = world.CreateObject("Main Camera");
    cam->SetLocalPosition({0, 0, -10});
    // Half the view's height in world units: 19.2 units over 1920 pixels give the 100 pixels per
    // unit.
    cam->AddComponent<Camera>()->orthographicSize = 9.6f;
  }
  void Play(const char* text) {
    PointerScriptResult r = ParsePointerScript(text, "play.json");
    ASSERT_TRUE(r.Ok()) << r.faults[0];
    // Event times count from the world's time at this call, so a script can also be started after
    // frames have already run.
    input.Play(r.script, world.GetTime().time);
  }
  // The pointer of each of `frames` frames: "D"/"U"/"H" and the position in pixels.
  std::vector<std::string> Frames(int frames) {
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
      // The step comes first, because it is what feeds the events due in the frame; the pointer is
      // then read as game code would see it in that frame.
      world.Step(kFrame);
      const PointerState p = input.Pointer();
      char buf[64];
      // A frame without any pointer state starts with a space, which the recording test relies on.
      // One decimal keeps float noise out of the comparison.
      std::snprintf(buf, sizeof buf, "%s%s%s %.1f,%.1f", p.down ? "D" : "", p.up ? "U" : "", p.held ? "H" : "",
                    p.position.x, p.position.y);
      out.push_back(buf);
    }
    return out;
  }
};

TEST_F(ScriptPlayFixture, EventsLandOnTheirFramesAndTheHeldPointerGlides) {
  // Frames of 1/60 s: the press at 1/60 lands on the first frame, the move at 4/60 three frames on.
  Play(R"({"input": [{"t": 0.0166667, "down": [0, 0]}, {"t": 0.0666667, "move": [3, 0]},
                     {"t": 0.0666667, "up": [3, 0]}, {"t": 0.1, "down": {"px": [100, 200]}},
                     {"t": 0.1, "up": {"px": [100, 200]}}, {"t": 0.15, "move": [-1, -1]}]})");
  // The written 0.0166667 is slightly more than 1/60 and must still land on frame 1, so a rounded
  // time does not slip a frame. Likewise 0.1 is frame 6 and 0.15 frame 9, where world (-1, -1)
  // maps to 540 - 100 and 960 + 100.
  EXPECT_EQ(Frames(10), (std::vector<std::string>{
                            "DH 540.0,960.0", "H 640.0,960.0", "H 740.0,960.0",  // a third of the way each frame
                            "U 840.0,960.0",                                    // move and up in one frame
                            " 840.0,960.0",                                     // no glide after an up
                            "DU 100.0,200.0",                                   // a tap in pixels
                            " 100.0,200.0", " 100.0,200.0", " 440.0,1060.0", " 440.0,1060.0"}));
  EXPECT_TRUE(input.Playing()->Done());
}

TEST_F(ScriptPlayFixture, APressBetweenFramesLandsOnItsPoint) {
  Play(R"({"input": [{"t": 0.025, "down": [0, 0]}, {"t": 0.525, "move": [5, 0]}]})");
  // The press at 0.025 shows on frame 2 (0.0333) exactly at its own point, not already gliding.
  // The glide is still timed from 0.025: 500 pixels in 0.5 s, so frame 3 at 0.05 is 0.025 s in, at
  // 540 + 25 = 565.
  EXPECT_EQ(Frames(3), (std::vector<std::string>{" 0.0,0.0", "DH 540.0,960.0", "H 565.0,960.0"}));
}

TEST_F(ScriptPlayFixture, WorldPointsFollowTheCameraOfTheirFrame) {
  Play(R"({"input": [{"t": 0, "down": [1, 1]}, {"t": 0.05, "up": [1, 1]}]})");
  EXPECT_EQ(Frames(1)[0], "DH 640.0,860.0");
  world.FindObject("Main Camera")->SetLocalPosition({1, 1, -10});
  // No event is due on this frame, yet the position changes: the held world point is mapped again
  // through the moved camera, which now has (1, 1) at its centre.
  EXPECT_EQ(Frames(1)[0], "H 540.0,960.0");
}

TEST_F(ScriptPlayFixture, WithoutACameraWorldPointsAreAnErrorOnce) {
  world.DestroyImmediate(world.FindObject("Main Camera"));
  LogCapture log;
  Play(R"({"input": [{"t": 0, "down": [1, 1]}, {"t": 0.01, "move": {"px": [5, 5]}}, {"t": 0.05, "up": [2, 2]}]})");
  // Four frames reach 0.067 s, past the "up" at 0.05, so both world points have come due.
  Frames(4);
  // Two points could not be mapped but only the first is logged. Unlike a missing UI object this
  // does not stop the script: the pixel move after it is still played.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"play.json: /input/0/down: no main camera to map a world point to the screen"}));
  // The "up" has no usable point, so the pointer stays where the pixel move put it.
  EXPECT_EQ(input.Position(), (Vec2{5, 5}));
}

// UI points land on the centre of the object's rect on the screen of their frame; a path that does not
// resolve when its event is due stops the script with the file and the event's place.
TEST_F(ScriptPlayFixture, UiPointsResolveWhenPlayedAndBackPressesLastOneFrame) {
  GameObject* canvas = world.CreateObject("UI");
  canvas->AddComponent<UiRoot>();
  GameObject* panel = world.CreateObject("Panel", canvas);
  UiRect::Ensure(*panel).SetStretch();
  GameObject* button = world.CreateObject("btn_Play", panel);
  UiRect& rect = UiRect::Ensure(*button);
  rect.SetAnchor({1, 0});  // 100 reference pixels in from the bottom-right corner
  rect.size = {100, 50};
  button->SetLocalPosition({-100, 100, 0});
  LogCapture log;
  Play(R"({"input": [{"t": 0, "down": {"ui": "UI/Panel/btn_Play"}}, {"t": 0, "up": {"ui": "UI/Panel/btn_Play"}},
                     {"t": 0.05, "back": true},
                     {"t": 0.1, "down": {"ui": "UI/Panel/btn_Play"}}, {"t": 0.1, "back": true},
                     {"t": 0.2, "down": {"ui": "UI/Panel/Gone"}}, {"t": 0.3, "down": [0, 0]}]})");
  std::vector<std::string> frames = Frames(1);
  // At 1080x1920 a reference pixel is a screen pixel, so the centre is 1080 - 100 across and 1920
  // - 100 down. Down and up share time 0 and therefore one frame.
  EXPECT_EQ(frames[0], "DU 980.0,1820.0");
  // The same script on a half-size screen: the button is found where it is drawn there.
  Screen::SetSize(540, 960);
  std::vector<bool> backs;
  for (int i = 0; i < 6; ++i) {
    frames.push_back(Frames(1)[0]);
    backs.push_back(input.Back());
    EXPECT_EQ(Input::BackPressed(), input.Back());
  }
  // Frame n runs at n/60 s: the back at 0.05 is frame 3's, the one at 0.1 frame 6's.
  EXPECT_EQ(backs, (std::vector<bool>{false, true, false, false, true, false}));
  // frames[0] is frame 1, so this is frame 6, at 0.1 s. The half-size screen halves the offsets
  // too: 540 - 50 and 960 - 50.
  EXPECT_EQ(frames[5], "DH 490.0,910.0");
  // The script already names the missing object, but a path is looked up only when its event is
  // due, at 0.2 s or frame 12. These eight steps go to frame 15.
  EXPECT_EQ(input.Playing()->Fault(), "");
  Frames(8);
  const std::string fault = "play.json: /input/5/down/ui: no object at 'UI/Panel/Gone'";
  EXPECT_EQ(input.Playing()->Fault(), fault);
  // Frames keep running after the fault, and it must not be logged again on each of them.
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{fault});
  EXPECT_EQ(input.Playing()->EventsFed(), 5u) << "the script stops at the fault";

  // A hidden screen's widget cannot be tapped.
  panel->SetActive(false);
  Play(R"({"input": [{"t": 0, "down": {"ui": "UI/Panel/btn_Play"}}]})");
  Frames(1);
  EXPECT_EQ(input.Playing()->Fault(),
            "play.json: /input/0/down/ui: 'UI/Panel/btn_Play' is not active (its screen is not shown)");
}

// What a recorder makes of a played script replays to the same pointer, frame for frame.
TEST_F(ScriptPlayFixture, ARecordingReplaysToTheSamePointer) {
  Play(R"({"input": [{"t": 0.02, "down": [0, -2]}, {"t": 0.3, "move": [2.5, 1]}, {"t": 0.4, "up": [2.5, 1]},
                     {"t": 0.5, "down": [-1, 0]}, {"t": 0.5, "up": [-1, 0]}, {"t": 0.6, "down": {"px": [10, 10]}},
                     {"t": 0.7, "up": [0, 0]}, {"t": 0.75, "back": true}]})");
  // Taken before any step, so it equals the start time Play used and the recorded times share the
  // script's zero.
  const double origin = world.GetTime().time;
  PointerRecorder recorder;
  std::vector<std::string> played;
  // Fifty frames last 0.83 s, enough to take in the final event at 0.75.
  for (int i = 0; i < 50; ++i) {
    played.push_back(Frames(1)[0]);
    if (input.Back()) played.back() += " B";
    // Observed once per frame after the step, with the camera of that frame, so the recorder sees
    // just what was written to the played list.
    recorder.Observe(input.Pointer(), world.GetTime().time - origin, Camera::Main(), input.Back());
  }
  PointerScriptResult recorded = ParsePointerScript(recorder.Text(), "rec.json");
  ASSERT_TRUE(recorded.Ok()) << recorded.faults[0];
  // Eight events went in. More come out because the glide of the held pointer has to be recorded
  // along the way.
  EXPECT_GT(recorded.script.events.size(), 10u);
  EXPECT_EQ(recorded.script.events.back().kind, PointerEventKind::Back);

  // A world of its own, so no pointer state carries over from the first run. It needs the same
  // camera for world points to land on the same pixels.
  World replay;
  Input& again = Input::Ensure(replay);
  GameObject* cam = replay.CreateObject("Main Camera");
  cam->SetLocalPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 9.6f;
  again.Play(recorded.script, replay.GetTime().time);
  for (int i = 0; i < 50; ++i) {
    replay.Step(kFrame);
    // Without the " B" mark a line ends in a digit, so its last character alone tells whether back
    // was pressed.
    EXPECT_EQ(again.Back(), played[static_cast<size_t>(i)].back() == 'B') << "frame " << i;
    const PointerState p = again.Pointer();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%s%s %.1f,%.1f", p.down ? "D" : "", p.up ? "U" : "", p.held ? "H" : "",
                  p.position.x, p.position.y);
    std::string want = played[static_cast<size_t>(i)];
    // Drops the two characters of " B", since the text built from the replayed pointer has no such
    // mark.
    if (want.back() == 'B') want.resize(want.size() - 2);
    if (want.find('H') != std::string::npos || want[0] != ' ') {  // hover positions are not recorded
      EXPECT_EQ(buf, want) << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace sluice

/*
 * Steers the running game from its menu to a level and a win, as a state machine advanced from
 * AfterFrame. Advance first finishes a pending press, then checks the step's time limit, then acts
 * on step_. The helpers answer null, nothing or false for "not yet", and the step is tried again
 * on the next frame. Touches go through Input, but the way back to the menu calls the end screen
 * and the menu directly. A true result travels up to AfterFrame and ends the run, with failed_ set
 * when Fail caused it.
 */
#include "app/play_probe.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/game.h"
#include "core/map.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/input/pointer_script.h"
#include "engine/json_value.h"
#include "engine/math.h"
#include "engine/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "ui/end_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/menu_touch_buttons.h"

namespace sluice {

namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

double Now() {
  using Clock = std::chrono::steady_clock;
  // The steady clock's epoch is arbitrary, so these values mean something only as differences, as
  // with tapAt_.
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The main menu's Play button while the menu would act on a press of it, else null.
GameObject* PlayButton(World& world) {
  Button_Start* start = world.FindObjectOfType<Button_Start>();
  // Two gates must be open: the static one shared by the start buttons and, below, the menu's own.
  if (!start || !Button_Start::canClick) return nullptr;
  MainMenuUI* menu = start->mainMenuUI.Get();
  if (!menu || !menu->canClick) return nullptr;
  return &start->Owner();
}

// The screen point at the centre of a UI object, when a touch there reaches it.
std::optional<Vec2> TouchPoint(World& world, GameObject& object) {
  if (!object.IsActiveInHierarchy()) return std::nullopt;
  UiSystem& ui = UiSystem::Of(world);
  const UiRoot* root = nullptr;
  const UiNode node = LayoutOf(object, ui.ScreenSize(), &root);
  // Without a root there is no canvas to map to the screen, so no touch point exists.
  if (!root) return std::nullopt;
  const Vec2 p = root->CanvasToScreen(node.ToCanvas(node.LocalCenter()), ui.ScreenSize());
  // Something lying over the button would take the touch instead, so any other hit counts as out
  // of reach.
  if (ui.HitTest(p) != &object) return std::nullopt;
  return p;
}

// The main menu's panel is still on (shown, or fading out).
bool MenuShown(World& world) {
  MainMenuUI* menu = world.FindObjectOfType<MainMenuUI>();
  const Panel* panel = menu ? menu->panel.Get() : nullptr;
  return panel && panel->Owner().IsActiveInHierarchy();
}

// The end screen shown for a win, else null.
EndGameUI* WinScreen(World& world) {
  // Looks through all end screens, since one that is hidden or was shown for a loss must not hide
  // a win.
  for (EndGameUI* end : world.FindObjectsOfType<EndGameUI>()) {
    const Panel* panel = end->panel.Get();
    if (end->canClick && end->shownAsWin && panel && panel->Owner().IsActiveInHierarchy()) return end;
  }
  return nullptr;
}

}  // namespace

bool PlayProbe::ParsePoint(const std::string& text, ProbePoint& point) {
  if (text.empty()) point = ProbePoint::None;
  else if (text == "window") point = ProbePoint::Window;
  else if (text == "renderer") point = ProbePoint::Renderer;
  else if (text == "menu-ready") point = ProbePoint::MenuReady;
  else if (text == "level-ready") point = ProbePoint::LevelReady;
  else if (text == "levels-won") point = ProbePoint::LevelsWon;
  else return false;
  return true;
}

void PlayProbe::PrintPeakMemory() {
  std::printf("peak memory %.1f MB (VmHWM)\n", static_cast<double>(Platform::PeakResidentBytes()) / kBytesPerMegabyte);
  std::fflush(stdout);
}

// Returns true so that a caller can write `return Fail(...)` and end the run in one step.
bool PlayProbe::Fail(const std::string& why) {
  std::fprintf(stderr, "play: --exit-when: %s\n", why.c_str());
  failed_ = true;
  PrintPeakMemory();
  return true;
}

// Restarts the time limit along with the step; setting step_ alone would charge the new step for
// the old one's time.
void PlayProbe::Enter(Step step, World& world) {
  step_ = step;
  stepStart_ = world.GetTime().time;
}

// False means nothing was pressed, so the caller may simply try again on a later frame.
bool PlayProbe::Tap(World& world, Input& input, GameObject* object) {
  if (!object) return false;
  std::optional<Vec2> p = TouchPoint(world, *object);
  if (!p) return false;
  input.Move(*p);
  input.Press(*p);
  releasePending_ = true;
  return true;
}

// True means failure and ends the run; false means the script is playing. Level 7 reads
// "/007.json" under plansDir_. A file that does not open, does not parse or lacks "script" gives
// the same message.
bool PlayProbe::StartPlan(World& world, Input& input, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "/%03d.json", level);
  const std::string file = plansDir_ + name;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::optional<JsonValue> plan = in ? JsonValue::Parse(text.str()) : std::nullopt;
  const JsonValue* script = plan ? plan->Find("script") : nullptr;
  if (!script) return Fail(file + ": not a plan with a \"script\"");
  PointerScriptResult r = ParsePointerScript(script->Dump(), file);
  for (const std::string& f : r.faults) std::fprintf(stderr, "%s\n", f.c_str());
  if (!r.Ok()) return Fail(file + ": the plan's script is faulty");
  input.Play(std::move(r.script), world.GetTime().time);
  return false;
}

bool PlayProbe::AfterFrame(World& world, Input& input) {
  if (point_ == ProbePoint::None || point_ == ProbePoint::Window || point_ == ProbePoint::Renderer) return false;
  // Once ended, further calls keep answering true without advancing or printing again.
  if (ended_) return true;
  ended_ = Advance(world, input);
  return ended_;
}

bool PlayProbe::Advance(World& world, Input& input) {
  // The release waits for the frame after the press, so the game sees the finger down in between.
  // The time to level-ready counts from here, and the step is not examined until the next call.
  if (releasePending_) {
    input.Release();
    releasePending_ = false;
    tapAt_ = Now();
    return false;
  }
  if (world.GetTime().time - stepStart_ > kStepSeconds) {
    // Indexed by Step, so the names must keep the order of the enum.
    static const char* const kSteps[] = {"menu", "tap play", "level", "menu fade", "win"};
    return Fail(std::string("stalled at the step \"") + kSteps[static_cast<int>(step_)] + "\"");
  }
  Game* game = Game::Instance.Get();
  switch (step_) {
    case Step::Menu:
      if (!PlayButton(world)) return false;
      // Later rounds pass through the menu again; the timing is reported for the first one alone.
      if (won_ == 0) {
        std::printf("menu-ready %.3f s after the process start\n", Platform::SecondsSinceProcessStart());
        std::fflush(stdout);
        if (point_ == ProbePoint::MenuReady) {
          PrintPeakMemory();
          return true;
        }
      }
      // Falls through to tap in this same frame. If the button cannot be touched yet, the step
      // stays TapPlay and retries.
      Enter(Step::TapPlay, world);
      [[fallthrough]];
    case Step::TapPlay:
      if (Tap(world, input, PlayButton(world))) Enter(Step::Level, world);
      return false;
    case Step::Level: {
      Map* map = game ? game->currentPlayingMap.Get() : nullptr;
      if (!map || !map->Owner().IsActiveInHierarchy()) return false;
      if (won_ == 0) {
        std::printf("level-ready %.3f s after the tap\n", Now() - tapAt_);
        std::fflush(stdout);
        if (point_ == ProbePoint::LevelReady) {
          PrintPeakMemory();
          return true;
        }
      }
      Enter(Step::Settle, world);
      return false;
    }
    case Step::Settle:
      // The menu fades out over the level and takes touches until its panel goes off.
      if (MenuShown(world)) return false;
      // Entered before the plan starts, so the step's 60 game seconds cover playing the script and
      // waiting for the win screen.
      Enter(Step::Win, world);
      return StartPlan(world, input, game ? game->currentPlayingMapOrder : 0);
    case Step::Win: {
      EndGameUI* end = WinScreen(world);
      if (!end) return false;
      ++won_;
      std::printf("level %d won\n", game ? game->currentPlayingMapOrder : 0);
      std::fflush(stdout);
      // With kLevelsToWin at 3, wins 1 and 2 go back to the menu and win 3 ends the run.
      if (won_ >= kLevelsToWin) {
        PrintPeakMemory();
        return true;
      }
      // The end screen has no buttons of its own: back to the menu the way the settings' home
      // button goes (the level is already gone).
      end->Hide();
      if (MainMenuUI* menu = world.FindObjectOfType<MainMenuUI>()) menu->Show();
      Enter(Step::Menu, world);
      return false;
    }
  }
  return false;
}

}  // namespace sluice

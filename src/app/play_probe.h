#pragma once
// PlayProbe: `sluice play --exit-when POINT` for start-up and memory figures (scripts/perf-figures,
// docs/performance.md). After every frame drawn it looks at the game through its real screens and,
// at the named point, prints one line to stdout and asks the play loop to end:
//
//   window       (cmd_play) the window and its GL context only: a few swaps of an empty frame, no
//                renderer, no scene.
//   renderer     (cmd_play) the window with the renderer attached (sprite atlas, font, GUI), no scene.
//   menu-ready   the first frame in which the main menu's Play button takes a press: a hit test at the
//                button's centre finds the button and the menu's click gate is open. Prints
//                "menu-ready S s after the process start".
//   level-ready  from menu-ready it taps Play (a press, then a release the frame after, through Input
//                as a finger would) and waits for the first frame drawn with the level in it. Prints the
//                menu-ready line, then "level-ready S s after the tap".
//   levels-won   from menu-ready, `kLevelsToWin` times over: taps Play, waits for the menu's fade, plays the level's stored plan
//                (a `sluice solve` plan file, PLANS/NNN.json) into Input, waits for the win screen, and
//                goes back to the menu as the settings' home button does (the end screen has no buttons
//                of its own yet), where Play starts the next level. Prints a line per level won.
//
// At its end, and when the run ends before it, it prints "peak memory M MB (VmHWM)". A point that is not reached within its time limit
// (game seconds) ends the run as a failure, with the step it stalled on.

#include <string>

namespace sluice {

class GameObject;
class Input;
class World;

enum class ProbePoint { None, Window, Renderer, MenuReady, LevelReady, LevelsWon };

class PlayProbe {
 public:
  static constexpr int kLevelsToWin = 3;
  // Frames drawn by the window and renderer points.
  static constexpr int kBareFrames = 10;
  // Game seconds any one step may take before the run is called stalled.
  static constexpr double kStepSeconds = 60;

  // "" / "window" / "renderer" / "menu-ready" / "level-ready" / "levels-won"; false for anything else.
  static bool ParsePoint(const std::string& text, ProbePoint& point);

  PlayProbe(ProbePoint point, std::string plansDir) : point_(point), plansDir_(std::move(plansDir)) {}

  // After each frame's swap. True when the run should end (Failed() tells how).
  bool AfterFrame(World& world, Input& input);
  bool Failed() const { return failed_; }
  // AfterFrame has returned true (the peak memory line is printed).
  bool Ended() const { return ended_; }
  // The peak memory line (also printed when the run ends at its point).
  static void PrintPeakMemory();

 private:
  enum class Step { Menu, TapPlay, Level, Settle, Win };
  bool Advance(World& world, Input& input);
  bool Fail(const std::string& why);
  // Presses at the centre of `object` when a hit test there finds it; the release follows next frame.
  bool Tap(World& world, Input& input, GameObject* object);
  bool StartPlan(World& world, Input& input, int level);
  void Enter(Step step, World& world);

  ProbePoint point_;
  std::string plansDir_;
  Step step_ = Step::Menu;
  double stepStart_ = 0;  // game time the step began
  bool releasePending_ = false;
  double tapAt_ = 0;      // seconds since the process start of the last release
  int won_ = 0;
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace sluice

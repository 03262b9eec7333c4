/*
 * Smooths the frame time in Update and turns the average into coloured text each time the GUI pass
 * runs. OnGUI takes everything it draws from Layout, which takes its text from FormatText by way
 * of Text. Before the first Update the average is 0, the division gives infinity, and the text
 * reads "0.0 ms (∞ fps)".
 */
#include "infra/fps_display.h"

#include <cmath>
#include <cstdio>

#include "engine/gui/gui.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace sluice {

namespace {
// Custom numeric formats round halves away from zero.
std::string Fixed(float v, int decimals) {
  if (std::isinf(v)) return v > 0 ? "\u221e" : "-\u221e";
  if (std::isnan(v)) return "NaN";
  double scale = decimals == 0 ? 1.0 : 10.0;
  // Rounding happens before printing because printf usually resolves exact ties to even: 2.5 with
  // no decimals would print 2, here it prints 3.
  double r = std::round(static_cast<double>(v) * scale) / scale;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  return buf;
}
}  // namespace

std::string FPSDisplay::FormatText(float average) {
  float ms = average * 1000.0f;
  float fps = 1.0f / average;
  return Fixed(ms, 1) + " ms (" + Fixed(fps, 0) + " fps)";
}

std::string FPSDisplay::Text() const { return FormatText(deltaTime); }

FPSDisplay::Overlay FPSDisplay::Layout(int w, int h) const {
  Overlay o;
  o.width = w;
  // Multiplying first keeps the integer division precise: a height of 1080 gives 21, while 1080 /
  // 100 * 2 would give 20.
  o.height = h * 2 / 100;
  o.fontSize = h * 2 / 100;
  o.color = Color(1, 0, 0, 1);
  o.text = Text();
  return o;
}

void FPSDisplay::Start() { Time::SetTargetFrameRate(60); }

// Closes a tenth of the gap per frame: from 0 with steady 0.02 s frames the average goes 0.002,
// 0.0038 and so on.
void FPSDisplay::Update() { deltaTime += (Time::DeltaTime() - deltaTime) * 0.1f; }

SLUICE_REGISTER_COMPONENT(FPSDisplay);

}  // namespace sluice

namespace sluice {
void FPSDisplay::OnGUI() {
  Overlay o = Layout(Gui::ScreenWidth(), Gui::ScreenHeight());
  Gui::Label({static_cast<float>(o.x), static_cast<float>(o.y), static_cast<float>(o.width),
              static_cast<float>(o.height)},
             o.text, static_cast<float>(o.fontSize), o.color, TextAnchor::UpperLeft);
}
}  // namespace sluice

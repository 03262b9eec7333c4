#pragma once
// FPSDisplay: a debug overlay of the frame time. Before its first frame it sets the frame-rate
// target to 60; every frame it folds the frame time into an exponential moving average; its GUI pass
// draws the average in the top strip of the screen.

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace sluice {

class FPSDisplay : public Component {
  SLUICE_COMPONENT(FPSDisplay)
 public:
  // Moving average of the scaled frame time, seconds; starts at 0.
  float deltaTime = 0;

  // What the overlay draws for a screen of w x h pixels.
  struct Overlay {
    int x = 0, y = 0, width = 0, height = 0;  // pixels, from the top-left corner
    int fontSize = 0;
    Color color;
    std::string text;
  };
  Overlay Layout(int screenWidth, int screenHeight) const;
  // "{ms:0.0} ms ({fps:0.} fps)" for the current average.
  std::string Text() const;
  static std::string FormatText(float averageSeconds);

  void Start() override;
  void Update() override;
  void OnGUI() override;
};

}  // namespace sluice

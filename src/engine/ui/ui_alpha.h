#pragma once
// UiAlphaTarget: a component whose alpha an alpha tween can drive (Panel, UI widgets). The alpha of a
// UI object multiplies the drawing of the object and of everything beneath it.

namespace sluice {

class UiAlphaTarget {
 public:
  virtual ~UiAlphaTarget() = default;
  virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;  // 0..1 (values outside are clamped when drawn)
};

}  // namespace sluice

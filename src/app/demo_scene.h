#pragma once
// The rendering sandbox: a small level-like scene built in code that exercises every renderer
// feature (sprites with pivots and slices, tubes along Bezier paths, lines with width curves,
// particles, labels with colour tags and outlines, several cameras, the immediate-mode GUI overlay).
// `sluice` with no subcommand shows it; `sluice shot --scene demo` renders it.

namespace sluice {

class World;

// Layer of the effects that only the effect camera draws.
constexpr int kDemoEffectLayer = 1;  // "TransparentFX" in config/physics.json

// Adds the sandbox's objects to the world's active scene.
void BuildDemoScene(World& world);

}  // namespace sluice

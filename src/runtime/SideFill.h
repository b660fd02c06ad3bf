#pragma once
#include "runtime/Math.h"

namespace rt {

class Engine;
class Renderer;
struct Sprite;

// What fills a window beside the game's screen when the window is wider than the game: a colour,
// a picture repeated over it from the screen's edges outwards, and the shadow the screen casts.
// Sizes are canvas units, so the fill grows and shrinks with the game.
struct SideFill {
  Color color = Color::Rgb(40, 44, 52);
  const Sprite* tile = nullptr;
  float tileSize = 256;
  Color tileTint{1, 1, 1, 1};
  float shadowWidth = 28;  // 0: none
  Color shadow{0, 0, 0, 0.35f};
};

// Draws the engine's side fill in window pixels (no viewport set); nothing when the game's
// screen is the whole window.
void DrawSideFill(Renderer& renderer, const Engine& engine);

}  // namespace rt

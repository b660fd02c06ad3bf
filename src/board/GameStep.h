#pragma once

// Phase of the game scene. The game board uses Draw, Start, End and Win, the editor's board
// Editor; the other values keep the shared numbering.
enum class GameStep : int {
  None = 0,
  TapToStart = 1,
  PreStart = 2,
  Start = 3,
  Guide = 4,
  Aim = 5,
  WithDraw = 6,
  Invincible = 7,
  Revive = 8,
  AimGuide = 9,
  Success = 10,
  Refresh = 11,
  End = 12,
  Win = 13,
  Pause = 14,
  Editor = 15,
  Hammer = 16,
  Draw = 17
};

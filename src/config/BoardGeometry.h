#pragma once
#include <cmath>

// The board's size: at most this many cells each way, [column, row] with row 0 at the bottom.
// Every part of the game, the rules, the server and the tools read it from here.
constexpr int kMaxBoardSize = 24;

// A point of a drawn board, in the drawing's own units and precision.
template <typename T>
struct CellPoint {
  T x;
  T y;
};

// Where the game draws cell [col, row] of a board `extentX` x `extentY` with cells `cellX` x
// `cellY`, centred on the origin: at the middle of its column, and half a cell below the middle
// of its row.
template <typename T>
constexpr CellPoint<T> CellPosition(int col, int row, T cellX, T cellY, T extentX, T extentY) {
  return {(col + T(0.5)) * cellX - extentX / 2, (row - T(0.5)) * cellY - extentY / 2};
}

// The cell whose position is nearest to (x, y), halves rounded to even: the inverse of
// CellPosition.
template <typename T>
CellPoint<int> NearestCell(T x, T y, T cellX, T cellY, T extentX, T extentY) {
  return {static_cast<int>(std::nearbyint((x + extentX / 2) / cellX - T(0.5))),
          static_cast<int>(std::nearbyint((y + extentY / 2) / cellY + T(0.5)))};
}

// How far an element kind's drawing is shifted off its anchor cell, for an offset in cells.
template <typename T>
constexpr CellPoint<T> CellOffset(float offsetX, float offsetY, T cellX, T cellY) {
  return {offsetX * cellX, offsetY * cellY};
}

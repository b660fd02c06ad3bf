#pragma once
#include <optional>
#include <vector>

// A board cell [column, row], row 0 at the bottom.
struct BrickPos {
  int x = 0;
  int y = 0;
  bool IsEqual(const BrickPos& o) const { return x == o.x && y == o.y; }
  BrickPos Copy() const { return *this; }
  bool operator==(const BrickPos& o) const = default;
};

// One element placed in a level: anchor cell, kind id, flip (> 0 mirrors).
struct BrickConfig {
  int x = 0;
  int y = 0;
  int id = 0;
  int f = 0;
  BrickConfig Copy() const { return *this; }
  bool operator==(const BrickConfig& o) const = default;
};

// One level: its board size, stake allowance, elements and solution.
struct LevelConfig {
  int id = 0;
  int width = 0;
  int height = 0;
  int woodCount = 0;
  std::vector<BrickConfig> bricks;
  // The cells on which stakes win the level; absent in some levels.
  std::optional<std::vector<BrickPos>> points;
};

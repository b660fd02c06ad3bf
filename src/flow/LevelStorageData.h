#pragma once
#include <optional>
#include <string>
#include <vector>

#include "config/LevelConfig.h"

// A hint stake of a stored level: its cell and a direction value.
struct HintPos {
  int x = 0;
  int y = 0;
  int d = 0;
  bool operator==(const HintPos& o) const = default;
};

// A player-made level as the game server keeps it in a level's content, and as a share code
// carries it: the board and its author's winning stakes.
struct LevelStorageData {
  int width = 0;
  int height = 0;
  std::vector<BrickConfig> bricks;
  std::vector<HintPos> hints;

  bool operator==(const LevelStorageData& o) const = default;

  // The board and stakes of `level` (its id and allowance are not stored).
  static LevelStorageData FromLevel(const LevelConfig& level, const std::vector<BrickPos>& hints);
  // Read strictly, keys matched by name: "width", "height", "bricks" and "hints" are needed, the
  // size is 1..24 each way, every brick has whole-number "x", "y" and "id" and every hint "x" and
  // "y" (32-bit), with their cells on the board; a brick's "f" and a hint's "d" default to 0.
  // None, with the reason in `error` (naming the field, never quoting the text), otherwise.
  static std::optional<LevelStorageData> Parse(const std::string& text, std::string* error);
  // {"width":..,"height":..,"bricks":[{"x","y","id","f"}...],"hints":[{"x","y","d"}...]}
  std::string ToJson() const;

  // A level with this board; its hints as the solution (none when there are none).
  LevelConfig ToLevel(int id) const;
  std::vector<BrickPos> HintCells() const;
};

#pragma once
#include <string>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace rules {

// One fault of a level's data: the field it is in ("width", "bricks[3]", "points[0]",
// "woodCount") and what is wrong, e.g. "brick of kind 27 at (23, 23) reaches off the board at (24, 22)".
struct LevelFault {
  std::string field;
  std::string message;
  // "level 12, bricks[3]: ..."
  std::string Describe(int levelId) const;
};

// Every fault of a level, in field order; empty when the level can be laid out and played as it
// stands: the board is 1..24 cells each way, every brick names a kind of the table and its whole
// footprint lies on the board, every solution stake lies on the board, and the allowance covers
// the solution.
std::vector<LevelFault> ValidateLevel(const LevelConfig& level, const KindTable& kinds);

}  // namespace rules

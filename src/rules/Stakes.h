#pragma once
#include <limits>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace rules {

// What a placing attempt at a cell comes to, checked in this order: the cell (off the level or
// taken by any element, stones and rafts included) and then the allowance.
enum class StakeCheck { Ok, OffLevel, Occupied, NoStakesLeft };

// Stakes left in a designer's try: there is no limit.
constexpr int kNoStakeLimit = std::numeric_limits<int>::max();

// Whether a stake may go on the cell with `stakesLeft` of the allowance left.
StakeCheck CheckStake(const Board& board, const BrickPos& cell, int stakesLeft);

// Places a stake of the board's stake kind when CheckStake allows it and returns the check's
// answer; a board whose table has no stake kind takes none (Occupied).
StakeCheck PlaceStake(Board& board, const BrickPos& cell, int stakesLeft);

// Places the cells in order with no limit, skipping those the board refuses; returns how many
// went in. The allowance is the caller's to check (see StakesWithinAllowance).
int PlaceStakes(Board& board, const std::vector<BrickPos>& cells);

// The level allows that many stakes.
inline bool StakesWithinAllowance(const Board& board, size_t count) {
  return board.woodCount >= 0 && count <= static_cast<size_t>(board.woodCount);
}

}  // namespace rules

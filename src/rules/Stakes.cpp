/*
 * Puts stakes on a board cell by cell: a placement goes through the check first, and the board is
 * left as it was for an answer other than Ok or without a stake kind.
 */
#include "rules/Stakes.h"

namespace rules {

StakeCheck CheckStake(const Board& board, const BrickPos& cell, int stakesLeft) {
  // Tested first because the next line turns the coordinates into an array index.
  if (!board.InLevel(cell)) return StakeCheck::OffLevel;
  if (board.occupant[CellIndex(cell.x, cell.y)] != Board::kEmpty) return StakeCheck::Occupied;
  if (stakesLeft <= 0) return StakeCheck::NoStakesLeft;
  return StakeCheck::Ok;
}

StakeCheck PlaceStake(Board& board, const BrickPos& cell, int stakesLeft) {
  const StakeCheck check = CheckStake(board, cell, stakesLeft);
  if (check != StakeCheck::Ok) return check;
  if (!board.stakeKind) return StakeCheck::Occupied;
  board.AddPiece(*board.stakeKind, cell, true);
  return check;
}

int PlaceStakes(Board& board, const std::vector<BrickPos>& cells) {
  int placed = 0;
  for (const BrickPos& c : cells)
    if (PlaceStake(board, c, kNoStakeLimit) == StakeCheck::Ok) ++placed;
  return placed;
}

}  // namespace rules

#pragma once
#include <string>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace rules {

// The board as text for a terminal: one character a cell (the legend of the level drafting
// maps), the top row first, cut to the cells the pieces and the stakes cover, with the column
// numbers above and the row numbers on the left. `stakes` are marked '+'.
//   .  empty      S  sheep       W  wolf         #  level stake    +  stake
//   G  grass 1x1  g  larger grass               ~  river (across) |  river (up and down)
//   =  bridge on a river across   H  bridge on a river up and down
//   ^  raft riding up   v  raft riding down   r  raft on no river
//   o  stone 1x1  O  larger stone   x  hole      ?  a kind of its own
std::vector<std::string> BoardText(const Board& board, const std::vector<BrickPos>& stakes);

// "S sheep, W wolf, ..." for the characters that appear in the text.
std::string BoardTextLegend(const std::vector<std::string>& text);

}  // namespace rules

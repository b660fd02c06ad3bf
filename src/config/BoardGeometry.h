#pragma once

// The board's size: at most this many cells each way, [column, row] with row 0 at the bottom.
// Every part of the game, the rules, the server and the tools read it from here.
constexpr int kMaxBoardSize = 24;

/*
 * Draws a board as lines of text and explains the characters used. BoardText picks a character for
 * each occupied cell, lays the stakes over them, and crops the result to what the pieces and
 * stakes cover. Rivers, bridges and rafts need a look at other cells or pieces to find their
 * direction. BoardTextLegend reads the finished lines back and relies on their three-character
 * left margin.
 */
#include "rules/LevelText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace rules {

namespace {

// The legend lists its entries in this order, and a character that Symbol returns needs an entry
// here to be explained.
constexpr struct {
  char symbol;
  const char* name;
} kLegend[] = {
    {'.', "empty"},
    {'S', "sheep"},
    {'W', "wolf"},
    {'#', "level stake"},
    {'+', "stake"},
    {'G', "grass"},
    {'g', "larger grass"},
    {'~', "river across"},
    {'|', "river up and down"},
    {'=', "bridge"},
    {'H', "bridge"},
    {'^', "raft riding up"},
    {'v', "raft riding down"},
    {'r', "raft on no river"},
    {'o', "stone"},
    {'O', "larger stone"},
    {'x', "hole"},
    {'?', "other kind"},
};

// False outside the storage, so callers can ask about neighbours of edge cells. A cell counts only
// when the river itself is its occupant.
bool IsRiver(const Board& board, int x, int y) {
  if (!InStorage(x, y)) return false;
  const int p = board.occupant[CellIndex(x, y)];
  return p != Board::kEmpty && board.pieces[p].type == WormType::River;
}

// Which way a raft rides: up from the lower half of its river, down from the upper half; 0 on no river.
int RaftDirection(const Board& board, const Piece& raft) {
  for (int r : board.List(WormType::River)) {
    const Piece& river = board.pieces[r];
    bool contains = false;
    ForEachFootprintCell(river.cell.x, river.cell.y, *river.kind,
                         [&](int x, int y) { contains |= x == raft.cell.x && y == raft.cell.y; });
    // The river's own anchor row counts as the lower half: with the anchor at y = 5, a raft at 5
    // rides up and one at 6 rides down.
    if (contains) return raft.cell.y <= river.cell.y ? 1 : -1;
  }
  return 0;
}

char Symbol(const Board& board, const Piece& piece, int x, int y) {
  const bool large = piece.kind->width > 1 || piece.kind->height > 1;
  switch (piece.type) {
    case WormType::Sheep: return 'S';
    case WormType::Wolf: return 'W';
    case WormType::Wood: return piece.placed ? '+' : '#';
    case WormType::Grass: return large ? 'g' : 'G';
    case WormType::Stone: return large ? 'O' : 'o';
    case WormType::Hole: return 'x';
    case WormType::River:
      if (piece.kind->width != piece.kind->height) return piece.kind->width > piece.kind->height ? '~' : '|';
      // A square river has no long side, so its neighbours decide: upright only with river above
      // or below and none to either side. A lone cell is drawn as '~'.
      return !IsRiver(board, x - 1, y) && !IsRiver(board, x + 1, y) &&
                     (IsRiver(board, x, y - 1) || IsRiver(board, x, y + 1))
                 ? '|'
                 : '~';
    case WormType::Bridge:
      return !IsRiver(board, x - 1, y) && !IsRiver(board, x + 1, y) &&
                     (IsRiver(board, x, y - 1) || IsRiver(board, x, y + 1))
                 ? 'H'
                 : '=';
    case WormType::Raft: {
      const int way = RaftDirection(board, piece);
      return way > 0 ? '^' : way < 0 ? 'v' : 'r';
    }
    default: return '?';
  }
}

}  // namespace

std::vector<std::string> BoardText(const Board& board, const std::vector<BrickPos>& stakes) {
  std::array<char, kCells> cells;
  cells.fill('.');
  int x0 = kBoardSize, y0 = kBoardSize, x1 = -1, y1 = -1;
  auto cover = [&](int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  };
  for (const Piece& piece : board.pieces) ForEachFootprintCell(piece.cell.x, piece.cell.y, *piece.kind, cover);
  for (int x = 0; x < kBoardSize; ++x)
    for (int y = 0; y < kBoardSize; ++y) {
      const int p = board.occupant[CellIndex(x, y)];
      if (p != Board::kEmpty) cells[CellIndex(x, y)] = Symbol(board, board.pieces[p], x, y);
    }
  // Stakes go last, so their '+' replaces whatever the cell showed; those outside the storage are
  // ignored.
  for (const BrickPos& s : stakes)
    if (InStorage(s.x, s.y)) {
      cells[CellIndex(s.x, s.y)] = '+';
      cover(s.x, s.y);
    }
  // The level's own cells only; an empty level shows them all.
  const int w = std::clamp(board.width, 1, kBoardSize), h = std::clamp(board.height, 1, kBoardSize);
  if (x1 < 0) x0 = y0 = 0, x1 = w - 1, y1 = h - 1;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w - 1);
  y1 = std::min(y1, h - 1);

  std::vector<std::string> lines;
  // Cropping to the level can leave nothing: at width 5 with a single stake in column 8, x0 is 8
  // and x1 is 4.
  if (x1 < x0 || y1 < y0) return lines;
  // Three blanks match the width of the "%2d " row labels below, which keeps the digits above
  // their columns.
  std::string tens = "   ", ones = "   ";
  for (int x = x0; x <= x1; ++x) {
    tens += x >= 10 ? static_cast<char>('0' + x / 10) : ' ';
    ones += static_cast<char>('0' + x % 10);
  }
  if (x1 >= 10) lines.push_back(tens);
  lines.push_back(ones);
  for (int y = y1; y >= y0; --y) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d ", y);
    std::string line = label;
    for (int x = x0; x <= x1; ++x) line += cells[CellIndex(x, y)];
    lines.push_back(line);
  }
  return lines;
}

std::string BoardTextLegend(const std::vector<std::string>& text) {
  std::string legend;
  for (const auto& entry : kLegend) {
    bool used = false;
    // The search starts past the margin. The column-number lines hold only digits and blanks,
    // which are not legend characters, so they add no entries.
    for (const std::string& line : text) used |= line.find(entry.symbol, 3) != std::string::npos;
    if (!used) continue;
    if (!legend.empty()) legend += ", ";
    legend += entry.symbol;
    legend += ' ';
    legend += entry.name;
  }
  return legend;
}

}  // namespace rules

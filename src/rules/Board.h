#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "config/BoardGeometry.h"
#include "config/ConfigTypes.h"
#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"

namespace rules {

// The board's storage: kMaxBoardSize cells each way, [column, row], row 0 at the bottom. A cell
// index is column * kBoardSize + row.
constexpr int kBoardSize = kMaxBoardSize;
constexpr int kCells = kBoardSize * kBoardSize;
constexpr int CellIndex(int x, int y) { return x * kBoardSize + y; }
constexpr bool InStorage(int x, int y) { return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize; }

// Passability for path search, with a one-cell blocked border so that neighbours need no bounds
// test: 0 free, 1 blocked, 2 a raft lane entered only moving to a higher row, 3 only moving to a
// lower row.
constexpr int kPadded = kBoardSize + 2;
constexpr int kPaddedCells = kPadded * kPadded;
constexpr int PaddedIndex(int x, int y) { return (x + 1) * kPadded + (y + 1); }
using PassGrid = std::array<int8_t, kPaddedCells>;
// Cells as bits by column: bit y of entry x.
using ColumnBits = std::array<uint32_t, kBoardSize>;
enum Pass : int8_t { kFree = 0, kBlocked = 1, kLaneUp = 2, kLaneDown = 3 };

// One element kind, as much of its record as the rules read.
struct Kind {
  int id = 0;
  WormType type = WormType::None;
  int width = 1;  // footprint, at least 1
  int height = 1;
  // Drawing offset in cells; walkers choose targets by the distance between drawn positions.
  double offsetX = 0;
  double offsetY = 0;
};

// The element table: the kinds a level may name.
class KindTable {
 public:
  KindTable() = default;
  explicit KindTable(const std::vector<ElementDetailConfig>& records);
  // The first kind with that id or type; none when there is no such kind.
  const Kind* Find(int id) const;
  const Kind* FindType(WormType type) const;
  const std::vector<Kind>& kinds() const { return kinds_; }

 private:
  std::vector<Kind> kinds_;
};

// The cells covered by a w x h kind anchored at (x, y), inside the storage, columns first: the
// anchor is the centre of odd sizes and the cell right of or above the centre line of even ones.
template <typename Fn>
void ForEachFootprintCell(int x, int y, const Kind& kind, Fn&& fn) {
  for (int i = 0; i < kind.width; ++i)
    for (int j = 0; j < kind.height; ++j) {
      const int cx = x + i - kind.width / 2, cy = y + j - kind.height / 2;
      if (InStorage(cx, cy)) fn(cx, cy);
    }
}

// One element on the board: a brick of the level or a stake placed by the player.
struct Piece {
  const Kind* kind = nullptr;
  WormType type = WormType::None;
  BrickPos cell;        // its anchor cell in the level
  bool placed = false;  // a stake the player placed
};

// A level laid out: its pieces, which piece covers each cell, and the pieces of each kind in
// creation order (the level's bricks in file order, then stakes in placement order). Plain data;
// copy it to try other stakes.
class Board {
 public:
  static constexpr int32_t kEmpty = -1;

  Board() { Clear(); }

  // Lays out the level's bricks. A brick whose kind is not in the table is left out and named in
  // `skipped` (the level validator reports such levels).
  static Board FromLevel(const LevelConfig& level, const KindTable& kinds, std::vector<std::string>* skipped = nullptr);

  int levelId = 0;
  int width = 0;
  int height = 0;
  int woodCount = 0;
  const Kind* stakeKind = nullptr;  // the table's first Wood kind
  std::vector<Piece> pieces;
  // The piece whose footprint covers the cell (the one made last), kEmpty for none.
  std::array<int32_t, kCells> occupant;
  std::array<std::vector<int>, 10> byType;  // piece indices per WormType value
  // The pieces as a path search sees them: stakes and rivers blocked, bridges free over them.
  PassGrid pass;
  // The cells `pass` has free.
  ColumnBits freeCells;
  // The hole whose footprint covers the cell (the one made last), kEmpty for none.
  std::array<int32_t, kCells> hole;

  const std::vector<int>& List(WormType type) const { return byType[static_cast<int>(type)]; }
  // Inside the level's own width and height (and the storage).
  bool InLevel(const BrickPos& cell) const {
    return cell.x >= 0 && cell.x < width && cell.y >= 0 && cell.y < height && InStorage(cell.x, cell.y);
  }
  bool IsFree(const BrickPos& cell) const { return InLevel(cell) && occupant[CellIndex(cell.x, cell.y)] == kEmpty; }
  // The cells of the player's stakes, in placement order.
  std::vector<BrickPos> PlacedStakes() const;

  // Appends a piece and enters its footprint; returns its index.
  int AddPiece(const Kind& kind, const BrickPos& cell, bool placed);
  // Takes a placed stake away again (undo); the level's own stakes stay. Returns whether one went.
  bool RemovePlacedStake(const BrickPos& cell);

 private:
  void Reindex();
  void Clear();
  std::bitset<kCells> bridged_;  // cells under a bridge, free whatever else covers them
};

}  // namespace rules

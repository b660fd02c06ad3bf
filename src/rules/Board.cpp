/*
 * Turns a level's bricks into pieces and keeps per-cell lookups for them. FromLevel and Reindex
 * both feed AddPiece, which updates the lookups piece by piece, so everything except the pieces
 * list can be rebuilt by replaying that list in order.
 */
#include "rules/Board.h"

#include <algorithm>

namespace rules {

KindTable::KindTable(const std::vector<ElementDetailConfig>& records) {
  kinds_.reserve(records.size());
  for (const ElementDetailConfig& r : records) {
    Kind k;
    k.id = r.id;
    k.type = r.type;
    k.width = r.GetWidth();
    k.height = r.GetHeight();
    // A record with fewer than two offset numbers keeps the offset 0, 0.
    if (r.offset.size() >= 2) {
      k.offsetX = static_cast<double>(r.offset[0]);
      k.offsetY = static_cast<double>(r.offset[1]);
    }
    kinds_.push_back(k);
  }
}

const Kind* KindTable::Find(int id) const {
  for (const Kind& k : kinds_)
    if (k.id == id) return &k;
  return nullptr;
}

const Kind* KindTable::FindType(WormType type) const {
  for (const Kind& k : kinds_)
    if (k.type == type) return &k;
  return nullptr;
}

// The pieces and stakeKind point into the given table, so it must outlive the board and every copy
// of it.
Board Board::FromLevel(const LevelConfig& level, const KindTable& kinds, std::vector<std::string>* skipped) {
  Board b;
  b.levelId = level.id;
  b.width = level.width;
  b.height = level.height;
  b.woodCount = level.woodCount;
  b.stakeKind = kinds.FindType(WormType::Wood);
  // Reserves room for the player's stakes too; the clamp keeps a negative or huge count out of the
  // reservation.
  b.pieces.reserve(level.bricks.size() + static_cast<size_t>(std::clamp(level.woodCount, 0, kCells)));
  for (const BrickConfig& brick : level.bricks) {
    const Kind* kind = kinds.Find(brick.id);
    if (!kind) {
      if (skipped)
        skipped->push_back("brick at (" + std::to_string(brick.x) + ", " + std::to_string(brick.y) +
                           ") names unknown element kind " + std::to_string(brick.id));
      continue;
    }
    // The run keeps walkers' cells in the storage; an anchor outside it cannot be played.
    if (!InStorage(brick.x, brick.y)) {
      if (skipped)
        skipped->push_back("brick at (" + std::to_string(brick.x) + ", " + std::to_string(brick.y) +
                           ") is off the board");
      continue;
    }
    b.AddPiece(*kind, {brick.x, brick.y}, false);
  }
  return b;
}

std::vector<BrickPos> Board::PlacedStakes() const {
  std::vector<BrickPos> cells;
  for (const Piece& p : pieces)
    if (p.placed) cells.push_back(p.cell);
  return cells;
}

int Board::AddPiece(const Kind& kind, const BrickPos& cell, bool placed) {
  const int index = static_cast<int>(pieces.size());
  pieces.push_back(Piece{&kind, kind.type, cell, placed});
  ForEachFootprintCell(cell.x, cell.y, kind, [&](int x, int y) {
    occupant[CellIndex(x, y)] = index;
    switch (kind.type) {
      case WormType::Bridge:
        pass[PaddedIndex(x, y)] = kFree;
        freeCells[x] |= uint32_t{1} << y;
        // Remembered so that wood or a river added later leaves the cell free; a bridge added
        // later frees it again. The result is the same in either order.
        bridged_.set(CellIndex(x, y));
        break;
      case WormType::Wood:
      case WormType::River:
        if (!bridged_.test(CellIndex(x, y))) {
          pass[PaddedIndex(x, y)] = kBlocked;
          freeCells[x] &= ~(uint32_t{1} << y);
        }
        break;
      // Kept apart from occupant, so a hole is still found when a later piece covers its cell.
      case WormType::Hole: hole[CellIndex(x, y)] = index; break;
      default: break;
    }
  });
  const int type = static_cast<int>(kind.type);
  // A type outside the lists stays in pieces but is not listed.
  if (type >= 0 && type < static_cast<int>(byType.size())) byType[type].push_back(index);
  return index;
}

// Resets the lookups but not pieces. Blocking the whole grid and then freeing the inner cells
// leaves the border blocked.
void Board::Clear() {
  occupant.fill(kEmpty);
  hole.fill(kEmpty);
  bridged_.reset();
  pass.fill(kBlocked);
  for (int x = 0; x < kBoardSize; ++x)
    for (int y = 0; y < kBoardSize; ++y) pass[PaddedIndex(x, y)] = kFree;
  freeCells.fill((uint32_t{1} << kBoardSize) - 1);
  for (auto& list : byType) list.clear();
}

bool Board::RemovePlacedStake(const BrickPos& cell) {
  if (!InStorage(cell.x, cell.y)) return false;
  const int index = occupant[CellIndex(cell.x, cell.y)];
  if (index == kEmpty || !pieces[index].placed || pieces[index].type != WormType::Wood) return false;
  pieces.erase(pieces.begin() + index);
  // Erasing index 4 turns piece 5 into piece 4, so every stored index has to be made anew.
  Reindex();
  return true;
}

void Board::Reindex() {
  Clear();
  std::vector<Piece> all;
  // Moved out first because AddPiece appends to pieces. Replaying in the old order keeps the
  // last-made piece on top.
  all.swap(pieces);
  for (const Piece& p : all) AddPiece(*p.kind, p.cell, p.placed);
}

}  // namespace rules

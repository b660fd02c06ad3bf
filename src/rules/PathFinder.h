#pragma once
#include <array>
#include <cstdint>

#include "rules/Board.h"

namespace rules {

// A board cell in two bytes.
struct Cell {
  int8_t x = 0;
  int8_t y = 0;
  bool operator==(const Cell&) const = default;
};

// Column and row of each padded index.
struct PaddedCoordinates {
  int8_t x[kPaddedCells];
  int8_t y[kPaddedCells];
  constexpr PaddedCoordinates() : x(), y() {
    for (int i = 0; i < kPaddedCells; ++i) {
      x[i] = static_cast<int8_t>(i / kPadded - 1);
      y[i] = static_cast<int8_t>(i % kPadded - 1);
    }
  }
};
inline constexpr PaddedCoordinates kPaddedAt;
inline Cell PaddedCell(int padded) { return Cell{kPaddedAt.x[padded], kPaddedAt.y[padded]}; }

// Cells of the board as a bit set.
struct CellSet {
  std::array<uint64_t, (kCells + 63) / 64> bits{};
  void Add(int x, int y) {
    const int i = CellIndex(x, y);
    bits[i >> 6] |= uint64_t{1} << (i & 63);
  }
  bool Has(int x, int y) const {
    const int i = CellIndex(x, y);
    return InStorage(x, y) && (bits[i >> 6] >> (i & 63) & 1) != 0;
  }
  void Clear() { bits.fill(0); }
  int Count() const;
};

// Cells of the pass grid as a bit set, by padded index.
struct PaddedSet {
  std::array<uint64_t, (kPaddedCells + 63) / 64> bits{};
  void Add(int i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }
  bool Has(int i) const { return (bits[i >> 6] >> (i & 63) & 1) != 0; }
  void Clear() { bits.fill(0); }
  void AddAll(const PaddedSet& other) {
    for (size_t w = 0; w < bits.size(); ++w) bits[w] |= other.bits[w];
  }
};

// Deterministic grid A*: four neighbours in the order left, right, down, up; cost 1 a step;
// Manhattan distance as the estimate. The open node with the smallest f goes first, among
// equal f the one made first; a node for a cell that already has an open node replaces it only
// with a strictly smaller f. A search that fails with `trackFail` gives the closest approach:
// the expanded cell nearest (straight line) to the destination, ties to the one nearest the
// start, the first such in expansion order. Each run owns one; nothing is shared.
class PathFinder {
 public:
  struct Result {
    bool success = false;
    int length = 0;  // cells of the path written to `path`, the start included
  };

  PathFinder();

  // Searches from src to dst on the grid and writes the path (start first) to `path`, which must
  // hold kCells cells. Without trackFail a failed search gives the start cell alone.
  Result Find(const PassGrid& grid, Cell src, Cell dst, bool trackFail, Cell* path) {
    return trackFail ? Search<Mode::kTrackFail>(grid, src, dst, 0, path)
                     : Search<Mode::kPlain>(grid, src, dst, 0, path);
  }
  // How near a cell comes on a search from src to dst, for the closest approach: the squared
  // straight-line distance to dst, then that from src; the smaller key is the nearer.
  static constexpr int ApproachKey(int toDst, int fromSrc) { return toDst * 2048 + fromSrc; }  // squared
  static constexpr int ApproachKey(Cell c, Cell src, Cell dst) {
    const int ex = c.x - dst.x, ey = c.y - dst.y, sx = c.x - src.x, sy = c.y - src.y;
    return ApproachKey(ex * ex + ey * ey, sx * sx + sy * sy);
  }
  // Find with trackFail for a search known to fail, stopped as soon as its closest approach is
  // expanded: `closest` is the smallest ApproachKey of the cells it reaches. The same path; only
  // the cells expanded until then are counted as expanded, and it is no failed search to ask
  // LastSearchReached about.
  Result FindApproach(const PassGrid& grid, Cell src, Cell dst, int closest, Cell* path) {
    return Search<Mode::kStopAtClosest>(grid, src, dst, closest, path);
  }
  // Counts cells as expanded, as a search that reached them would have.
  void AddExpanded(const PaddedSet& cells) { expandedBits_.AddAll(cells); }

  // Every cell any search has expanded since the last ClearExpanded: a stake elsewhere (and not
  // beside one of them) cannot change those searches.
  const CellSet& expanded() const;
  void ClearExpanded() { expandedBits_.Clear(); }
  // After a failed search: whether it reached the cell. A failed search has expanded every cell
  // reachable from its start, so a cell it did not reach cannot be reached from there.
  bool LastSearchFailedFrom(Cell src) const { return lastFailed_ && lastSource_ == src; }
  bool LastSearchReached(Cell c) const {
    return tag_[PaddedIndex(c.x, c.y)] == (static_cast<uint32_t>(stamp_) << 16 | kClosed);
  }
  // After a search, fn(padded index) for every cell it expanded, in expansion order.
  template <typename Fn>
  void ForEachExpanded(Fn&& fn) const {
    for (int i = 0; i < lastExpanded_; ++i) fn(static_cast<int>(closed_[i]));
  }
  int64_t searches() const { return searches_; }
  int64_t expansions() const { return expansions_; }

 private:
  enum class Mode { kPlain, kTrackFail, kStopAtClosest };
  template <Mode kMode>
  Result Search(const PassGrid& grid, Cell src, Cell dst, int closest, Cell* path);

  // With unit steps and the Manhattan estimate, a node made from one of f either keeps f (a step
  // towards the destination) or has f + 2: the open list is a first-in first-out queue of the
  // nodes of f, and those of f + 2 are made once f is done.
  std::array<int16_t, kPaddedCells> queue_;
  std::array<int16_t, kPaddedCells> closed_;  // the cells expanded, in order
  // Per padded cell: the search's number in the high half of the tag, and below it kClosed for a
  // closed cell, or kClosed - 1 - f for an open node of that f; and the cell it was reached from.
  static constexpr uint32_t kClosed = 0xFFFF;
  static constexpr uint32_t OpenTag(uint32_t stamp, int f) { return stamp | (kClosed - 1 - static_cast<uint32_t>(f)); }
  std::array<uint32_t, kPaddedCells> tag_{};
  std::array<int16_t, kPaddedCells> parent_{};
  uint16_t stamp_ = 0;
  bool lastFailed_ = false;
  Cell lastSource_;
  // Expanded cells by padded index; expanded() turns them into board cells.
  PaddedSet expandedBits_;
  mutable CellSet expanded_;
  int lastExpanded_ = 0;  // cells the last search expanded
  int64_t searches_ = 0;
  int64_t expansions_ = 0;
};

}  // namespace rules

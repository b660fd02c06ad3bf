#include "rules/Regions.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace rules {

namespace {

// The path finder's steps: sideways onto free cells, down or up onto free cells or a lane that
// runs that way.
bool Enters(int8_t pass, int step) {
  return pass == kFree || (step == -1 && pass == kLaneDown) || (step == 1 && pass == kLaneUp);
}

// Set bits, without the library call a build for any processor makes of std::popcount.
int CountCells(uint32_t v) {
  v -= (v >> 1) & 0x55555555u;
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The free cells of a column reached from `seeds` (free cells of it) along the column.
inline __attribute__((always_inline)) uint32_t FillColumn(uint32_t seeds, uint32_t free) {
  // Upwards: adding the seeds carries through the free cells above each.
  const uint32_t up = (((free + seeds) ^ free) | seeds) & free;
  // Downwards in doubling steps: after each, `pass` holds the cells with that many free below.
  uint32_t down = seeds, pass = free;
  down |= pass & (down >> 1);
  pass &= pass >> 1;
  down |= pass & (down >> 2);
  pass &= pass >> 2;
  down |= pass & (down >> 4);
  pass &= pass >> 4;
  down |= pass & (down >> 8);
  pass &= pass >> 8;
  down |= pass & (down >> 16);
  return up | down;
}

}  // namespace

void Regions::Reset(const PassGrid& grid) {
  grid_ = &grid;
  masked_ = false;
  cells_.clear();
  edgesUsed_ = 0;
  edgeBegin_.clear();
  edgeEnd_.clear();
  open_.clear();
  sealed_.clear();
  reach_.clear();
  beyond_.clear();
  beyondAt_.clear();
}

void Regions::Reset(const PassGrid& grid, const ColumnBits& free, bool lanes) {
  Reset(grid);
  free_[0] = free_[kBoardSize + 1] = 0;
  std::copy(free.begin(), free.end(), free_.begin() + 1);
  large_.fill(0);
  lanes_ = lanes;
  masked_ = true;
}

void Regions::MaskFree() {
  // Eight rows at a time: a byte is 0 for a free cell, 1 to 3 otherwise.
  const int8_t* g = grid_->data();
  free_.fill(0);
  large_.fill(0);
  bool lanes = false;
  for (int x = 0; x < kBoardSize; ++x) {
    uint32_t bits = 0;
    for (int part = 0; part < kBoardSize / 8; ++part) {
      uint64_t v;
      std::memcpy(&v, g + PaddedIndex(x, part * 8), sizeof v);
      const uint64_t ones = 0x0101010101010101ull, taken = (v | v >> 1) & ones;
      bits |= static_cast<uint32_t>(((taken ^ ones) * 0x0102040810204080ull) >> 56) << (part * 8);
      lanes |= (v & ones << 1) != 0;  // 2 or 3
    }
    free_[x + 1] = bits;
  }
  lanes_ = lanes;
  masked_ = true;
}

int Regions::Find(Cell c) const {
  for (size_t r = 0; r < cells_.size(); ++r)
    if (Has(cells_[r], c)) return static_cast<int>(r);
  return masked_ && Has(large_, c) ? kLarge : kUnknown;
}

void Regions::Flood(Cell c, Columns& cells) const {
  // Whole runs along the columns, then sideways into the columns beside those that grew, in
  // sweeps up and down the columns until none grows.
  cells.fill(0);
  const int x0 = c.x + 1;
  cells[x0] = FillColumn(uint32_t{1} << c.y, free_[x0]);
  constexpr uint32_t kBoard = ((uint32_t{1} << kBoardSize) - 1) << 1;  // columns 1 to kBoardSize
  uint32_t pending = (uint32_t{5} << (x0 - 1)) & kBoard;               // columns that may grow
  auto spread = [&](int x) {
    pending &= ~(uint32_t{1} << x);
    const uint32_t seeds = (cells[x - 1] | cells[x + 1]) & free_[x] & ~cells[x];
    if (!seeds) return;
    cells[x] |= FillColumn(seeds, free_[x]);
    pending |= (uint32_t{5} << (x - 1)) & kBoard;
  };
  while (pending) {
    for (int x = std::countr_zero(pending); x < 32 && (pending >> x) != 0; ++x)
      if (pending >> x & 1) spread(x);
    for (int x = 31 - std::countl_zero(pending | 1); x > 0; --x)
      if (pending >> x & 1) spread(x);
  }
}

int Regions::Of(Cell c, int most) {
  if (!masked_) MaskFree();
  int region = Find(c);
  if (region >= 0 || (region == kLarge && most < kCells)) return region;
  Columns cells;
  Flood(c, cells);
  if (most < kCells) {
    int count = 0;
    for (uint32_t column : cells) count += CountCells(column);
    if (count > most) {
      for (int x = 0; x < kBoardSize + 2; ++x) large_[x] |= cells[x];
      return kLarge;
    }
  }
  return Label(cells);
}

int Regions::Label(const Columns& cells) {
  // Without lanes a region is closed and sealed. With them its edge cells, those beside a cell
  // that is not free, say which lanes it borders.
  const int8_t* g = grid_->data();
  const int edgeBegin = edgesUsed_;
  bool open = false, sealed = true;
  auto lane = [](int8_t pass) { return pass == kLaneUp || pass == kLaneDown; };
  for (int x = 1; lanes_ && x <= kBoardSize; ++x) {
    const uint32_t inner = free_[x - 1] & free_[x + 1] & free_[x] << 1 & free_[x] >> 1;
    for (uint32_t bits = cells[x] & ~inner; bits; bits &= bits - 1) {
      const int y = std::countr_zero(bits);
      const int cell = PaddedIndex(x - 1, y);
      const int8_t left = g[cell - kPadded], right = g[cell + kPadded], down = g[cell - 1], up = g[cell + 1];
      edge_[edgesUsed_++] = Cell{static_cast<int8_t>(x - 1), static_cast<int8_t>(y)};
      open |= down == kLaneDown || up == kLaneUp;
      sealed &= !lane(left) && !lane(right) && !lane(down) && !lane(up);
    }
  }
  cells_.push_back(cells);
  edgeBegin_.push_back(edgeBegin);
  edgeEnd_.push_back(edgesUsed_);
  open_.push_back(open);
  sealed_.push_back(sealed);
  reach_.emplace_back();
  return static_cast<int>(cells_.size()) - 1;
}

const Regions::Reach& Regions::FindReach(int region, uint32_t version) {
  Reach& r = reach_[region];
  r.found = true;
  r.version = version;
  r.cells.Clear();
  // Each column's rows are consecutive bits of the padded set.
  const Columns& cells = cells_[region];
  for (int x = 1; x <= kBoardSize; ++x) {
    const uint64_t column = cells[x];
    const int at = x * kPadded + 1, w = at >> 6, b = at & 63;
    r.cells.bits[w] |= column << b;
    if (b > 64 - kBoardSize) r.cells.bits[w + 1] |= column >> (64 - b);
  }
  r.beyondBegin = r.beyondEnd = static_cast<int>(beyond_.size());
  if (open_[region]) {
    // Onto the lanes the region borders, and on from there as the path finder steps.
    const int8_t* g = grid_->data();
    auto visit = [&](int next, int step) {
      if (!Enters(g[next], step) || r.cells.Has(next)) return;
      r.cells.Add(next);
      beyond_.push_back(static_cast<int16_t>(next));
      beyondAt_.push_back(PaddedCell(next));
    };
    for (int i = edgeBegin_[region]; i < edgeEnd_[region]; ++i) {
      const int cell = PaddedIndex(edge_[i].x, edge_[i].y);
      if (g[cell - 1] == kLaneDown) visit(cell - 1, -1);
      if (g[cell + 1] == kLaneUp) visit(cell + 1, 1);
    }
    for (size_t i = r.beyondBegin; i < beyond_.size(); ++i) {
      const int cell = beyond_[i];
      visit(cell - kPadded, 0);
      visit(cell + kPadded, 0);
      visit(cell - 1, -1);
      visit(cell + 1, 1);
    }
    r.beyondEnd = static_cast<int>(beyond_.size());
  }
  return r;
}

int Regions::ClosestApproach(int region, const Reach& reach, Cell src, Cell dst) const {
  // The smallest key of the region's cells, column by column outwards from the destination's:
  // in a column the nearest cells are the nearest set bits below and above its row, and a
  // column farther off than the nearest cell found holds none as near.
  int toDst = INT_MAX, fromSrc = 0;
  auto consider = [&](int x, int y) {
    const int ex = x - dst.x, ey = y - dst.y, e = ex * ex + ey * ey;
    if (e > toDst) return;
    const int sx = x - src.x, sy = y - src.y, s = sx * sx + sy * sy;
    if (e < toDst || s < fromSrc) toDst = e, fromSrc = s;
  };
  const Columns& cells = cells_[region];
  const int dy = std::clamp<int>(dst.y, -1, kBoardSize);
  const uint32_t atOrBelow = dy < 0 ? 0 : (uint32_t{2} << dy) - 1;
  const uint32_t atOrAbove = ~((uint32_t{1} << std::max(dy, 0)) - 1);
  auto column = [&](int x) {
    if (x < 0 || x >= kBoardSize) return;
    const uint32_t bits = cells[x + 1];
    if (const uint32_t below = bits & atOrBelow) consider(x, 31 - std::countl_zero(below));
    if (const uint32_t above = bits & atOrAbove) consider(x, std::countr_zero(above));
  };
  for (int d = 0; toDst == INT_MAX || d * d <= toDst; ++d) {
    if (dst.x - d < 0 && dst.x + d >= kBoardSize) break;
    column(dst.x - d);
    if (d > 0) column(dst.x + d);
  }
  // And the cells beyond lanes.
  for (int i = reach.beyondBegin; i < reach.beyondEnd; ++i) consider(beyondAt_[i].x, beyondAt_[i].y);
  return std::min(PathFinder::ApproachKey(toDst, fromSrc), PathFinder::ApproachKey(src, src, dst));
}

}  // namespace rules

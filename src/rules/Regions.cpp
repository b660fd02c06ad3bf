#include "rules/Regions.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace rules {

namespace {

constexpr int kRingsFrom = 48;  // candidates: fewer are looked at one by one

// The path finder's steps: sideways onto free cells, down or up onto free cells or a lane that
// runs that way.
bool Enters(int8_t pass, int step) {
  return pass == kFree || (step == -1 && pass == kLaneDown) || (step == 1 && pass == kLaneUp);
}

// Every step between two cells of the board, nearest first.
struct Offset {
  int8_t dx, dy;
  int16_t squared;
};
const std::vector<Offset>& Rings() {
  static const std::vector<Offset> rings = [] {
    std::vector<Offset> all;
    for (int dx = 1 - kBoardSize; dx < kBoardSize; ++dx)
      for (int dy = 1 - kBoardSize; dy < kBoardSize; ++dy)
        all.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy), static_cast<int16_t>(dx * dx + dy * dy)});
    std::stable_sort(all.begin(), all.end(), [](const Offset& a, const Offset& b) { return a.squared < b.squared; });
    return all;
  }();
  return rings;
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
  uint32_t pending = (uint32_t{5} << (x0 - 1)) & kBoard;  // columns that may grow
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
  cells_.push_back(cells);
  edgeBegin_.push_back(-1);
  edgeEnd_.push_back(-1);
  open_.push_back(false);
  sealed_.push_back(true);
  reach_.emplace_back();
  const int region = static_cast<int>(cells_.size()) - 1;
  // Without lanes a region is closed and sealed; with them, its edge cells say.
  if (lanes_) FindEdges(region);
  return region;
}

void Regions::FindEdges(int region) {
  if (edgeBegin_[region] >= 0) return;
  const Columns& cells = cells_[region];
  const int8_t* g = grid_->data();
  int edge = edgesUsed_;
  bool open = false, sealed = true;
  auto lane = [](int8_t pass) { return pass == kLaneUp || pass == kLaneDown; };
  for (int x = 1; x <= kBoardSize; ++x) {
    const uint32_t inner = free_[x - 1] & free_[x + 1] & free_[x] << 1 & free_[x] >> 1;
    if (!lanes_) {
      for (uint32_t bits = cells[x] & ~inner; bits; bits &= bits - 1)
        edge_[edge++] = Cell{static_cast<int8_t>(x - 1), static_cast<int8_t>(std::countr_zero(bits))};
      continue;
    }
    for (uint32_t bits = cells[x] & ~inner; bits; bits &= bits - 1) {
      const int y = std::countr_zero(bits);
      const int cell = PaddedIndex(x - 1, y);
      const int8_t left = g[cell - kPadded], right = g[cell + kPadded], down = g[cell - 1], up = g[cell + 1];
      edge_[edge++] = Cell{static_cast<int8_t>(x - 1), static_cast<int8_t>(y)};
      open |= down == kLaneDown || up == kLaneUp;
      sealed &= !lane(left) && !lane(right) && !lane(down) && !lane(up);
    }
  }
  edgeBegin_[region] = edgesUsed_;
  edgeEnd_[region] = edgesUsed_ = edge;
  open_[region] = open;
  sealed_[region] = sealed;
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

int Regions::ClosestApproach(int region, const Reach& reach, Cell src, Cell dst) {
  FindEdges(region);
  const int candidates = edgeEnd_[region] - edgeBegin_[region] + reach.beyondEnd - reach.beyondBegin;
  if (candidates > kRingsFrom && InStorage(dst.x, dst.y)) {
    // Round the destination, nearest first: the first ring that holds a reached cell is the
    // nearest. While that looks at fewer cells than there are candidates below.
    const std::vector<Offset>& rings = Rings();
    for (size_t i = 0; i < rings.size() && static_cast<int>(i) < candidates;) {
      const int squared = rings[i].squared;
      int fromSrc = INT_MAX;
      for (; i < rings.size() && rings[i].squared == squared; ++i) {
        const int x = dst.x + rings[i].dx, y = dst.y + rings[i].dy;
        if (!InStorage(x, y) || !reach.cells.Has(PaddedIndex(x, y))) continue;
        fromSrc = std::min(fromSrc, (x - src.x) * (x - src.x) + (y - src.y) * (y - src.y));
      }
      if (fromSrc != INT_MAX) return PathFinder::ApproachKey(squared, fromSrc);
    }
  }
  // The nearest reached cell has a neighbour nearer still (one step towards the destination)
  // that the search cannot enter: a cell not free, or one beyond a lane. So it is an edge cell
  // of the region (one beside a cell that is not free) or a cell beyond.
  int toDst = INT_MAX, fromSrc = 0;
  auto consider = [&](Cell c) {
    const int ex = c.x - dst.x, ey = c.y - dst.y, e = ex * ex + ey * ey;
    if (e > toDst) return;
    const int sx = c.x - src.x, sy = c.y - src.y, s = sx * sx + sy * sy;
    if (e < toDst || s < fromSrc) toDst = e, fromSrc = s;
  };
  for (int i = edgeBegin_[region]; i < edgeEnd_[region]; ++i) consider(edge_[i]);
  for (int i = reach.beyondBegin; i < reach.beyondEnd; ++i) consider(beyondAt_[i]);
  return std::min(PathFinder::ApproachKey(toDst, fromSrc), PathFinder::ApproachKey(src, src, dst));
}

}  // namespace rules

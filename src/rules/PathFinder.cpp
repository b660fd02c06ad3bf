#include "rules/PathFinder.h"

#include <bit>
#include <cstdlib>
#include <utility>

namespace rules {

int CellSet::Count() const {
  int n = 0;
  for (uint64_t w : bits) n += std::popcount(w);
  return n;
}

PathFinder::PathFinder() = default;

const CellSet& PathFinder::expanded() const {
  // Each column's 24 rows are consecutive bits of the padded set, and of the board's.
  auto bitsAt = [](const uint64_t* words, int first) {
    const int w = first >> 6, b = first & 63;
    uint64_t v = words[w] >> b;
    if (b > 64 - kBoardSize) v |= words[w + 1] << (64 - b);
    return v & ((uint64_t{1} << kBoardSize) - 1);
  };
  expanded_.Clear();
  for (int x = 0; x < kBoardSize; ++x) {
    const uint64_t column = bitsAt(expandedBits_.bits.data(), PaddedIndex(x, 0));
    const int at = CellIndex(x, 0), w = at >> 6, b = at & 63;
    expanded_.bits[w] |= column << b;
    if (b > 64 - kBoardSize) expanded_.bits[w + 1] |= column >> (64 - b);
  }
  return expanded_;
}

template <PathFinder::Mode kMode>
PathFinder::Result PathFinder::Search(const PassGrid& grid, Cell src, Cell dst, int closest, Cell* path) {
  ++searches_;
  if (++stamp_ == 0) {
    tag_.fill(0);
    stamp_ = 1;
  }
  // A cell's tag orders what it holds in this search: an open node of smaller f is greater,
  // a closed cell greatest; any tag of an earlier search is smaller than all of them.
  const uint32_t stamp = static_cast<uint32_t>(stamp_) << 16;
  const uint32_t closedTag = stamp | kClosed;
  path[0] = src;
  lastSource_ = src;
  lastFailed_ = false;
  lastExpanded_ = 0;
  if (!InStorage(src.x, src.y)) return {false, 1};

  const int8_t* const g = grid.data();
  uint32_t* const tags = tag_.data();
  int16_t* const parents = parent_.data();
  int16_t* closedEnd = closed_.data();
  const int dx = dst.x, dy = dst.y, sx = src.x, sy = src.y;
  const int target = PaddedIndex(dx, dy);
  // A step left goes towards the destination from a column right of it, one right from a column
  // left of it: from cells at or past these padded indices, and below these.
  const int leftToward = (dx + 2) * kPadded, rightToward = (dx + 1) * kPadded;

  // The open nodes of f, in creation order.
  int16_t* const queue = queue_.data();
  int16_t* head = queue;
  int16_t* tail = queue;
  int f = std::abs(sx - dx) + std::abs(sy - dy);

  const int startCell = PaddedIndex(sx, sy);
  tags[startCell] = OpenTag(stamp, f);
  parents[startCell] = -1;
  *tail++ = static_cast<int16_t>(startCell);
  const int16_t* levelStart = closedEnd;  // the cells expanded at this f

  int best = startCell;
  int bestToDist = (sx - dx) * (sx - dx) + (sy - dy) * (sy - dy);
  int bestFromStart = 0;
  bool found = false;
  const int stopToDst = closest / ApproachKey(1, 0), stopFromStart = closest % ApproachKey(1, 0);

  // A node is made for a passable cell that is neither closed nor open with an f as small.
  uint32_t tagNow = OpenTag(stamp, f);
  auto open = [&](int next, bool passable, int from) __attribute__((always_inline)) {
    if (!passable || tags[next] >= tagNow) return;
    tags[next] = tagNow;
    parents[next] = static_cast<int16_t>(from);
    *tail++ = static_cast<int16_t>(next);
  };
  for (;;) {
    if (head == tail) {
      // This f is done. The nodes of f + 2 are the steps away from the destination out of the
      // cells expanded at f, in the order they were expanded, then left, right, down, up: those
      // steps, made as the cells were expanded, came in that order, and the ones to cells later
      // expanded at f were dropped.
      f += 2;
      tagNow = OpenTag(stamp, f);
      head = tail = queue;
      for (const int16_t* e = levelStart; e < closedEnd; ++e) {
        const int cell = *e, cy = kPaddedAt.y[cell];
        open(cell - kPadded, cell < leftToward && g[cell - kPadded] == kFree, cell);
        open(cell + kPadded, cell >= rightToward && g[cell + kPadded] == kFree, cell);
        open(cell - 1, cy <= dy && (g[cell - 1] == kFree || g[cell - 1] == kLaneDown), cell);
        open(cell + 1, cy >= dy && (g[cell + 1] == kFree || g[cell + 1] == kLaneUp), cell);
      }
      levelStart = closedEnd;
      if (head == tail) break;
    }
    const int cell = *head++;
    if (cell == target) {
      found = true;
      break;
    }
    const int cy = kPaddedAt.y[cell];
    if constexpr (kMode == Mode::kStopAtClosest) {
      // The first cell expanded as near as the nearest it reaches is the closest approach: no
      // later one replaces it, and the path to it is made.
      const int cx = kPaddedAt.x[cell];
      const int e = (cx - dx) * (cx - dx) + (cy - dy) * (cy - dy);
      if (e == stopToDst && (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy) == stopFromStart) {
        best = cell;
        break;
      }
    } else if constexpr (kMode == Mode::kTrackFail) {
      const int cx = kPaddedAt.x[cell];
      const int e = (cx - dx) * (cx - dx) + (cy - dy) * (cy - dy);
      if (e <= bestToDist) {
        const int s = (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy);
        if (e < bestToDist || s < bestFromStart) {
          best = cell;
          bestFromStart = s;
          bestToDist = e;
        }
      }
    }
    tags[cell] = closedTag;
    *closedEnd++ = static_cast<int16_t>(cell);
    expandedBits_.Add(cell);

    // The steps towards the destination keep f: left, right, down, up.
    open(cell - kPadded, cell >= leftToward && g[cell - kPadded] == kFree, cell);
    open(cell + kPadded, cell < rightToward && g[cell + kPadded] == kFree, cell);
    open(cell - 1, cy > dy && (g[cell - 1] == kFree || g[cell - 1] == kLaneDown), cell);
    open(cell + 1, cy < dy && (g[cell + 1] == kFree || g[cell + 1] == kLaneUp), cell);
  }
  const int expanded = static_cast<int>(closedEnd - closed_.data());
  expansions_ += expanded;
  lastExpanded_ = expanded;
  lastFailed_ = kMode != Mode::kStopAtClosest && !found;

  // The destination, taken at f, lies f steps from the start.
  const int end = found ? target : best;
  int length = found ? f + 1 : 0;
  if (!found)
    for (int c = end; c >= 0; c = parents[c]) ++length;
  int i = length;
  for (int c = end; c >= 0; c = parents[c]) path[--i] = Cell{kPaddedAt.x[c], kPaddedAt.y[c]};
  return {found, length};
}

template PathFinder::Result PathFinder::Search<PathFinder::Mode::kPlain>(const PassGrid&, Cell, Cell, int, Cell*);
template PathFinder::Result PathFinder::Search<PathFinder::Mode::kTrackFail>(const PassGrid&, Cell, Cell, int, Cell*);
template PathFinder::Result PathFinder::Search<PathFinder::Mode::kStopAtClosest>(const PassGrid&, Cell, Cell, int,
                                                                                 Cell*);

}  // namespace rules

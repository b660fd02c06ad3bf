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

template <bool kStopAtClosest>
PathFinder::Result PathFinder::Search(const PassGrid& grid, Cell src, Cell dst, bool trackFail, int closest, Cell* path) {
  ++searches_;
  if (++stamp_ == 0) {
    cells_.fill(CellState{});
    stamp_ = 1;
  }
  // A cell's tag orders what it holds in this search: an open node of smaller f is greater,
  // a closed cell greatest; any tag of an earlier search is smaller than all of them.
  const uint32_t stamp = static_cast<uint32_t>(stamp_) << 16;
  path[0] = src;
  lastSource_ = src;
  lastFailed_ = false;
  lastSlots_ = 0;
  if (!InStorage(src.x, src.y)) return {false, 1};

  const int8_t* g = grid.data();
  CellState* const state = cells_.data();
  int16_t* const cellOf = slotCell_.data();
  int16_t* const parentOf = slotParent_.data();
  uint64_t* const expandedBits = expandedBits_.bits.data();
  const int dx = dst.x, dy = dst.y, sx = src.x, sy = src.y;
  const int target = PaddedIndex(dx, dy);

  // One queue holds the nodes of f, the other those of f + 2, each in creation order.
  int16_t* nowQueue = queue_[0].data();
  int16_t* nextQueue = queue_[1].data();
  int nowHead = 0, nowTail = 0, nextTail = 0;
  int f = std::abs(sx - dx) + std::abs(sy - dy);

  const int startCell = PaddedIndex(sx, sy);
  cellOf[0] = static_cast<int16_t>(startCell);
  parentOf[0] = -1;
  state[startCell] = CellState{OpenTag(stamp, f), 0, 0};
  nowQueue[nowTail++] = 0;
  int slotCount = 1;

  int best = 0;
  int bestToDist = (sx - dx) * (sx - dx) + (sy - dy) * (sy - dy);
  int bestFromStart = 0;
  int found = -1;
  const int stopToDst = closest / ApproachKey(1, 0), stopFromStart = closest % ApproachKey(1, 0);
  int64_t expanded = 0;

  // The tags of a node of f and of f + 2.
  uint32_t tagToward = OpenTag(stamp, f), tagAway = OpenTag(stamp, f + 2);
  for (;;) {
    if (nowHead == nowTail) {
      // This f is done: go on with f + 2.
      std::swap(nowQueue, nextQueue);
      nowHead = 0;
      nowTail = nextTail;
      nextTail = 0;
      f += 2;
      tagToward = tagAway;
      tagAway = OpenTag(stamp, f + 2);
      if (nowTail == 0) break;
    }
    const int cur = nowQueue[nowHead++];
    const int cell = cellOf[cur];
    CellState& here = state[cell];
    if (here.slot != cur) continue;  // closed, or replaced by a better node
    if (cell == target) {
      found = cur;
      break;
    }
    const int cx = kPaddedAt.x[cell], cy = kPaddedAt.y[cell];
    if constexpr (kStopAtClosest) {
      // The first cell expanded as near as the nearest it reaches is the closest approach: no
      // later one replaces it, and the path to it is made.
      const int e = (cx - dx) * (cx - dx) + (cy - dy) * (cy - dy);
      if (e == stopToDst && (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy) == stopFromStart) {
        best = cur;
        break;
      }
    } else if (trackFail) {
      const int e = (cx - dx) * (cx - dx) + (cy - dy) * (cy - dy);
      if (e <= bestToDist) {
        const int s = (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy);
        if (e < bestToDist || s < bestFromStart) {
          best = cur;
          bestFromStart = s;
          bestToDist = e;
        }
      }
    }
    here = CellState{stamp | kClosed, -1, 0};
    expandedBits[cell >> 6] |= uint64_t{1} << (cell & 63);
    ++expanded;

    // Left, right, down, up; a step towards the destination keeps f, one away adds 2.
    auto visit = [&](int next, bool passable, bool toward) __attribute__((always_inline)) {
      if (!passable) return;
      CellState& there = state[next];
      const uint32_t tag = toward ? tagToward : tagAway;
      if (there.tag >= tag) return;  // closed, or open with an f as small
      const int slot = slotCount++;
      cellOf[slot] = static_cast<int16_t>(next);
      parentOf[slot] = static_cast<int16_t>(cur);
      there = CellState{tag, static_cast<int16_t>(slot), 0};
      if (toward)
        nowQueue[nowTail++] = static_cast<int16_t>(slot);
      else
        nextQueue[nextTail++] = static_cast<int16_t>(slot);
    };
    visit(cell - kPadded, g[cell - kPadded] == kFree, cx > dx);
    visit(cell + kPadded, g[cell + kPadded] == kFree, cx < dx);
    visit(cell - 1, g[cell - 1] == kFree || g[cell - 1] == kLaneDown, cy > dy);
    visit(cell + 1, g[cell + 1] == kFree || g[cell + 1] == kLaneUp, cy < dy);
  }
  expansions_ += expanded;
  lastSlots_ = slotCount;
  lastFailed_ = !kStopAtClosest && found < 0;

  // The destination, taken at f, lies f steps from the start.
  const int end = found >= 0 ? found : best;
  int length = found >= 0 ? f + 1 : 0;
  if (found < 0)
    for (int s = end; s >= 0; s = parentOf[s]) ++length;
  int i = length;
  for (int s = end; s >= 0; s = parentOf[s]) {
    const int c = cellOf[s];
    path[--i] = Cell{kPaddedAt.x[c], kPaddedAt.y[c]};
  }
  return {found >= 0, length};
}

template PathFinder::Result PathFinder::Search<false>(const PassGrid&, Cell, Cell, bool, int, Cell*);
template PathFinder::Result PathFinder::Search<true>(const PassGrid&, Cell, Cell, bool, int, Cell*);

}  // namespace rules

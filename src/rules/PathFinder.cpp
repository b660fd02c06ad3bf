#include "rules/PathFinder.h"

#include <bit>
#include <cstdlib>

namespace rules {

int CellSet::Count() const {
  int n = 0;
  for (uint64_t w : bits) n += std::popcount(w);
  return n;
}

PathFinder::PathFinder() {
  head_.fill(-1);
  tail_.fill(-1);
}

PathFinder::Result PathFinder::Find(const PassGrid& grid, Cell src, Cell dst, bool trackFail, Cell* path) {
  ++searches_;
  if (++stamp_ == 0) {
    openStamp_.fill(0);
    closedStamp_.fill(0);
    stamp_ = 1;
  }
  const uint16_t stamp = stamp_;
  path[0] = src;
  if (!InStorage(src.x, src.y)) return {false, 1};

  Slot* const slots = slots_.data();
  const int dx = dst.x, dy = dst.y;
  const int sx = src.x, sy = src.y;

  int lo = kMaxFn, hi = -1;  // the f buckets in use
  auto push = [&](int slot) {
    const int f = slots[slot].fn;
    slots[slot].next = -1;
    if (head_[f] < 0)
      head_[f] = static_cast<int16_t>(slot);
    else
      slots[tail_[f]].next = static_cast<int16_t>(slot);
    tail_[f] = static_cast<int16_t>(slot);
    if (f < lo) lo = f;
    if (f > hi) hi = f;
  };

  const int startCell = PaddedIndex(sx, sy);
  const int h0 = std::abs(sx - dx) + std::abs(sy - dy);
  slots[0] = Slot{static_cast<int16_t>(startCell), -1, 0, static_cast<int16_t>(h0), -1, src.x, src.y};
  openSlot_[startCell] = 0;
  openStamp_[startCell] = stamp;
  push(0);
  int minFn = h0;
  int slotCount = 1;

  int best = 0;
  int bestToDist = (sx - dx) * (sx - dx) + (sy - dy) * (sy - dy);
  int bestFromStart = 0;
  int found = -1;

  for (;;) {
    // The open node with the smallest f, the first made among equals.
    int cur = -1;
    for (; minFn <= hi; ++minFn) {
      int16_t& head = head_[minFn];
      while (head >= 0) {
        const int slot = head;
        head = slots[slot].next;
        const int cell = slots[slot].cell;
        if (openStamp_[cell] != stamp || openSlot_[cell] != slot) continue;  // replaced or closed
        cur = slot;
        break;
      }
      if (cur >= 0) break;
    }
    if (cur < 0) break;
    const int cx = slots[cur].x, cy = slots[cur].y;
    if (cx == dx && cy == dy) {
      found = cur;
      break;
    }
    if (trackFail) {
      const int e = (cx - dx) * (cx - dx) + (cy - dy) * (cy - dy);
      const int s = (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy);
      if (e < bestToDist || (e == bestToDist && s < bestFromStart)) {
        best = cur;
        bestFromStart = s;
        bestToDist = e;
      }
    }
    const int cell = slots[cur].cell;
    closedStamp_[cell] = stamp;
    openStamp_[cell] = 0;
    expanded_.Add(cx, cy);
    ++expansions_;
    const int gn = slots[cur].gn + 1;

    auto visit = [&](int next, int nx, int ny, bool open) {
      if (!open || closedStamp_[next] == stamp) return;
      const int fn = gn + std::abs(nx - dx) + std::abs(ny - dy);
      if (openStamp_[next] == stamp && fn >= slots[openSlot_[next]].fn) return;  // dropped
      const int slot = slotCount++;
      slots[slot] = Slot{static_cast<int16_t>(next), static_cast<int16_t>(cur), static_cast<int16_t>(gn),
                         static_cast<int16_t>(fn), -1, static_cast<int8_t>(nx), static_cast<int8_t>(ny)};
      openSlot_[next] = static_cast<int16_t>(slot);
      openStamp_[next] = stamp;
      push(slot);
      if (fn < minFn) minFn = fn;
    };
    const int8_t* g = grid.data();
    visit(cell - kPadded, cx - 1, cy, g[cell - kPadded] == kFree);
    visit(cell + kPadded, cx + 1, cy, g[cell + kPadded] == kFree);
    visit(cell - 1, cx, cy - 1, g[cell - 1] == kFree || g[cell - 1] == kLaneDown);
    visit(cell + 1, cx, cy + 1, g[cell + 1] == kFree || g[cell + 1] == kLaneUp);
  }
  for (int f = lo; f <= hi; ++f) head_[f] = tail_[f] = -1;

  const int end = found >= 0 ? found : best;
  int length = 0;
  for (int s = end; s >= 0; s = slots[s].parent) ++length;
  int i = length;
  for (int s = end; s >= 0; s = slots[s].parent) path[--i] = Cell{slots[s].x, slots[s].y};
  return {found >= 0, length};
}

}  // namespace rules

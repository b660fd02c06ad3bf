/*
 * Finds shortest paths on the board grid with A*, using a bucket queue instead of a heap. Execute
 * writes nodes into a fixed slot array, Push files them by fn, PopMin takes the oldest node of the
 * lowest bucket, and Materialize copies the finished chain out. Links between nodes are slot
 * numbers, with -1 for none. All working state lives in the shared instance, so a search must end
 * before the next one starts, while returned chains are independent of later searches.
 */
#include "board/AStar.h"

#include <cmath>
#include <cstdlib>

AStar& AStar::Instance() {
  static AStar instance;
  return instance;
}

// Uses the reachableVal left by the last Execute and looks only at the target cell's value. A lane
// cell lets a walker in from one vertical side: value 2 can be entered from row 5 to row 6, but
// not from row 7 or sideways from row 6.
bool AStar::IsReachable(const FlagMap& map, Point a, Point b) const {
  if (b.x < 0 || b.y < 0 || b.x >= kBoardSize || b.y >= kBoardSize) return false;
  int v = map[b.x][b.y];
  if (v == reachableVal) return true;
  if (v == 2) return a.y < b.y;  // raft lane going up
  if (v == 3) return b.y < a.y;  // raft lane going down
  return false;
}

// Buckets must start out empty because Execute does not clear them; ClearBuckets restores this
// state after a search.
AStar::AStar() {
  head_.fill(-1);
  tail_.fill(-1);
}

void AStar::Push(int slot) {
  const int f = slots_[slot].fn;
  slots_[slot].next = -1;
  // The head alone tells whether a bucket is empty. PopMin does not reset the tail, so an emptied
  // bucket still holds an old tail that must not be followed.
  if (head_[f] < 0)
    head_[f] = static_cast<int16_t>(slot);
  else
    slots_[tail_[f]].next = static_cast<int16_t>(slot);
  tail_[f] = static_cast<int16_t>(slot);
  // The minimum can move back down. A diagonal step costs 1 but can shorten the Manhattan distance
  // by 2: from gn 0, hn 6 it leads to gn 1, hn 4, so fn falls from 6 to 5.
  if (f < minFn_) minFn_ = f;
  if (f > maxFn_) maxFn_ = f;
  if (f < usedLo_) usedLo_ = f;
  if (f > usedHi_) usedHi_ = f;
}

int AStar::PopMin() {
  for (; minFn_ <= maxFn_; ++minFn_) {
    int16_t& head = head_[minFn_];
    while (head >= 0) {
      const int slot = head;
      const Slot& s = slots_[slot];
      // The slot is unlinked before the checks, so a skipped node is gone for good.
      head = s.next;
      // Skip nodes that were replaced in the open list or whose cell is closed.
      const int cell = s.x * kBoardSize + s.y;
      if (closed_[cell] || openSlot_[cell] != slot) continue;
      return slot;
    }
  }
  return -1;
}

void AStar::ClearBuckets() {
  // Clears only the range touched by Push. With nothing pushed, usedLo_ is above usedHi_ and the
  // loop does not run.
  for (int f = usedLo_; f <= usedHi_; ++f) head_[f] = tail_[f] = -1;
  usedLo_ = kMaxFn;
  usedHi_ = -1;
}

AStar::NodePtr AStar::Materialize(int slot, bool success) const {
  int length = 0;
  for (int s = slot; s >= 0; s = slots_[s].parent) ++length;
  // The vector gets its final size at once, because the parent pointers point into it and growth
  // would invalidate them. Element 0 is the end node and the last element is the start.
  auto chain = std::make_shared<std::vector<ANode>>(length);
  int i = 0;
  for (int s = slot; s >= 0; s = slots_[s].parent, ++i) {
    const Slot& src = slots_[s];
    ANode& n = (*chain)[i];
    n.point = {src.x, src.y};
    n.gn = src.gn;
    n.hn = src.hn;
    n.fn = src.fn;
    n.index = src.index;
    n.parent = i + 1 < length ? &(*chain)[i + 1] : nullptr;
  }
  (*chain)[0].success = success;
  // This shared_ptr points at the end node but shares ownership of the whole vector, which keeps
  // the parents alive.
  return NodePtr(chain, &(*chain)[0]);
}

AStar::NodePtr AStar::Execute(const FlagMap& map, int srcX, int srcY, int distX, int distY, bool trackFail,
                              int reachable, bool allowDiagonal) {
  reachableVal = reachable;
  start = {srcX, srcY};
  dist = {distX, distY};
  openSlot_.fill(-1);
  closed_.fill(0);
  minFn_ = kMaxFn;
  maxFn_ = -1;

  Slot& first = slots_[0];
  first.x = static_cast<int16_t>(srcX);
  first.y = static_cast<int16_t>(srcY);
  first.parent = -1;
  first.gn = 0;
  first.hn = static_cast<int16_t>(std::abs(srcX - distX) + std::abs(srcY - distY));
  first.fn = first.hn;
  first.index = 0;
  index = 0;
  // Walkers always stand on the grid; a start off it finds nothing.
  if (srcX < 0 || srcY < 0 || srcX >= kBoardSize || srcY >= kBoardSize) return Materialize(0, false);
  // The start cell's own map value is never tested, so a walker may set out from a cell it could
  // not enter.
  openSlot_[srcX * kBoardSize + srcY] = 0;
  Push(0);

  // Closest approach to the destination, for searches that may fail.
  int best = 0;
  auto sq = [](int dx, int dy) { return dx * dx + dy * dy; };
  float bestToDist = static_cast<float>(sq(srcX - distX, srcY - distY));
  float bestFromStart = 0;

  // Hot loop state in locals: the compiler cannot keep members in registers across stores.
  Slot* const slots = slots_.data();
  int counter = 0;
  int slotCount = 1;
  for (;;) {
    const int cur = PopMin();
    if (cur < 0) break;
    const int cx = slots[cur].x, cy = slots[cur].y;
    if (cx == distX && cy == distY) {
      index = counter;
      ClearBuckets();
      return Materialize(cur, true);
    }

    if (trackFail) {
      float e = static_cast<float>(sq(cx - distX, cy - distY));
      float s = static_cast<float>(sq(cx - srcX, cy - srcY));
      // Squared distances here are whole numbers, so the 0.01 test means equal. Among equally
      // close cells the one nearer the start wins: from (0,5) to (5,5), cell (4,5) with 1 and 16
      // beats (5,4) with 1 and 26.
      if (bestToDist > e) {
        best = cur;
        bestFromStart = s;
        bestToDist = e;
      } else if (std::fabs(bestToDist - e) < 0.01f && bestFromStart > s) {
        best = cur;
        bestFromStart = s;
        bestToDist = e;
      }
    }

    closed_[cx * kBoardSize + cy] = 1;
    openSlot_[cx * kBoardSize + cy] = -1;
    const int gn = slots[cur].gn + 1;
    auto visit = [&](int nx, int ny) {
      if (nx < 0 || ny < 0 || nx >= kBoardSize || ny >= kBoardSize) return;
      const int v = map[nx][ny];
      if (v != reachable && !(v == 2 && cy < ny) && !(v == 3 && ny < cy)) return;
      const int cell = nx * kBoardSize + ny;
      if (closed_[cell]) return;
      const int hn = std::abs(nx - distX) + std::abs(ny - distY);
      const int fn = gn + hn;
      // A number is used up even when the node is dropped just below, so the indexes of kept nodes
      // can have gaps.
      const int made = counter++;
      const int open = openSlot_[cell];
      if (open >= 0 && fn >= slots[open].fn) return;  // dropped
      // Each cell is closed at most once and visits at most 8 neighbours, so 576 * 8 + 1 = 4609
      // slots are the most a search needs, within kMaxNodes.
      const int slot = slotCount++;
      Slot& s = slots[slot];
      s.x = static_cast<int16_t>(nx);
      s.y = static_cast<int16_t>(ny);
      s.parent = static_cast<int16_t>(cur);
      s.gn = static_cast<int16_t>(gn);
      s.hn = static_cast<int16_t>(hn);
      s.fn = static_cast<int16_t>(fn);
      s.index = made;
      // From here on an older slot for this cell no longer matches, which is how PopMin recognises
      // it as replaced.
      openSlot_[cell] = static_cast<int16_t>(slot);
      Push(slot);
    };
    // The order of these calls sets the creation numbers and so decides between equally good
    // paths; changing it changes the routes walkers take.
    visit(cx - 1, cy);
    visit(cx + 1, cy);
    visit(cx, cy - 1);
    visit(cx, cy + 1);
    if (allowDiagonal) {
      visit(cx - 1, cy - 1);
      visit(cx + 1, cy - 1);
      visit(cx - 1, cy + 1);
      visit(cx + 1, cy + 1);
    }
  }
  index = counter;
  ClearBuckets();
  return Materialize(best, false);
}

// Parents lead from the end back to the start, so the list is reversed on return. A null end gives
// an empty path.
std::vector<AStar::Point> AStar::PathOf(const ANode* end) {
  std::vector<Point> path;
  for (const ANode* n = end; n; n = n->parent) path.push_back(n->point);
  return {path.rbegin(), path.rend()};
}

int AStar::PathLength(const ANode* end) {
  int n = 0;
  for (const ANode* p = end; p; p = p->parent) ++n;
  return n;
}

#include "rules/Regions.h"

#include <algorithm>
#include <climits>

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

}  // namespace

void Regions::Reset(const PassGrid& grid) {
  grid_ = &grid;
  labelled_ = false;
  starts_.assign(1, 0);
  edgeStarts_.assign(1, 0);
  open_.clear();
  sealed_.clear();
  reach_.clear();
  beyond_.clear();
  beyondAt_.clear();
}

int Regions::Of(Cell c, int most) {
  const int first = Start(c);
  if (label_[first] >= 0 || (label_[first] == kLarge && most < kCells)) return label_[first];
  // A flood from the cell; the region's cells are its queue.
  const int8_t* g = grid_->data();
  const int16_t region = static_cast<int16_t>(open_.size());
  const int begin = starts_.back();
  int used = begin;
  bool large = false;
  auto take = [&](int cell) {
    if (g[cell] != kFree || label_[cell] == region) return;
    large |= label_[cell] == kLarge && most < kCells;
    label_[cell] = region;
    cells_[used++] = static_cast<int16_t>(cell);
  };
  take(first);
  for (int i = begin; i < used && !large; ++i) {
    const int cell = cells_[i];
    take(cell - kPadded);
    take(cell + kPadded);
    take(cell - 1);
    take(cell + 1);
    large |= used - begin > most;
  }
  if (large) {
    // Larger than asked: the cells seen so far say so to later questions with a limit.
    for (int i = begin; i < used; ++i) label_[cells_[i]] = kLarge;
    return kLarge;
  }
  return Finish(used);
}

int Regions::OfReached(Cell c, const PathFinder& finder) {
  const int first = Start(c);
  if (label_[first] >= 0) return label_[first];
  // Every cell the search expanded is free, or it went onto a lane: the region has no way onto
  // one, and the search reached the region alone.
  const int8_t* g = grid_->data();
  const int16_t region = static_cast<int16_t>(open_.size());
  int used = starts_.back();
  bool alone = true;
  finder.ForEachExpanded([&](int cell) {
    if (label_[cell] == region) return;
    alone &= g[cell] == kFree;
    label_[cell] = region;
    cells_[used++] = static_cast<int16_t>(cell);
  });
  if (alone) return Finish(used);
  for (int i = starts_.back(); i < used; ++i) label_[cells_[i]] = kUnknown;
  return Of(c);
}

int Regions::Start(Cell c) {
  if (!labelled_) {
    label_.fill(kUnknown);
    labelled_ = true;
  }
  return PaddedIndex(c.x, c.y);
}

int Regions::Finish(int used) {
  const int8_t* g = grid_->data();
  int edge = edgeStarts_.back();
  bool open = false, sealed = true;
  auto lane = [](int8_t pass) { return pass == kLaneUp || pass == kLaneDown; };
  for (int i = starts_.back(); i < used; ++i) {
    const int cell = cells_[i];
    const int8_t left = g[cell - kPadded], right = g[cell + kPadded], down = g[cell - 1], up = g[cell + 1];
    if ((left | right | down | up) == kFree) continue;
    edge_[edge++] = PaddedCell(cell);
    open |= down == kLaneDown || up == kLaneUp;
    sealed &= !lane(left) && !lane(right) && !lane(down) && !lane(up);
  }
  starts_.push_back(used);
  edgeStarts_.push_back(edge);
  open_.push_back(open);
  sealed_.push_back(sealed);
  reach_.emplace_back();
  return static_cast<int>(open_.size()) - 1;
}

const Regions::Reach& Regions::ReachOf(int region, uint32_t version) {
  Reach& r = reach_[region];
  if (r.found && (r.version == version || !open_[region])) return r;
  r.found = true;
  r.version = version;
  r.cells.Clear();
  for (int i = starts_[region]; i < starts_[region + 1]; ++i) r.cells.Add(cells_[i]);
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
    for (int i = starts_[region]; i < starts_[region + 1]; ++i) {
      if (g[cells_[i] - 1] == kLaneDown) visit(cells_[i] - 1, -1);
      if (g[cells_[i] + 1] == kLaneUp) visit(cells_[i] + 1, 1);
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
  const int candidates = edgeStarts_[region + 1] - edgeStarts_[region] + reach.beyondEnd - reach.beyondBegin;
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
  for (int i = edgeStarts_[region]; i < edgeStarts_[region + 1]; ++i) consider(edge_[i]);
  for (int i = reach.beyondBegin; i < reach.beyondEnd; ++i) consider(beyondAt_[i]);
  return std::min(PathFinder::ApproachKey(toDst, fromSrc), PathFinder::ApproachKey(src, src, dst));
}

}  // namespace rules

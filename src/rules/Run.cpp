#include "rules/Run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rules {

namespace {
constexpr double kCellSize = 0.3;  // world units; distances are compared in them
constexpr int kNoTarget = -1;
enum RaftCell : uint8_t { kNoLane = 0, kMoveable = 1, kLeave = 2 };
constexpr int kCacheSlots = 2048;  // a power of two
constexpr size_t kCachePathCells = 64 * 1024;
constexpr int kPenCells = 24;  // a destination's region up to this size is labelled to fence it off

Cell ToCell(const BrickPos& p) { return Cell{static_cast<int8_t>(p.x), static_cast<int8_t>(p.y)}; }
BrickPos ToPos(Cell c) { return BrickPos{c.x, c.y}; }
}  // namespace

struct RunContext::Walker {
  int32_t piece = -1;
  bool wolf = false;
  bool stop = false;  // stopMoving
  bool dropped = false;
  Cell cell;
  double offsetX = 0, offsetY = 0;
  // The last move tween, for where the walker is drawn.
  Cell viewFrom, viewTo;
  int64_t viewStart = -1;
};

struct RunContext::RaftState {
  int32_t piece = -1;
  bool onRiver = false;
  bool moveEnd = false;
  Cell start, dest, cell;
};

enum class RunContext::Purpose : uint8_t { SheepWalk, WolfTurn, Hunt, HuntFallback };
enum class RunContext::Action : uint8_t { StepDone, FinishDone, IdleDone };

struct RunContext::Walk {
  Purpose purpose = Purpose::SheepWalk;
  bool searched = false;
  bool moved = false;
  bool raftStopped = false;
  bool dropped = false;
  int target = kNoTarget;
  int length = 0;
  int next = 1;
  int moveCount = -1;
};

struct RunContext::Pending {
  int64_t due = 0;
  int32_t walker = 0;
  Action action = Action::StepDone;
};

struct RunContext::CacheEntry {
  uint32_t key = 0;
  uint32_t gen = 0;
  uint32_t offset = 0;
  int16_t length = 0;
  bool success = false;
  bool tracked = false;  // a failure whose closest approach is stored
};

RunContext::RunContext() : cache_(kCacheSlots), cachePaths_(kCachePathCells) {}
RunContext::~RunContext() = default;
RunContext::RunContext(RunContext&&) noexcept = default;
RunContext& RunContext::operator=(RunContext&&) noexcept = default;

// ---- Setting up ----------------------------------------------------------------------------------

void RunContext::Setup(const Board& board, const BrickPos* stakes, int count) {
  board_ = &board;
  events_.clear();
  result_.finished = result_.won = false;
  result_.resultMicros = result_.walksStartMicros = result_.settledMicros = 0;
  result_.sheep.clear();
  result_.wolves.clear();
  result_.rafts.clear();
  result_.meetings.clear();
  result_.markSheep = -1;
  result_.searched.Clear();
  result_.walked.Clear();
  result_.searches = result_.reused = 0;
  finder_.ClearExpanded();
  now_ = 0;
  wolfSearchedSheep_ = false;
  sheepSearchedGrass_ = true;
  decided_ = false;
  lossCertain_ = false;
  searchCount_ = searchSheepCount_ = pendingWolfTurns_ = 0;
  gridVersion_ = 0;
  lastFindVersion_ = ~0u;  // the path finder's last search was on another board
  if (++cacheGen_ == 0) {
    for (CacheEntry& e : cache_) e.gen = 0;
    cacheGen_ = 1;
  }
  cacheUsed_ = 0;
  cachePathsUsed_ = 0;

  // The extra stakes the board takes.
  extraStakes_.Clear();
  stakes_.clear();
  extraCount_ = 0;
  for (int i = 0; i < count; ++i) {
    const BrickPos& c = stakes[i];
    if (!board.stakeKind || !board.IsFree(c) || extraStakes_.Has(c.x, c.y)) continue;
    extraStakes_.Add(c.x, c.y);
    stakes_.push_back({static_cast<int32_t>(board.pieces.size()) + extraCount_, ToCell(c), 0});
    ++extraCount_;
  }
  result_.stakesPlaced = extraCount_;
  result_.stakes = static_cast<int>(board.List(WormType::Wood).size()) + extraCount_;

  walkers_.clear();
  for (WormType type : {WormType::Sheep, WormType::Wolf})
    for (int p : board.List(type)) {
      Walker w;
      w.piece = static_cast<int32_t>(p);
      w.wolf = type == WormType::Wolf;
      w.cell = ToCell(board.pieces[p].cell);
      w.offsetX = board.pieces[p].kind->offsetX;
      w.offsetY = board.pieces[p].kind->offsetY;
      walkers_.push_back(w);
    }
  sheepCount_ = static_cast<int>(board.List(WormType::Sheep).size());
  sheepOrder_.clear();
  for (int i = 0; i < sheepCount_; ++i) sheepOrder_.push_back(i);
  grassOrder_.clear();
  grassPiece_.clear();
  grassCell_.clear();
  for (int p : board.List(WormType::Grass)) {
    grassOrder_.push_back(static_cast<int>(grassPiece_.size()));
    grassPiece_.push_back(static_cast<int32_t>(p));
    grassCell_.push_back(ToCell(board.pieces[p].cell));
  }
  rafts_.clear();
  for (int p : board.List(WormType::Raft)) {
    RaftState r;
    r.piece = static_cast<int32_t>(p);
    r.start = r.dest = r.cell = ToCell(board.pieces[p].cell);
    rafts_.push_back(r);
  }
  for (const Walker& w : walkers_) result_.walked.Add(w.cell.x, w.cell.y);

  const size_t n = walkers_.size();
  walks_.assign(n, Walk{});
  if (paths_.size() < (n + 3) * kCells) paths_.resize((n + 3) * kCells);
  for (int i = 0; i < 3; ++i) scratch_[i] = &paths_[(n + i) * kCells];
  if (queue_.size() < std::max<size_t>(n, 1)) queue_.resize(std::max<size_t>(n, 1));
  queueHead_ = 0;
  queued_ = 0;
  keys_.resize(std::max(grassOrder_.size(), sheepOrder_.size()) + 1);
}

void RunContext::AssignRafts() {
  const std::vector<int>& rivers = board_->List(WormType::River);
  if (rafts_.empty() || rivers.empty()) return;
  for (RaftState& raft : rafts_) {
    raft.onRiver = false;
    for (int r : rivers) {
      const Piece& river = board_->pieces[r];
      bool contains = false;
      int bottom = kBoardSize, top = -1;
      ForEachFootprintCell(river.cell.x, river.cell.y, *river.kind, [&](int x, int y) {
        contains |= x == raft.start.x && y == raft.start.y;
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      });
      if (!contains) continue;
      raft.onRiver = true;
      raft.dest = Cell{raft.start.x, static_cast<int8_t>(raft.start.y <= river.cell.y ? top : bottom)};
      raft.moveEnd = false;
      break;
    }
    if (!raft.onRiver) {
      // On no river: it stays where it is.
      raft.dest = raft.start;
      raft.moveEnd = true;
    }
  }
}

void RunContext::BuildGrids() {
  // The board's own grid, and the extra stakes on free cells.
  grid_ = board_->pass;
  ColumnBits free = board_->freeCells;
  for (const Stake& s : stakes_)
    ForEachFootprintCell(s.cell.x, s.cell.y, *board_->stakeKind, [&](int x, int y) {
      grid_[PaddedIndex(x, y)] = kBlocked;
      free[x] &= ~(uint32_t{1} << y);
    });

  raftMap_.fill(kNoLane);
  for (const RaftState& r : rafts_) {
    if (!r.onRiver) continue;
    for (int y = std::min(r.start.y, r.dest.y); y <= std::max(r.start.y, r.dest.y); ++y)
      if (InStorage(r.dest.x, y)) raftMap_[CellIndex(r.dest.x, y)] = kMoveable;
  }
  // The lanes over the grid, as every search sees them: one-way, towards the far end.
  lanes_ = false;
  for (const RaftState& r : rafts_) {
    if (!r.onRiver) continue;
    lanes_ = true;
    const int8_t lane = r.dest.y < r.start.y ? kLaneDown : kLaneUp;
    for (int y = std::min(r.start.y, r.dest.y); y <= std::max(r.start.y, r.dest.y); ++y)
      if (InStorage(r.dest.x, y)) {
        grid_[PaddedIndex(r.dest.x, y)] = raftMap_[CellIndex(r.dest.x, y)] == kLeave ? int8_t{kBlocked} : lane;
        free[r.dest.x] &= ~(uint32_t{1} << y);
      }
  }
  regions_.Reset(grid_, free, lanes_);
}

// ---- The run -------------------------------------------------------------------------------------

const RunResult& RunContext::Run(const Board& board, const BrickPos* stakes, int count) {
  Setup(board, stakes, count);
  Hammer();
  StartWalks();
  // Every wait is one step long, so the ring is in order of due time, and walks due at the same
  // instant come in the order they were scheduled.
  while (queued_ > 0 && !lossCertain_) {
    const Pending p = queue_[queueHead_];
    if (p.due > options.maxMicros) break;
    queueHead_ = queueHead_ + 1 == queue_.size() ? 0 : queueHead_ + 1;
    --queued_;
    now_ = p.due;
    result_.settledMicros = now_;
    if (p.action == Action::StepDone)
      StepDone(p.walker);
    else
      EndWalk(p.walker);
    if (options.stopWhenLost && (wolfSearchedSheep_ || !sheepSearchedGrass_)) LossCertain(finder_.expanded());
  }
  result_.finished = decided_;
  result_.searched = lossCertain_ ? lossReads_ : finder_.expanded();
  return result_;
}

// stopWhenLost: the run is lost for good, and no stake outside `reads` could change that. A wolf
// that reached a sheep or a sheep that failed is never undone: then `reads` is every cell searched
// so far. Without raft lanes some losses are certain sooner (see StartWalks and Hunts).
void RunContext::LossCertain(const CellSet& reads) {
  if (lossCertain_ || decided_) return;
  lossCertain_ = true;
  lossReads_ = reads;
  decided_ = true;
  result_.won = false;
  result_.resultMicros = now_;
}

void RunContext::Schedule(int walker, Action action) {
  size_t tail = queueHead_ + queued_;
  if (tail >= queue_.size()) tail -= queue_.size();
  queue_[tail] = Pending{now_ + kStepMicros, static_cast<int32_t>(walker), action};
  ++queued_;
}

void RunContext::Hammer() {
  const int n = result_.stakes;
  if (options.recordEvents && n > 0) {
    // The level's own stakes, then the extra ones; by column, then row, equal cells in board
    // order. Batches of 20 start together, a hit every 0.1 s within each.
    hammered_.clear();
    for (int p : board_->List(WormType::Wood))
      hammered_.push_back({static_cast<int32_t>(p), ToCell(board_->pieces[p].cell), 0});
    hammered_.insert(hammered_.end(), stakes_.begin(), stakes_.end());
    for (int i = 0; i < n; ++i) hammered_[i].order = i;
    std::sort(hammered_.begin(), hammered_.end(), [](const Stake& a, const Stake& b) {
      if (a.cell.x != b.cell.x) return a.cell.x < b.cell.x;
      return a.cell.y != b.cell.y ? a.cell.y < b.cell.y : a.order < b.order;
    });
    for (int k = 0; k < kHammerBatch; ++k)
      for (int i = k; i < n; i += kHammerBatch) {
        now_ = k * kHammerGapMicros;
        Emit(EventType::StakeHit, hammered_[i].piece, -1, hammered_[i].cell, hammered_[i].cell);
      }
  }
  // The walks start when the longest batch has ended.
  now_ = std::min(n, kHammerBatch) * kHammerGapMicros;
  result_.walksStartMicros = result_.settledMicros = now_;
}

void RunContext::StartWalks() {
  AssignRafts();
  BuildGrids();
  watchLoss_ = options.stopWhenLost;
  for (const RaftState& r : rafts_) watchLoss_ &= !r.onRiver;
  Emit(EventType::WalksStart, -1, -1, {}, {});
  wolfSearchedSheep_ = false;
  sheepSearchedGrass_ = true;
  // Nothing to save: the run is over before it starts.
  if (sheepCount_ == 0) {
    AllMoveEnd();
    return;
  }
  if (grassOrder_.empty()) {
    Hunts();
    return;
  }
  for (int i = 0; i < sheepCount_; ++i) {
    ++searchCount_;
    ++searchSheepCount_;
    const int sheep = sheepOrder_[i];
    SheepWalk(sheep);
    // Without raft lanes a sheep walks its first path to the end. With no path to grass it fails
    // whatever stakes are added (they only take cells away); with a hole on its path it falls
    // unless a stake changes one of the searches made so far.
    if (watchLoss_ && !walks_[sheep].searched)
      LossCertain(CellSet{});
    else if (watchLoss_ && PathHasHole(sheep))
      LossCertain(finder_.expanded());
  }
  WolfTurns();
}

// ---- Choosing a target ---------------------------------------------------------------------------

double RunContext::Distance(int walker, bool grassTarget, int target) const {
  // Views stand at their cell's centre plus their kind's offset whenever targets are chosen.
  const Walker& a = walkers_[walker];
  double bx, by, box, boy;
  if (grassTarget) {
    const Kind& k = *board_->pieces[grassPiece_[target]].kind;
    bx = grassCell_[target].x;
    by = grassCell_[target].y;
    box = k.offsetX;
    boy = k.offsetY;
  } else {
    const Walker& b = walkers_[target];
    bx = b.cell.x;
    by = b.cell.y;
    box = b.offsetX;
    boy = b.offsetY;
  }
  const double dx = (a.cell.x - bx) + (a.offsetX - box);
  const double dy = (a.cell.y - by) + (a.offsetY - boy);
  return std::sqrt(dx * dx + dy * dy) * kCellSize;
}

int RunContext::Search(Cell src, Cell dst, bool trackFail, bool& success, Cell* path) {
  if (!options.searchLog) return SearchOnce(src, dst, trackFail, success, path);
  const int64_t reused = result_.reused;
  const int length = SearchOnce(src, dst, trackFail, success, path);
  options.searchLog->push_back({grid_, src, dst, trackFail, result_.reused != reused});
  return length;
}

int RunContext::SearchOnce(Cell src, Cell dst, bool trackFail, bool& success, Cell* path) {
  ++result_.searches;
  auto find = [&](bool track) {
    lastFindVersion_ = gridVersion_;
    const PathFinder::Result r = finder_.Find(grid_, src, dst, track, path);
    success = r.success;
    return r;
  };
  if (!options.reusePaths) return find(trackFail).length;
  // A search from a free cell reaches the same cells as one from anywhere in its region: one
  // whose destination lies outside them fails, and would have expanded every one of them. On a
  // board without raft lanes a region is labelled before its first search (a flood costs less
  // than a few steps of search); with lanes, whose reach changes as rafts go, once a search from
  // it has failed or when the destination stands fenced in elsewhere.
  const bool regional = InStorage(src.x, src.y) && grid_[PaddedIndex(src.x, src.y)] == kFree;
  int region = regional ? regions_.Find(src) : Regions::kUnknown;
  if (region < 0 && regional && (!lanes_ || FencedIn(dst))) region = regions_.Of(src);
  const Regions::Reach* unreachable = nullptr;
  if (region >= 0) {
    const Regions::Reach& reach = regions_.ReachOf(region, gridVersion_);
    if (!InStorage(dst.x, dst.y) || !reach.cells.Has(PaddedIndex(dst.x, dst.y))) {
      unreachable = &reach;
      finder_.AddExpanded(reach.cells);
      if (!trackFail) {
        ++result_.reused;
        success = false;
        path[0] = src;
        return 1;
      }
    }
  }
  // A failed search from here on this grid reached everything reachable; a cell it did not reach
  // fails too, and without the closest approach there is nothing to walk but the start.
  if (!trackFail && lastFindVersion_ == gridVersion_ && finder_.LastSearchFailedFrom(src) &&
      !finder_.LastSearchReached(dst)) {
    ++result_.reused;
    success = false;
    path[0] = src;
    return 1;
  }
  const uint32_t key = static_cast<uint32_t>(CellIndex(src.x, src.y)) |
                       static_cast<uint32_t>(CellIndex(dst.x, dst.y)) << 10 | gridVersion_ << 20;
  uint32_t h = (key * 2654435761u) >> (32 - 11);
  CacheEntry* slot = nullptr;
  for (int probe = 0; probe < 8; ++probe, h = (h + 1) & (kCacheSlots - 1)) {
    CacheEntry& e = cache_[h];
    if (e.gen != cacheGen_) {
      slot = &e;
      break;
    }
    if (e.key != key) continue;
    if (e.success || e.tracked || !trackFail) {
      ++result_.reused;
      success = e.success;
      if (!success && !trackFail) {
        path[0] = src;
        return 1;
      }
      std::memcpy(path, &cachePaths_[e.offset], static_cast<size_t>(e.length) * sizeof(Cell));
      return e.length;
    }
    slot = &e;  // a failure asked again with its closest approach wanted
    break;
  }
  PathFinder::Result r;
  if (unreachable) {
    r = Approach(src, dst, region, *unreachable, path);
  } else if (!regional || region >= 0) {
    // In a known region the destination is reached, and the closest approach is not needed.
    r = find(trackFail && !regional);
  } else {
    // The closest approach is looked for once the search has failed.
    r = find(false);
    if (!r.success) {
      const int from = regions_.Of(src);
      if (trackFail) r = Approach(src, dst, from, regions_.ReachOf(from, gridVersion_), path);
    }
  }
  success = r.success;
  if (slot && cacheUsed_ < kCacheSlots / 2) {
    const bool keepPath = r.success || trackFail;
    const size_t cells = keepPath ? static_cast<size_t>(r.length) : 0;
    if (cachePathsUsed_ + cells <= cachePaths_.size()) {
      if (slot->gen != cacheGen_) ++cacheUsed_;
      *slot = CacheEntry{key,
                         cacheGen_,
                         static_cast<uint32_t>(cachePathsUsed_),
                         static_cast<int16_t>(cells),
                         r.success,
                         !r.success && trackFail};
      std::memcpy(&cachePaths_[cachePathsUsed_], path, cells * sizeof(Cell));
      cachePathsUsed_ += cells;
    }
  }
  return r.length;
}

bool RunContext::FencedIn(Cell c) {
  // A destination in a small region that no lane borders is reached from its region alone, and
  // flooding a large region costs less than a search that fails in it.
  if (!InStorage(c.x, c.y) || grid_[PaddedIndex(c.x, c.y)] != kFree) return false;
  int region = regions_.Find(c);
  if (region == Regions::kUnknown) region = regions_.Of(c, kPenCells);
  return region >= 0 && regions_.Sealed(region);
}

PathFinder::Result RunContext::Approach(Cell src, Cell dst, int region, const Regions::Reach& reach, Cell* path) {
  const int closest = regions_.ClosestApproach(region, reach, src, dst);
  if (closest == PathFinder::ApproachKey(src, src, dst)) {
    path[0] = src;  // the start is nearest: nothing to walk
    return {false, 1};
  }
  return finder_.FindApproach(grid_, src, dst, closest, path);
}

RunContext::Choice RunContext::Choose(int walker, bool grassTargets, Cell* path) {
  std::vector<int>& list = grassTargets ? grassOrder_ : sheepOrder_;
  const int n = static_cast<int>(list.size());
  Choice choice;
  if (n == 0) return choice;
  KeyedTarget* keys = keys_.data();
  for (int i = 0; i < n; ++i) keys[i] = {list[i], Distance(walker, grassTargets, list[i])};
  // The board's own list takes the new order; later choices start from it.
  SortTargets(keys, n);
  for (int i = 0; i < n; ++i) list[i] = keys[i].id;
  // The straight-line nearest: the first below every earlier one, from 10000.
  double nearestDistance = 10000;
  int nearest = kNoTarget;
  for (int i = 0; i < n; ++i)
    if (keys[i].distance < nearestDistance) {
      nearestDistance = keys[i].distance;
      nearest = keys[i].id;
    }

  const Cell src = walkers_[walker].cell;
  Cell* current = scratch_[0];
  Cell* best = scratch_[1];
  Cell* fallback = scratch_[2];
  int bestLength = 10000, bestTarget = kNoTarget, fallbackLength = 0;
  for (int i = 0; i < n; ++i) {
    const int t = keys[i].id;
    const Cell dst = grassTargets ? grassCell_[t] : walkers_[t].cell;
    // Only a strictly shorter path could win, and none is shorter than the straight steps.
    if (options.reusePaths && t != nearest && std::abs(dst.x - src.x) + std::abs(dst.y - src.y) + 1 >= bestLength) {
      if (options.searchLog) options.searchLog->push_back({grid_, src, dst, false, true});
      continue;
    }
    bool success = false;
    const int length = Search(src, dst, t == nearest, success, current);
    if (success) {
      if (length < bestLength) {
        bestLength = length;
        bestTarget = t;
        std::swap(current, best);
      }
    } else if (t == nearest) {
      fallbackLength = length;
      std::swap(current, fallback);
    }
  }
  scratch_[0] = current;
  scratch_[1] = best;
  scratch_[2] = fallback;
  choice.searched = bestTarget != kNoTarget;
  choice.target = choice.searched ? bestTarget : nearest;
  choice.length = choice.searched ? bestLength : fallbackLength;
  if (choice.length > 0)
    std::memcpy(path, choice.searched ? best : fallback, static_cast<size_t>(choice.length) * sizeof(Cell));
  return choice;
}

// ---- Walking -------------------------------------------------------------------------------------

void RunContext::StartWalk(int walker, Purpose purpose, const Choice& choice, int moveCount) {
  Walk& w = walks_[walker];
  w.purpose = purpose;
  w.searched = choice.searched;
  w.target = choice.target;
  w.length = choice.length;
  w.next = 1;
  w.moveCount = moveCount;
  w.moved = w.raftStopped = w.dropped = false;
  if (choice.length == 0) {
    // No node to walk to: wait a step.
    Schedule(walker, Action::IdleDone);
    return;
  }
  WalkLoop(walker);
}

void RunContext::WalkLoop(int walker) {
  Walk& w = walks_[walker];
  Walker& self = walkers_[walker];
  if (w.next >= w.length || self.stop) {
    FinishWalk(walker);
    return;
  }
  --w.moveCount;
  const Cell to = paths_[static_cast<size_t>(walker) * kCells + w.next];
  const uint8_t lane = raftMap_[CellIndex(to.x, to.y)];
  if (lane == kLeave) {
    w.raftStopped = true;
    FinishWalk(walker);
    return;
  }
  if (lane == kMoveable) RaftFollow(self.cell, to);
  Emit(EventType::Step, self.piece, -1, self.cell, to);
  self.viewFrom = self.cell;
  self.viewTo = to;
  self.viewStart = now_;
  w.moved = true;
  Schedule(walker, Action::StepDone);
}

void RunContext::StepDone(int walker) {
  Walk& w = walks_[walker];
  Walker& self = walkers_[walker];
  const Cell to = paths_[static_cast<size_t>(walker) * kCells + w.next];
  self.cell = to;
  result_.walked.Add(to.x, to.y);
  Emit(EventType::Arrived, self.piece, -1, to, to);
  if (w.purpose == Purpose::SheepWalk) {
    // Every wolf that has not fallen, stopped ones too.
    for (int i = sheepCount_; i < static_cast<int>(walkers_.size()); ++i)
      if (!walkers_[i].dropped) Meet(i, walker);
  } else if (w.purpose == Purpose::WolfTurn) {
    Meet(walker, w.target);
  }
  if (CheckDrop(walker, to)) {
    w.dropped = true;
    FinishWalk(walker);
    return;
  }
  if (w.moveCount == 0) {
    FinishWalk(walker);
    return;
  }
  ++w.next;
  WalkLoop(walker);
}

void RunContext::FinishWalk(int walker) {
  // Every walk takes at least a step's time.
  if (!walks_[walker].moved)
    Schedule(walker, Action::FinishDone);
  else
    EndWalk(walker);
}

void RunContext::RaftFollow(Cell from, Cell to) {
  for (RaftState& raft : rafts_) {
    if (!raft.onRiver || raft.moveEnd || !(raft.cell == from)) continue;
    raft.cell = to;
    if (to == raft.dest) raft.moveEnd = true;
    raftMap_[CellIndex(to.x, to.y)] = kLeave;
    // The lane cell a raft has moved into is closed to every later search.
    grid_[PaddedIndex(to.x, to.y)] = kBlocked;
    ++gridVersion_;
    Emit(EventType::RaftStep, raft.piece, -1, from, to);
    return;
  }
}

bool RunContext::CheckDrop(int walker, Cell at) {
  const int hole = board_->hole[CellIndex(at.x, at.y)];
  if (hole < 0) return false;
  Walker& self = walkers_[walker];
  self.stop = true;
  self.dropped = true;
  Emit(EventType::Fell, self.piece, hole, at, at);
  return true;
}

Cell RunContext::DrawnCell(int walker) const {
  // A move tween whose time is up stands at its end before anything else at that instant.
  const Walker& w = walkers_[walker];
  if (w.viewStart < 0) return w.cell;
  return w.viewStart < now_ ? w.viewTo : w.viewFrom;
}

bool RunContext::Meet(int wolf, int sheep) {
  if (!(walkers_[wolf].cell == walkers_[sheep].cell)) return false;
  walkers_[wolf].stop = true;
  walkers_[sheep].stop = true;
  wolfSearchedSheep_ = true;
  result_.meetings.push_back({walkers_[wolf].piece, walkers_[sheep].piece, now_});
  const Cell at = DrawnCell(wolf);
  Emit(EventType::Met, walkers_[wolf].piece, walkers_[sheep].piece, at, at);
  return true;
}

void RunContext::EndWalk(int walker) {
  Walk& w = walks_[walker];
  switch (w.purpose) {
    case Purpose::SheepWalk: {
      if (w.raftStopped) {
        SheepWalk(walker);
        return;
      }
      const Walker& self = walkers_[walker];
      if (!w.searched || w.dropped) {
        Emit(EventType::SheepFailed, self.piece, -1, self.cell, self.cell);
        sheepSearchedGrass_ = false;
      } else if (w.target >= 0 && self.cell == grassCell_[w.target]) {
        Emit(EventType::ReachedGrass, self.piece, grassPiece_[w.target], self.cell, self.cell);
      }
      --searchCount_;
      --searchSheepCount_;
      if (searchCount_ == 0 && !HasMovingWolf()) AllMoveEnd();
      return;
    }
    case Purpose::WolfTurn:
      if (--pendingWolfTurns_ == 0) WolfTurns();
      return;
    case Purpose::Hunt:
    case Purpose::HuntFallback: {
      if (w.purpose == Purpose::Hunt && !w.dropped && !w.raftStopped) {
        // Arrived: wolf and sheep stop, and fight where the wolf stands.
        walkers_[walker].stop = true;
        walkers_[w.target].stop = true;
        result_.meetings.push_back({walkers_[walker].piece, walkers_[w.target].piece, now_});
        const Cell at = DrawnCell(walker);
        Emit(EventType::Met, walkers_[walker].piece, walkers_[w.target].piece, at, at);
      }
      if (w.searched && !w.dropped && !w.raftStopped) wolfSearchedSheep_ = true;
      if (w.raftStopped) {
        Hunt(walker);
        return;
      }
      if (--searchCount_ == 0) AllMoveEnd();
      return;
    }
  }
}

// ---- Sheep walks, wolf turns and hunts -----------------------------------------------------------

void RunContext::SheepWalk(int sheep) {
  const Choice c = Choose(sheep, true, &paths_[static_cast<size_t>(sheep) * kCells]);
  StartWalk(sheep, Purpose::SheepWalk, c, -1);
}

void RunContext::WolfTurns() {
  if (searchSheepCount_ <= 0) {
    Hunts();
    return;
  }
  pendingWolfTurns_ = 0;
  for (int i = sheepCount_; i < static_cast<int>(walkers_.size()); ++i) {
    if (walkers_[i].stop) continue;
    ++pendingWolfTurns_;
    WolfTurn(i);
  }
}

void RunContext::WolfTurn(int wolf) {
  const Choice c = Choose(wolf, false, &paths_[static_cast<size_t>(wolf) * kCells]);
  StartWalk(wolf, Purpose::WolfTurn, c, 1);
}

void RunContext::Hunts() {
  // Without raft lanes each wolf hunts along the path it chooses now, and chooses from where the
  // walkers stand and the grid alone: a wolf whose path is whole and clear of holes makes the run
  // lost unless a stake changes its choice. That takes a cell searched before the hunts began or
  // one of its choice's searches; when no shortest path to its sheep crosses a hole, a cell of its
  // path (any other shortest path is as good for it).
  const bool watch = watchLoss_ && !lossCertain_ && !decided_;
  // Nothing else goes on while the wolves hunt: without events to tell, lanes to ride or a loss
  // to stop at, the hunts are played to their ends at once (FinishHunts).
  const bool atOnce = !options.recordEvents && !options.stopWhenLost && !lanes_ && queued_ == 0;
  CellSet before, best;
  int bestCount = kCells + 1;
  if (watch) before = finder_.expanded();
  for (int i = sheepCount_; i < static_cast<int>(walkers_.size()); ++i) {
    if (walkers_[i].stop) continue;
    ++searchCount_;
    Hunt(i);
    const Walk& w = walks_[i];
    if (!watch || w.purpose != Purpose::Hunt || PathHasHole(i)) continue;
    const Cell* path = &paths_[static_cast<size_t>(i) * kCells];
    CellSet reads;
    if (ShortestPathsAvoidHoles(path[0], path[w.length - 1], w.length - 1)) {
      reads = before;
      for (int k = 0; k < w.length; ++k) reads.Add(path[k].x, path[k].y);
    } else {
      reads = finder_.expanded();
    }
    const int count = reads.Count();
    if (count < bestCount) {
      bestCount = count;
      best = reads;
    }
  }
  if (bestCount <= kCells) LossCertain(best);
  if (searchCount_ == 0) AllMoveEnd();
  if (atOnce) FinishHunts();
}

void RunContext::FinishHunts() {
  // Each hunting wolf has one event queued, in wolf order: its first step's end, or the end of a
  // walk without a step. A hunt meets no one on the way and no raft moves, so a wolf walks its
  // path to the end or to the first hole on it, a step every kStepMicros, and the walks end in
  // order of time, wolves ending together in wolf order, as the queue would have played them.
  huntEnds_.clear();
  for (size_t n = 0, at = queueHead_; n < queued_; ++n, at = at + 1 == queue_.size() ? 0 : at + 1) {
    const Pending& p = queue_[at];
    HuntEnd end{p.due, p.walker, -1};
    if (p.action == Action::StepDone) {
      const Walk& w = walks_[p.walker];
      const Cell* path = &paths_[static_cast<size_t>(p.walker) * kCells];
      int k = w.next;
      while (k < w.length - 1 && board_->hole[CellIndex(path[k].x, path[k].y)] < 0) ++k;
      end.last = k;
      end.due = p.due + (k - w.next) * kStepMicros;
    }
    if (end.due > options.maxMicros) return;  // the queue plays it up to the limit
    huntEnds_.push_back(end);
  }
  queueHead_ = queued_ = 0;
  for (const HuntEnd& end : huntEnds_) {
    if (end.last < 0) continue;
    Walk& w = walks_[end.walker];
    Walker& self = walkers_[end.walker];
    const Cell* path = &paths_[static_cast<size_t>(end.walker) * kCells];
    for (int k = w.next; k <= end.last; ++k) result_.walked.Add(path[k].x, path[k].y);
    self.cell = path[end.last];
    self.viewFrom = path[end.last - 1];
    self.viewTo = path[end.last];
    self.viewStart = end.due - kStepMicros;
    w.next = end.last;
    if (CheckDrop(end.walker, self.cell)) w.dropped = true;
  }
  std::stable_sort(huntEnds_.begin(), huntEnds_.end(),
                   [](const HuntEnd& a, const HuntEnd& b) { return a.due < b.due; });
  for (const HuntEnd& end : huntEnds_) {
    now_ = result_.settledMicros = end.due;
    EndWalk(end.walker);
  }
}

bool RunContext::PathHasHole(int walker) const {
  const Walk& w = walks_[walker];
  const Cell* path = &paths_[static_cast<size_t>(walker) * kCells];
  for (int k = 1; k < w.length; ++k)
    if (board_->hole[CellIndex(path[k].x, path[k].y)] >= 0) return true;
  return false;
}

bool RunContext::ShortestPathsAvoidHoles(Cell from, Cell to, int steps) {
  if (board_->List(WormType::Hole).empty()) return true;
  // Steps from both ends on the grid as it stands (no lanes); a hole cell on a shortest path
  // lies at distances that add up to its length.
  auto flood = [&](Cell start, std::array<int16_t, kPaddedCells>& dist) {
    dist.fill(-1);
    int head = 0, tail = 0;
    const int first = PaddedIndex(start.x, start.y);
    dist[first] = 0;
    floodQueue_[tail++] = static_cast<int16_t>(first);
    while (head < tail) {
      const int cell = floodQueue_[head++];
      for (int next : {cell - kPadded, cell + kPadded, cell - 1, cell + 1})
        if (grid_[next] == kFree && dist[next] < 0) {
          dist[next] = static_cast<int16_t>(dist[cell] + 1);
          floodQueue_[tail++] = static_cast<int16_t>(next);
        }
    }
  };
  flood(from, floodFrom_);
  flood(to, floodTo_);
  for (int x = 0; x < kBoardSize; ++x)
    for (int y = 0; y < kBoardSize; ++y) {
      if (board_->hole[CellIndex(x, y)] < 0) continue;
      const int i = PaddedIndex(x, y);
      if (floodFrom_[i] >= 0 && floodTo_[i] >= 0 && floodFrom_[i] + floodTo_[i] == steps) return false;
    }
  return true;
}

void RunContext::Hunt(int wolf) {
  const Choice c = Choose(wolf, false, &paths_[static_cast<size_t>(wolf) * kCells]);
  StartWalk(wolf, c.searched ? Purpose::Hunt : Purpose::HuntFallback, c, -1);
}

bool RunContext::HasMovingWolf() const {
  for (int i = sheepCount_; i < static_cast<int>(walkers_.size()); ++i)
    if (!walkers_[i].stop) return true;
  return false;
}

void RunContext::AllMoveEnd() {
  if (decided_) return;
  decided_ = true;
  result_.won = !wolfSearchedSheep_ && sheepSearchedGrass_;
  result_.resultMicros = now_;
  for (int i = 0; i < static_cast<int>(walkers_.size()); ++i) {
    const Walker& w = walkers_[i];
    (w.wolf ? result_.wolves : result_.sheep).push_back({ToPos(w.cell), w.dropped, w.stop});
  }
  for (const RaftState& r : rafts_) result_.rafts.push_back({ToPos(r.cell), false, false});
  if (!sheepOrder_.empty()) {
    result_.markSheep = sheepOrder_.front();
    if (!result_.won)
      for (int s : sheepOrder_)
        if (walkers_[s].stop) {
          result_.markSheep = s;
          break;
        }
  }
  Emit(EventType::Result, -1, result_.won ? 1 : 0, {}, {});
}

RunResult RunLevel(const LevelConfig& level, const KindTable& kinds, const std::vector<BrickPos>& stakes,
                   std::vector<Event>* events) {
  const Board board = Board::FromLevel(level, kinds);
  RunContext context;
  context.options.recordEvents = events != nullptr;
  RunResult result = context.Run(board, stakes);
  if (events) *events = context.events();
  return result;
}

}  // namespace rules

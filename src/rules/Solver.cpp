#include "rules/Solver.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <thread>

#include "rules/Run.h"

// Why branching on the cells a lost run searched cannot miss a smaller solution
//
// A run depends on its stakes only through the pass grid (their number only shifts the whole run
// by the hammering time, and a run that did not end in time ends no sooner for starting later).
// The path finder reads the grid at the neighbours of the cells it expands; a neighbour it opens
// but never expands changes, when blocked, neither the order of the other open cells nor the
// path, so only expanded cells count. Everything else the run decides from earlier results. So
// when further stakes T avoid every cell the run with stakes S expanded, the run with S + T makes
// the same searches with the same answers, the same moves, and is lost the same way. A run played
// with stopWhenLost stops when its loss is certain and reports in `searched` only the cells that
// could still have changed it (Run.cpp says when). Hence every winning set W that contains S has
// a cell of W - S among them.
// At S the search branches on each such cell c in a fixed order and bars the cells before c from
// c's branch: a winning W that contains S and no barred cell lies in exactly one branch, that of
// its first such cell. By induction from the empty set, the search to depth k meets every winning
// set of k stakes or fewer, and a depth that finds none proves that there is none.

namespace rules {

namespace {

// Frontier tasks wanted before the depth-first searches are spread over the threads. A constant,
// so that the search (and its node count) is the same on any number of threads.
constexpr size_t kFrontierTasks = 1024;
// Below this much work a step of the search runs on one thread: waking the others would cost
// more than it saves.
constexpr int64_t kParallelNodes = 2000;

BrickPos CellAt(int index) { return BrickPos{index / kBoardSize, index % kBoardSize}; }

void Remove(CellSet& set, int index) { set.bits[index >> 6] &= ~(uint64_t{1} << (index & 63)); }

}  // namespace

// One level of the top of the search tree, built once: its nodes in search order, each a set of
// `depth` stakes and the cells its subtree may not use (earlier siblings' and its ancestors').
struct Solver::Level {
  int depth = 0;
  std::vector<BrickPos> stakes;  // `depth` a node
  std::vector<CellSet> barred;
  size_t size() const { return barred.size(); }
  const BrickPos* Stakes(size_t i) const { return stakes.data() + i * depth; }
};

struct Solver::Worker {
  uint32_t id = 0;
  RunContext ctx;
  std::vector<BrickPos> stakes;  // the set being tried, in the order it was built
  CellSet taken;                 // the same as cells
  CellSet barred;
  std::vector<std::vector<int16_t>> branches;  // per depth: the cells to branch on
  std::vector<int16_t> found;                  // branches of the nodes a level's expansion gave it
  int64_t nodes = 0;
  bool reachedLeaf = false;  // some set of the full depth was tried

  Worker() {
    ctx.options.recordEvents = false;
    ctx.options.stopWhenLost = true;
  }
  void Prepare(int maxStakes) {
    if (stakes.size() < static_cast<size_t>(maxStakes) + 1) stakes.resize(maxStakes + 1);
    if (branches.size() < static_cast<size_t>(maxStakes) + 1) branches.resize(maxStakes + 1);
    for (auto& b : branches) b.reserve(kCells);
  }
  void Load(const BrickPos* cells, int depth, const CellSet& bar) {
    taken.Clear();
    for (int i = 0; i < depth; ++i) {
      stakes[i] = cells[i];
      taken.Add(cells[i].x, cells[i].y);
    }
    barred = bar;
  }
};

// What one Solve shares between its threads.
struct Solver::Shared {
  const Board* board = nullptr;
  CellSet placeable;  // free cells of the level
  int64_t maxNodes = 0;
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<int64_t> runs{0};
  std::atomic<bool> outOfNodes{false};
};

namespace {

using Shared = Solver::Shared;

// Plays the worker's first `depth` stakes. A lost run lists, when `branch` is set, the cells that
// could change it (placeable, not taken, not barred) in cell order.
bool Evaluate(Solver::Worker& w, Shared& s, int depth, bool branch) {
  const RunResult& r = w.ctx.Run(*s.board, w.stakes.data(), depth);
  ++w.nodes;
  if (s.maxNodes > 0 && s.runs.fetch_add(1, std::memory_order_relaxed) + 1 >= s.maxNodes)
    s.outOfNodes.store(true, std::memory_order_relaxed);
  if (s.cancel && s.cancel->load(std::memory_order_relaxed)) s.outOfNodes.store(true, std::memory_order_relaxed);
  std::vector<int16_t>& out = w.branches[depth];
  out.clear();
  if (r.finished && r.won) return true;
  if (!branch) return false;
  for (size_t i = 0; i < r.searched.bits.size(); ++i)
    for (uint64_t bits = r.searched.bits[i] & s.placeable.bits[i] & ~w.taken.bits[i] & ~w.barred.bits[i]; bits;
         bits &= bits - 1)
      out.push_back(static_cast<int16_t>(i * 64 + std::countr_zero(bits)));
  return false;
}

enum class Found { None, Win, Stopped };

// Depth-first from the worker's set of `depth` stakes, `left` more to go; on a win the worker's
// first `*size` stakes are the winning set.
template <typename Stop>
Found Search(Solver::Worker& w, Shared& s, int depth, int left, int* size, const Stop& stop) {
  if (stop()) return Found::Stopped;
  if (Evaluate(w, s, depth, left > 0)) {
    *size = depth;
    return Found::Win;
  }
  if (left == 0) {
    w.reachedLeaf = true;
    return Found::None;
  }
  const std::vector<int16_t>& branches = w.branches[depth];
  Found found = Found::None;
  size_t i = 0;
  for (; i < branches.size(); ++i) {
    const int c = branches[i];
    w.stakes[depth] = CellAt(c);
    w.taken.Add(c / kBoardSize, c % kBoardSize);
    found = Search(w, s, depth + 1, left - 1, size, stop);
    Remove(w.taken, c);
    if (found != Found::None) break;
    w.barred.Add(c / kBoardSize, c % kBoardSize);
  }
  for (size_t j = 0; j < i; ++j) Remove(w.barred, branches[j]);
  return found;
}

// The winning sets of exactly depth + left stakes below the worker's set of `depth` (none of
// fewer stakes may win): each is met once, in the branch of its first cell in branch order.
int64_t Count(Solver::Worker& w, Shared& s, int depth, int left) {
  if (s.outOfNodes.load(std::memory_order_relaxed)) return 0;
  if (Evaluate(w, s, depth, left > 0)) return left == 0 ? 1 : 0;
  if (left == 0) return 0;
  const std::vector<int16_t>& branches = w.branches[depth];
  int64_t wins = 0;
  for (size_t i = 0; i < branches.size(); ++i) {
    const int c = branches[i];
    w.stakes[depth] = CellAt(c);
    w.taken.Add(c / kBoardSize, c % kBoardSize);
    wins += Count(w, s, depth + 1, left - 1);
    Remove(w.taken, c);
    w.barred.Add(c / kBoardSize, c % kBoardSize);
  }
  for (const int16_t c : branches) Remove(w.barred, c);
  return wins;
}

// Runs fn(worker, i) for i in [0, count) on the workers (on the first alone unless `parallel`),
// indices handed out in order; a worker stops when fn returns false.
template <typename Fn>
void ParallelFor(std::vector<std::unique_ptr<Solver::Worker>>& workers, size_t count, bool parallel, const Fn& fn) {
  std::atomic<size_t> next{0};
  auto loop = [&](Solver::Worker& w) {
    for (size_t i; (i = next.fetch_add(1)) < count;)
      if (!fn(w, i)) break;
  };
  const size_t n = parallel ? std::min(workers.size(), count) : 1;
  if (n <= 1) {
    if (count > 0) loop(*workers[0]);
    return;
  }
  std::vector<std::jthread> threads;
  threads.reserve(n - 1);
  for (size_t t = 1; t < n; ++t) threads.emplace_back([&, t] { loop(*workers[t]); });
  loop(*workers[0]);
}

// The next level of the tree's top: every node of `parents` played, and its branches in order.
// Each worker keeps what its nodes gave in a buffer of its own; they are put in order after.
Solver::Level Expand(std::vector<std::unique_ptr<Solver::Worker>>& workers, const Solver::Level& parents, Shared& s) {
  struct Span {
    uint32_t worker;
    uint32_t offset;
    uint32_t count;
  };
  std::vector<Span> spans(parents.size());
  for (auto& w : workers) w->found.clear();
  ParallelFor(workers, parents.size(), parents.size() >= kParallelNodes / 8, [&](Solver::Worker& w, size_t i) {
    w.Load(parents.Stakes(i), parents.depth, parents.barred[i]);
    Evaluate(w, s, parents.depth, true);
    const std::vector<int16_t>& branches = w.branches[parents.depth];
    spans[i] = {w.id, static_cast<uint32_t>(w.found.size()), static_cast<uint32_t>(branches.size())};
    w.found.insert(w.found.end(), branches.begin(), branches.end());
    return true;
  });
  Solver::Level next;
  next.depth = parents.depth + 1;
  size_t total = 0;
  for (const Span& span : spans) total += span.count;
  next.stakes.reserve(total * next.depth);
  next.barred.reserve(total);
  for (size_t i = 0; i < parents.size(); ++i) {
    const int16_t* cells = workers[spans[i].worker]->found.data() + spans[i].offset;
    CellSet barred = parents.barred[i];
    for (uint32_t k = 0; k < spans[i].count; ++k) {
      next.stakes.insert(next.stakes.end(), parents.Stakes(i), parents.Stakes(i) + parents.depth);
      next.stakes.push_back(CellAt(cells[k]));
      next.barred.push_back(barred);
      barred.Add(cells[k] / kBoardSize, cells[k] % kBoardSize);
    }
  }
  return next;
}

}  // namespace

void Solver::CountSolutions(const Level& tasks, int top, int depth, Shared& s, SolveResult& result) {
  std::vector<int64_t> wins(tasks.size()), runs(tasks.size());
  ParallelFor(workers_, tasks.size(), true, [&](Worker& w, size_t i) {
    w.Load(tasks.Stakes(i), tasks.depth, tasks.barred[i]);
    const int64_t before = w.nodes;
    wins[i] = Count(w, s, top, depth - top);
    runs[i] = w.nodes - before;
    return !s.outOfNodes.load(std::memory_order_relaxed);
  });
  if (s.outOfNodes) return;
  result.solutions = 0;
  for (size_t i = 0; i < tasks.size(); ++i) {
    result.solutions += wins[i];
    result.countNodes += runs[i];
  }
}

Solver::Solver(int threads) {
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 0; i < threads; ++i) {
    workers_.push_back(std::make_unique<Worker>());
    workers_.back()->id = static_cast<uint32_t>(i);
  }
}

Solver::~Solver() = default;

SolveResult Solver::Solve(const Board& board, const SolveOptions& options) {
  Shared s;
  s.board = &board;
  s.maxNodes = options.maxNodes;
  s.cancel = options.cancel;
  for (int x = 0; x < board.width && x < kBoardSize; ++x)
    for (int y = 0; y < board.height && y < kBoardSize; ++y)
      if (board.IsFree({x, y})) s.placeable.Add(x, y);

  SolveResult result;
  result.maxStakes = std::min(options.maxStakes < 0 ? board.woodCount : options.maxStakes, s.placeable.Count());
  if (result.maxStakes < 0) result.maxStakes = 0;
  for (auto& w : workers_) {
    w->Prepare(result.maxStakes);
    w->nodes = 0;
  }
  int64_t nodes = 0;
  auto finish = [&](SolveResult& r) -> SolveResult& {
    r.nodes = nodes;
    return r;
  };

  // The upper levels of the search tree, built once and kept for the deeper searches.
  std::vector<Level> levels(1);
  levels[0].barred.resize(1);
  int64_t lastDepthNodes = 0;  // of the search one stake shallower
  for (int depth = 0; depth <= result.maxStakes; ++depth) {
    // Spread the search: go down the tree until there are tasks enough for every thread.
    size_t top = 0;
    while (static_cast<int>(top) + 1 < depth && levels[top].size() < kFrontierTasks) {
      if (levels.size() == top + 1) {
        levels.push_back(Expand(workers_, levels[top], s));
        nodes += static_cast<int64_t>(levels[top].size());
      }
      ++top;
      if (s.outOfNodes) {
        result.gaveUp = true;
        return finish(result);
      }
      if (levels[top].size() == 0) {
        // The tree ends above this depth: no set of any size wins.
        result.noneBelow = result.maxStakes + 1;
        return finish(result);
      }
    }

    // Depth-first below each task; the first task in order that wins gives the answer.
    const Level& tasks = levels[top];
    struct Outcome {
      int64_t nodes = 0;
      bool won = false;
      std::vector<BrickPos> cells;
    };
    std::vector<Outcome> outcomes(tasks.size());
    std::atomic<size_t> firstWin{SIZE_MAX};
    for (auto& w : workers_) w->reachedLeaf = false;
    ParallelFor(workers_, tasks.size(), lastDepthNodes >= kParallelNodes, [&](Worker& w, size_t i) {
      if (i > firstWin.load() || s.outOfNodes) return false;
      w.Load(tasks.Stakes(i), tasks.depth, tasks.barred[i]);
      const int64_t before = w.nodes;
      int size = 0;
      const Found f = Search(w, s, static_cast<int>(top), depth - static_cast<int>(top), &size, [&] {
        return firstWin.load(std::memory_order_relaxed) < i || s.outOfNodes.load(std::memory_order_relaxed);
      });
      outcomes[i].nodes = w.nodes - before;
      if (f == Found::Win) {
        outcomes[i].won = true;
        outcomes[i].cells.assign(w.stakes.begin(), w.stakes.begin() + size);
        size_t current = firstWin.load();
        while (i < current && !firstWin.compare_exchange_weak(current, i)) {
        }
      }
      return true;
    });
    const size_t win = firstWin.load();
    if (win != SIZE_MAX) {
      // Tasks before the winner were searched to the end; those after it do not count.
      for (size_t i = 0; i <= win; ++i) nodes += outcomes[i].nodes;
      result.cells = outcomes[win].cells;
      std::sort(result.cells.begin(), result.cells.end(),
                [](const BrickPos& a, const BrickPos& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
      result.minimum = static_cast<int>(result.cells.size());
      result.noneBelow = result.minimum;
      if (options.countSolutions && !s.outOfNodes) CountSolutions(tasks, static_cast<int>(top), depth, s, result);
      return finish(result);
    }
    lastDepthNodes = 0;
    for (const Outcome& o : outcomes) lastDepthNodes += o.nodes;
    nodes += lastDepthNodes;
    if (s.outOfNodes) {
      result.gaveUp = true;
      return finish(result);
    }
    result.noneBelow = depth + 1;
    bool reached = false;
    for (auto& w : workers_) reached |= w->reachedLeaf;
    if (!reached) {
      // No set of this size could change the run: none of any larger size can either.
      result.noneBelow = result.maxStakes + 1;
      return finish(result);
    }
  }
  return finish(result);
}

}  // namespace rules

#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/LevelConfig.h"
#include "rules/Board.h"

namespace rules {

struct SolveOptions {
  // The largest stake set tried; below 0, the level's allowance (woodCount).
  int maxStakes = -1;
  // Give up after this many runs (0: no limit). A search that gives up says how far it got.
  int64_t maxNodes = 0;
  // Once the minimum is proven, also count every winning set of that size (a full search of
  // that depth).
  bool countSolutions = false;
  // When set and it turns true, the search stops as if out of nodes (a caller that no longer
  // wants the answer).
  const std::atomic<bool>* cancel = nullptr;
};

struct SolveResult {
  // The smallest number of stakes that wins, and one such set of cells (by column, then row);
  // -1 and empty when no set within the search wins.
  int minimum = -1;
  std::vector<BrickPos> cells;
  // Every set of fewer stakes than this loses: proven by the search. Equal to `minimum` when the
  // minimum is proven; maxStakes + 1 when no set within maxStakes wins.
  int noneBelow = 0;
  int maxStakes = 0;
  bool gaveUp = false;  // stopped by maxNodes before the answer was proven
  int64_t nodes = 0;    // runs of the search (the same on any number of threads unless it gave up)
  // With countSolutions: the distinct winning sets of `minimum` stakes and the runs of the full
  // search of that depth (-1 when the count was not made or gave up).
  int64_t solutions = -1;
  int64_t countNodes = 0;

  bool Proven() const { return !gaveUp && (minimum >= 0 ? noneBelow == minimum : noneBelow > maxStakes); }
};

// Finds the smallest stake sets that win a level, on every core. The search is an iterative
// deepening over stake sets that branches only on the cells that could change the losing run of
// the stakes so far (see Solver.cpp for why that misses nothing), so each depth that finds
// nothing proves that no set of that size wins. The answer is the first winning set in a fixed
// search order, the same on any number of threads.
class Solver {
 public:
  // threads <= 0: one per core.
  explicit Solver(int threads = 0);
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  int threads() const { return static_cast<int>(workers_.size()); }
  SolveResult Solve(const Board& board, const SolveOptions& options = {});

  struct Worker;
  struct Level;
  struct Shared;

 private:
  void CountSolutions(const Level& tasks, int top, int depth, Shared& s, SolveResult& result);

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace rules

// The solver proving the minimum of every built-in level, on every core (wall time) and on one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/ConfigMan.h"
#include "rules/Rules.h"

namespace {

// Holds the boards and their kinds, built on the first call of Get and kept for the whole process,
// so both thread settings solve the same boards and the layout is never timed.
struct BuiltIn {
  rules::KindTable kinds;
  std::vector<rules::Board> boards;
  size_t shippedStakes = 0;  // the points of every level together

  static const BuiltIn& Get() {
    static const BuiltIn levels = [] {
      BuiltIn b;
      ConfigMan* cm = ConfigMan::Instance();
      if (cm->levelConfigs.empty()) cm->Reload();
      b.kinds = rules::KindTable(cm->wormDetailConfigs);
      for (const LevelConfig& c : cm->levelConfigs) {
        b.boards.push_back(rules::Board::FromLevel(c, b.kinds));
        // A level without points adds nothing here, though its board is still solved.
        b.shippedStakes += c.points ? c.points->size() : 0;
      }
      return b;
    }();
    return levels;
  }
};

void SolveAll(benchmark::State& state) {
  const BuiltIn& levels = BuiltIn::Get();
  if (levels.boards.empty()) {
    state.SkipWithError("no built-in levels");
    return;
  }
  rules::Solver solver(static_cast<int>(state.range(0)));
  int64_t nodes = 0, proven = 0, stakes = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counters describe one pass over the levels however many
    // iterations run.
    nodes = proven = stakes = 0;
    for (const rules::Board& board : levels.boards) {
      const rules::SolveResult r = solver.Solve(board);
      nodes += r.nodes;
      proven += r.Proven() ? 1 : 0;
      // Added whether or not the result is proven, so the sum is the true minimum only when
      // "proven" equals the number of boards.
      stakes += r.minimum;
    }
  }
  state.SetLabel(std::to_string(levels.boards.size()) + " built-in levels, " + std::to_string(solver.threads()) +
                 " threads");
  state.counters["proven"] = benchmark::Counter(static_cast<double>(proven));
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes));
  // The nodes of one pass are multiplied by the iterations before dividing by the time.
  state.counters["nodes_per_s"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["min_stakes"] = benchmark::Counter(static_cast<double>(stakes));
  state.counters["shipped_stakes"] = benchmark::Counter(static_cast<double>(levels.shippedStakes));
}

// 0: a thread per core.
void BM_SolveBuiltInLevels(benchmark::State& state) { SolveAll(state); }
// Wall time is needed because the main thread's CPU time leaves out work done on other threads.
BENCHMARK(BM_SolveBuiltInLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

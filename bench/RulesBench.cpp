// The rules back end: whole runs of the built-in levels with their solutions (compare
// BM_LevelRuns, the same runs through the game scene), and its path finder against a textbook
// A* on the searches those runs make.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/rules/TextbookAStar.h"
#include "config/ConfigMan.h"
#include "rules/Rules.h"

namespace {

// The built-in levels with a solution, laid out once.
struct Levels {
  rules::KindTable kinds;
  std::vector<LevelConfig> configs;
  std::vector<rules::Board> boards;

  static const Levels& Get() {
    static const Levels levels = [] {
      Levels l;
      ConfigMan* cm = ConfigMan::Instance();
      if (cm->levelConfigs.empty()) cm->Reload();
      l.kinds = rules::KindTable(cm->wormDetailConfigs);
      for (const LevelConfig& c : cm->levelConfigs)
        if (c.points && !c.points->empty()) l.configs.push_back(c);
      for (const LevelConfig& c : l.configs) l.boards.push_back(rules::Board::FromLevel(c, l.kinds));
      return l;
    }();
    return levels;
  }
};

void RunAll(benchmark::State& state, bool reuse, bool events) {
  const Levels& levels = Levels::Get();
  if (levels.boards.empty()) {
    state.SkipWithError("no built-in levels");
    return;
  }
  rules::RunContext ctx;
  ctx.options.reusePaths = reuse;
  ctx.options.recordEvents = events;
  double gameSeconds = 0;
  int64_t runs = 0, solved = 0, searches = 0, reused = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < levels.boards.size(); ++i) {
      const rules::RunResult& r = ctx.Run(levels.boards[i], *levels.configs[i].points);
      gameSeconds += r.resultMicros / 1e6;
      solved += r.finished && r.won ? 1 : 0;
      searches += r.searches;
      reused += r.reused;
      ++runs;
    }
  }
  state.SetLabel(std::to_string(levels.boards.size()) + " built-in levels");
  state.counters["game_s_per_cpu_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["solved"] = benchmark::Counter(runs ? static_cast<double>(solved) / runs : 0);
  state.counters["searches_per_run"] = benchmark::Counter(runs ? static_cast<double>(searches) / runs : 0);
  state.counters["reused"] = benchmark::Counter(searches ? static_cast<double>(reused) / searches : 0);
}

void BM_RulesLevelRuns(benchmark::State& state) { RunAll(state, true, false); }
BENCHMARK(BM_RulesLevelRuns)->Unit(benchmark::kMicrosecond);
// The same with every event recorded, as a view that animates the run needs them.
void BM_RulesLevelRunsWithEvents(benchmark::State& state) { RunAll(state, true, true); }
BENCHMARK(BM_RulesLevelRunsWithEvents)->Unit(benchmark::kMicrosecond);
// Every search made afresh.
void BM_RulesLevelRunsNoReuse(benchmark::State& state) { RunAll(state, false, false); }
BENCHMARK(BM_RulesLevelRunsNoReuse)->Unit(benchmark::kMicrosecond);

// Every search the solution runs and the no-stake runs of the built-in levels ask, in order;
// the textbook search and the path finder must give the same path for each.
const std::vector<rules::SearchQuery>& Queries() {
  static const std::vector<rules::SearchQuery> queries = [] {
    std::vector<rules::SearchQuery> log;
    const Levels& levels = Levels::Get();
    rules::RunContext ctx;
    ctx.options.recordEvents = false;
    ctx.options.searchLog = &log;
    for (size_t i = 0; i < levels.boards.size(); ++i) {
      ctx.Run(levels.boards[i], *levels.configs[i].points);
      ctx.Run(levels.boards[i]);
    }
    return log;
  }();
  return queries;
}

bool SamePaths(std::string& error) {
  rules::PathFinder finder;
  std::vector<rules::Cell> path(rules::kCells);
  for (const rules::SearchQuery& q : Queries()) {
    bool success = false;
    const std::vector<rules::Cell> want = textbook::FindPath(q.grid, q.from, q.to, q.trackFail, success);
    const rules::PathFinder::Result got = finder.Find(q.grid, q.from, q.to, q.trackFail, path.data());
    if (got.success != success || got.length != static_cast<int>(want.size()) ||
        !std::equal(want.begin(), want.end(), path.begin())) {
      error = "different paths from (" + std::to_string(q.from.x) + ", " + std::to_string(q.from.y) + ") to (" +
              std::to_string(q.to.x) + ", " + std::to_string(q.to.y) + ")";
      return false;
    }
  }
  return true;
}

void BM_SearchesTextbookAStar(benchmark::State& state) {
  const auto& queries = Queries();
  std::string error;
  if (!SamePaths(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state)
    for (const rules::SearchQuery& q : queries) {
      bool success = false;
      benchmark::DoNotOptimize(textbook::FindPath(q.grid, q.from, q.to, q.trackFail, success));
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queries.size()));
  state.SetLabel(std::to_string(queries.size()) + " searches of whole runs, identical paths");
}
BENCHMARK(BM_SearchesTextbookAStar)->Unit(benchmark::kMicrosecond);

// The path finder on every search (arg 0), or only on those a run cannot answer from an identical
// earlier search (arg 1, as runs do).
void BM_SearchesPathFinder(benchmark::State& state) {
  const auto& queries = Queries();
  const bool reuse = state.range(0) != 0;
  rules::PathFinder finder;
  std::vector<rules::Cell> path(rules::kCells);
  size_t made = 0;
  for (auto _ : state)
    for (const rules::SearchQuery& q : queries) {
      if (reuse && q.reused) continue;
      benchmark::DoNotOptimize(finder.Find(q.grid, q.from, q.to, q.trackFail, path.data()));
      ++made;
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queries.size()));
  state.counters["made"] = benchmark::Counter(state.iterations() ? static_cast<double>(made) / state.iterations() : 0);
}
BENCHMARK(BM_SearchesPathFinder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Path search and whole headless runs of the game scene.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../tests/helpers/ElementIds.h"
#include "../tests/helpers/SceneWorld.h"
#include "board/GameSceneBuilder.h"
#include "board/LevelRunner.h"
#include "board/WormGameScene.h"
#include "config/BoardGeometry.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "rules/PathFinder.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

namespace {

using namespace elements;

// Blocks the whole grid first and then frees only the kBoardSize square, so whatever lies outside
// that square in the padded layout stays blocked.
rules::PassGrid OpenGrid() {
  rules::PassGrid grid;
  grid.fill(rules::kBlocked);
  for (int x = 0; x < rules::kBoardSize; ++x)
    for (int y = 0; y < rules::kBoardSize; ++y) grid[rules::PaddedIndex(x, y)] = rules::kFree;
  return grid;
}

void BM_PathFinderCornerToCorner(benchmark::State& state) {
  const rules::PassGrid grid = OpenGrid();
  rules::PathFinder finder;
  // Find gets a bare pointer, so the buffer must already have room for the path. One entry per
  // board cell is reserved, outside the loop to keep the allocation off the clock.
  std::vector<rules::Cell> path(rules::kCells);
  for (auto _ : state) {
    rules::PathFinder::Result r = finder.Find(grid, {0, 0}, {23, 23}, false, path.data());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PathFinderCornerToCorner);

// A failed search explores everything it can reach: the common case while wolves look for fenced
// sheep.
void BM_PathFinderFencedTarget(benchmark::State& state) {
  rules::PassGrid grid = OpenGrid();
  // Blocks the four side neighbours of (12, 12). The target itself and its diagonal neighbours,
  // such as (11, 11), stay free.
  for (auto [x, y] : {std::pair{11, 12}, {13, 12}, {12, 11}, {12, 13}})
    grid[rules::PaddedIndex(x, y)] = rules::kBlocked;
  rules::PathFinder finder;
  std::vector<rules::Cell> path(rules::kCells);
  for (auto _ : state) {
    rules::PathFinder::Result r = finder.Find(grid, {0, 0}, {12, 12}, true, path.data());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PathFinderFencedTarget);

// Takes the id first, while BrickConfig is filled in the order x, y, id.
BrickConfig B(int id, int x, int y) { return BrickConfig{x, y, id, 0}; }

LevelConfig Fixture(int id, std::vector<BrickConfig> bricks, std::vector<BrickPos> points) {
  LevelConfig c;
  c.id = id;
  c.width = c.height = kMaxBoardSize;
  // The count must be read before points is moved from below, or it would no longer be the number
  // of stakes.
  c.woodCount = static_cast<int>(points.size());
  c.bricks = std::move(bricks);
  c.points = std::move(points);
  return c;
}

// Takes the inner bounds of a pen and returns the cells one step outside them. The rows include
// the corners and the columns run only from y0 to y1, so no cell comes twice. Ring(3, 3, 5, 7)
// gives rows y = 2 and y = 8 with 5 cells each and columns x = 2 and x = 6 with 5 each, 20 in all.
std::vector<BrickPos> Ring(int x0, int y0, int x1, int y1) {
  std::vector<BrickPos> ring;
  for (int x = x0 - 1; x <= x1 + 1; ++x) ring.push_back({x, y0 - 1}), ring.push_back({x, y1 + 1});
  for (int y = y0; y <= y1; ++y) ring.push_back({x0 - 1, y}), ring.push_back({x1 + 1, y});
  return ring;
}

// The board the set-up benchmark lays out: a pen round a sheep and its grass, two wolves outside.
LevelConfig SetupLevel() {
  return Fixture(1, {B(kSheep, 4, 4), B(kGrass, 4, 6), B(kWolf, 15, 15), B(kWolf, 12, 3)}, Ring(3, 3, 5, 7));
}

void BM_LevelRuns(benchmark::State& state) {
  SceneWorld world("corvale-bench");
  std::vector<LevelConfig> levels;
  // A level without points has no solution to run, so it is left out.
  for (const LevelConfig& c : ConfigMan::Instance()->levelConfigs)
    if (c.points && !c.points->empty()) levels.push_back(c);
  if (levels.empty()) {
    state.SkipWithError("no built-in levels");
    return;
  }
  // Pictures are read on first use; read them before the clock runs.
  LevelRunner::RunSolution(levels.front());
  double gameSeconds = 0;
  int runs = 0, solved = 0;
  for (auto _ : state) {
    for (const LevelConfig& level : levels) {
      LevelRunner::Result r = LevelRunner::RunSolution(level);
      gameSeconds += r.gameSeconds;
      solved += r.Solved() ? 1 : 0;
      ++runs;
    }
  }
  state.SetLabel(std::to_string(levels.size()) + " built-in levels");
  // kIsRate divides the total by the measured CPU time, giving game seconds played per CPU second.
  state.counters["game_s_per_cpu_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["game_s_per_level"] = benchmark::Counter(runs ? gameSeconds / runs : 0);
  state.counters["solved"] = benchmark::Counter(runs ? static_cast<double>(solved) / runs : 0);
}
BENCHMARK(BM_LevelRuns)->Unit(benchmark::kMillisecond);

// Loading the scene and laying out a 24 x 24 board, without a run: what every play pays first.
void BM_SceneSetup(benchmark::State& state) {
  SceneWorld world("corvale-bench");
  GameMan* gm = GameMan::Instance();
  // The flag and the level must be set before the scene loads, as the scene lays out its board
  // from them.
  gm->tryLevel = true;
  gm->levelConfig = SetupLevel();
  rt::Engine& e = rt::Engine::Get();
  // One load before the loop keeps first-use work out of the timing.
  e.LoadScene("GameScene");
  e.Step(0);
  for (auto _ : state) {
    e.LoadScene("GameScene");
    e.Step(0);
    benchmark::DoNotOptimize(WormGameScene::Instance);
  }
  // GameMan is shared and outlives this function, so the flag is put back for whatever runs next.
  gm->tryLevel = false;
}
BENCHMARK(BM_SceneSetup)->Unit(benchmark::kMicrosecond);

}  // namespace

// The level-creation screen: how long its live check takes on the built-in boards (off the
// frame), and what a frame of painting costs on the main thread while checks start and are
// cancelled behind it.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/helpers/SceneWorld.h"
#include "config/ConfigMan.h"
#include "editor/EditorBoard.h"
#include "editor/EditorScenes.h"
#include "editor/LiveCheck.h"
#include "editor/WormEditorScene.h"
#include "runtime/Background.h"
#include "runtime/Engine.h"
#include "runtime/Input.h"

namespace {

// The check of each built-in board as a player would have painted it (no stakes, no solution).
void BM_LiveCheckBuiltInBoards(benchmark::State& state) {
  ConfigMan* cm = ConfigMan::Instance();
  if (cm->levelConfigs.empty()) cm->Reload();
  const std::vector<ElementDetailConfig> elements = cm->wormDetailConfigs;
  int boards = 0, answered = 0, solvable = 0;
  for (auto _ : state) {
    boards = answered = solvable = 0;
    for (const LevelConfig& level : cm->levelConfigs) {
      LiveCheck::Answer a = LiveCheck::Solve(level, elements);
      ++boards;
      answered += a.state != LiveCheck::State::TooHard ? 1 : 0;
      solvable += a.state == LiveCheck::State::Solvable ? 1 : 0;
    }
  }
  state.SetLabel(std::to_string(boards) + " built-in boards, " + std::to_string(LiveCheck::kThreads) + " threads");
  state.counters["answered"] = benchmark::Counter(answered);
  state.counters["solvable"] = benchmark::Counter(solvable);
  state.counters["s_per_board"] =
      benchmark::Counter(boards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiveCheckBuiltInBoards)->Unit(benchmark::kSecond)->Iterations(1);

// One frame of a stroke across the board on the creation screen: painting, the check cancelled
// and scheduled again, and what the frame loop delivers.
void BM_PaintFrame(benchmark::State& state) {
  SceneWorld world("corvale-bench");
  EditorScenes::Register();
  rt::Engine& e = rt::Engine::Get();
  e.LoadScene(WormEditorScene::kSceneName);
  e.Step(0);
  WormEditorScene* screen = e.FindObjectOfType<WormEditorScene>();
  EditorBoard* board = screen->board;
  board->selected = ConfigMan::Instance()->GetElementDetailConfig(28);
  // A sheep and grass first, so every change starts a search.
  board->PaintCell({2, 2});
  int col = 0, row = 4;
  bool down = false;
  for (auto _ : state) {
    const rt::Vec2 at = board->BoardOnScreen()->cellToScreen(col, row);
    if (!down) {
      e.input().PointerDown(0, at);
      down = true;
    } else {
      e.input().PointerMove(0, at);
    }
    e.Step(16667);
    if (++col == 24) {
      col = 0;
      row = row == 22 ? 4 : row + 1;
      e.input().PointerUp(0, at);
      e.Step(16667);
      down = false;
      if (row == 4) board->ClearBricks();
    }
  }
  rt::Background::CancelAll();
}
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

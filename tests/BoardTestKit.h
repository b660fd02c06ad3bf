#pragma once
// A headless game world for board tests: the shipped element kinds, levels as
// fixtures, the real "GameScene" on the real runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/ElementView.h"
#include "board/GameSceneBuilder.h"
#include "board/WormGameScene.h"
#include "config/BoardGeometry.h"
#include "config/ConfigMan.h"
#include "flow/GameMan.h"
#include "helpers/ElementIds.h"
#include "helpers/Files.h"
#include "helpers/MemoryTables.h"
#include "helpers/TempDir.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Storage.h"

namespace boardkit {

using namespace elements;

// The shipped element table.
inline const std::string kKinds = ReadFile(std::string(CORVALE_SOURCE_DIR) + "/assets/Corvale/Config/WormConfigs.json");

// Built-in levels 1..4 are placeholders; fixtures play as level 5 unless they say otherwise.
constexpr int kFixtureId = 5;

inline BrickConfig B(int id, int x, int y, int f = 0) { return BrickConfig{x, y, id, f}; }

inline LevelConfig Level(std::vector<BrickConfig> bricks, int woodCount = 0, int width = kMaxBoardSize,
                         int height = kMaxBoardSize) {
  LevelConfig c;
  c.id = kFixtureId;
  c.width = width;
  c.height = height;
  c.woodCount = woodCount;
  c.bricks = std::move(bricks);
  return c;
}

// One engine, one fresh store, the fixture kinds and the registered game scene per test.
// Pictures that only decorate (floor, grid lines, hammers) need a drawing backend.
class World {
 public:
  explicit World(rt::Backend backend = rt::Backend::None) {
    rt::SetLogToStderr(false);
    rt::EngineOptions opt;
    opt.backend = backend;
    rt::Engine::Create(opt);
    rt::Storage::Open(dir_ / "prefs.sqlite");
    UseMemoryTables({{ConfigMan::LEVEL_CONFIG, OneSheepLevels(kFixtureId - 1, kMaxBoardSize)},
                     {ConfigMan::WORM_DETAIL_CONFIGS, kKinds}});
    RegisterGameScene();
  }
  ~World() {
    rt::Engine::Shutdown();
    rt::Storage::Close();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Loads "GameScene" with the level as a built-in level (or as a designer try) and starts it.
  WormGameScene* Load(const LevelConfig& level, bool tryLevel = false) {
    GameMan* gm = GameMan::Instance();
    gm->tryLevel = tryLevel;
    if (tryLevel) {
      gm->levelConfig = level;
    } else {
      ConfigMan::Instance()->SetLevelConfig(level, "a");
      gm->currentLevel = level.id;
    }
    rt::Engine::Get().LoadScene("GameScene");
    rt::Engine::Get().Step(0);
    return WormGameScene::Instance;
  }
  // Loads the current level again, as Retry does.
  WormGameScene* Reload() {
    rt::Engine::Get().LoadScene("GameScene");
    rt::Engine::Get().Step(0);
    return WormGameScene::Instance;
  }

  static constexpr int64_t kFrame = 16667;
  static void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) rt::Engine::Get().Step(kFrame);
  }
  static void Advance(double seconds, int64_t frame = kFrame) { rt::Engine::Get().Advance(seconds, frame); }

  // One stroke through the cells, one frame per cell.
  static void Stroke(const std::vector<BrickPos>& cells) {
    WormGameScene* s = WormGameScene::Instance;
    rt::Input& in = rt::Engine::Get().input();
    in.PointerDown(0, s->CellToScreen(cells.front().x, cells.front().y));
    Frames();
    for (size_t i = 1; i < cells.size(); ++i) {
      in.PointerMove(0, s->CellToScreen(cells[i].x, cells[i].y));
      Frames();
    }
    in.PointerUp(0, s->CellToScreen(cells.back().x, cells.back().y));
    Frames();
  }
  static void Tap(BrickPos cell) { Stroke({cell}); }

 private:
  TempDir dir_;
};

inline ElementView* First(WormType type) {
  auto& list = WormGameScene::Instance->board.GetElementList(type);
  return list.empty() ? nullptr : list.front();
}

// The cells an element stands on while the game clock runs, in order, until the run has ended
// or `seconds` have passed.
inline std::vector<BrickPos> TraceUntilEnd(ElementView* element, double seconds = 30) {
  std::vector<BrickPos> trace{element->brickPos};
  rt::Engine& e = rt::Engine::Get();
  int64_t end = e.NowMicros() + rt::SecondsToMicros(seconds);
  WormGameScene* s = WormGameScene::Instance;
  while (e.NowMicros() < end && (s->gameStep == GameStep::Start || s->gameStep == GameStep::Draw)) {
    e.Step(10000);
    if (!(element->brickPos == trace.back())) trace.push_back(element->brickPos);
  }
  return trace;
}

inline std::string Cells(const std::vector<BrickPos>& cells) {
  std::string s;
  for (const BrickPos& c : cells) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return s;
}

}  // namespace boardkit

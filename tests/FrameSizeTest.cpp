// Runs of the built-in levels, with their solutions and with random stakes, end the same whatever
// the frame size: every walk, fall, ride and fight is on the game clock, never on frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/ElementView.h"
#include "board/GameSceneBuilder.h"
#include "board/LevelRunner.h"
#include "board/WormGameScene.h"
#include "config/ConfigMan.h"
#include "helpers/FreshWorld.h"

namespace {

// Where every walker and raft ended up, and how.
std::string BoardAfterRun() {
  std::ostringstream out;
  WormGameScene* s = WormGameScene::Instance;
  if (!s) return "no scene";
  for (WormType type : {WormType::Sheep, WormType::Wolf, WormType::Raft})
    for (ElementView* v : s->board.GetElementList(type))
      out << static_cast<int>(type) << "@" << v->brickPos.x << "," << v->brickPos.y << (v->stopMoving ? " stopped" : "")
          << (v->dropped ? " dropped" : "") << "; ";
  return out.str();
}

struct Outcome {
  bool finished = false, won = false;
  double runSeconds = 0;
  std::string board;
  bool operator==(const Outcome&) const = default;
};

Outcome Play(const LevelConfig& level, const std::vector<BrickPos>& stakes, int64_t frameMicros) {
  LevelRunner::Options options;
  options.frameMicros = frameMicros;
  LevelRunner::Result r = LevelRunner::Run(level, stakes, options);
  return {r.finished, r.won, r.runSeconds, BoardAfterRun()};
}

// Up to the allowance of free cells near the level's animals, drawn at random.
std::vector<BrickPos> RandomStakes(const LevelConfig& level, std::mt19937& random) {
  std::vector<BrickPos> free;
  for (int x = 0; x < level.width; ++x)
    for (int y = 0; y < level.height; ++y) {
      bool taken = false, near = false;
      for (const BrickConfig& b : level.bricks) {
        taken |= b.x == x && b.y == y;
        near |= std::abs(b.x - x) + std::abs(b.y - y) <= 4;
      }
      if (!taken && near) free.push_back({x, y});
    }
  std::shuffle(free.begin(), free.end(), random);
  free.resize(std::min<size_t>(free.size(), static_cast<size_t>(std::max(0, level.woodCount))));
  return free;
}

TEST(FrameSize, RunsEndTheSameAtEveryFrameSize) {
  FreshWorld world;
  ASSERT_TRUE(world.Open());
  ConfigMan::Instance()->Reload();
  RegisterGameScene();
  std::mt19937 random(7);
  const std::vector<LevelConfig> levels = ConfigMan::Instance()->levelConfigs;
  ASSERT_FALSE(levels.empty());
  for (size_t i = 0; i < levels.size(); i += 3) {
    const LevelConfig& level = levels[i];
    const std::vector<BrickPos> solution = level.points.value_or(std::vector<BrickPos>{});
    for (const std::vector<BrickPos>& stakes : {solution, RandomStakes(level, random)}) {
      SCOPED_TRACE("level " + std::to_string(level.id) + (&stakes == &solution ? ", its solution" : ", random stakes"));
      const Outcome coarse = Play(level, stakes, 1000000);
      ASSERT_TRUE(coarse.finished);
      for (int64_t frame : {16667, 7000})
        EXPECT_EQ(Play(level, stakes, frame), coarse) << "frames of " << frame << " us";
    }
  }
  world.Close();
}

}  // namespace

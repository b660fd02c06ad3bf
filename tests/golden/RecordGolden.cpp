// corvale-golden-record FILE: plays every built-in level in the game scene with its solution, with
// no stakes and with seeded random stake sets, and writes each outcome as one line of FILE.
// The stake sets are written with the outcomes, so replays need no random source.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "../helpers/SceneWorld.h"
#include "GoldenCase.h"
#include "ScenePlay.h"
#include "board/GameSceneBuilder.h"
#include "config/ConfigMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"

namespace {

constexpr uint32_t kSeed = 20240612;
constexpr int kRandomPerLevel = 32;  // half near the solution, half anywhere in the paddock
constexpr int kNearPerLevel = 32;

struct Rng {
  std::mt19937 engine{kSeed};
  // mt19937's raw output is fixed by the standard; its distributions are not.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(engine() % static_cast<uint32_t>(n)); }
};

// The cells round the level's pieces, one cell wider on each side, within the level.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box PaddockOf(const LevelConfig& level) {
  Box b{level.width, level.height, -1, -1};
  for (const BrickConfig& brick : level.bricks) {
    const ElementDetailConfig* kind = ConfigMan::Instance()->GetElementDetailConfig(brick.id);
    if (kind && kind->type == WormType::Wood) continue;
    b.x0 = std::min(b.x0, brick.x - 1);
    b.y0 = std::min(b.y0, brick.y - 1);
    b.x1 = std::max(b.x1, brick.x + 1);
    b.y1 = std::max(b.y1, brick.y + 1);
  }
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, level.width - 1);
  b.y1 = std::min(b.y1, level.height - 1);
  return b;
}

BrickPos CellIn(const Box& b, Rng& rng) {
  return {b.x0 + rng.Below(b.x1 - b.x0 + 1), b.y0 + rng.Below(b.y1 - b.y0 + 1)};
}

std::vector<std::vector<BrickPos>> StakeSets(const LevelConfig& level, Rng& rng) {
  std::vector<std::vector<BrickPos>> sets;
  const std::vector<BrickPos> solution = level.points.value_or(std::vector<BrickPos>{});
  sets.push_back(solution);
  sets.push_back({});
  const Box box = PaddockOf(level);
  for (int i = 0; i < kRandomPerLevel; ++i) {
    std::vector<BrickPos> set;
    const int count = 1 + rng.Below(std::max(1, level.woodCount + 1));
    for (int k = 0; k < count; ++k) set.push_back(CellIn(box, rng));
    sets.push_back(set);
  }
  // The solution with one stake moved, dropped or added, in a shuffled order.
  for (int i = 0; i < kNearPerLevel && !solution.empty(); ++i) {
    std::vector<BrickPos> set = solution;
    switch (rng.Below(3)) {
      case 0: set[rng.Below(static_cast<int>(set.size()))] = CellIn(box, rng); break;
      case 1: set.erase(set.begin() + rng.Below(static_cast<int>(set.size()))); break;
      default: set.push_back(CellIn(box, rng)); break;
    }
    for (size_t k = set.size(); k > 1; --k) std::swap(set[k - 1], set[rng.Below(static_cast<int>(k))]);
    sets.push_back(set);
  }
  return sets;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvale-golden-record FILE\n";
    return 2;
  }
  SceneWorld world("corvale-golden");

  const std::vector<LevelConfig> levels = ConfigMan::Instance()->levelConfigs;
  std::ofstream out(argv[1]);
  out << "# Run outcomes of the game scene: every built-in level with its solution, with no stakes and with\n"
         "# seeded random stake sets (seed "
      << kSeed << "). Written by corvale-golden-record.\n";
  Rng rng;
  int failures = 0, cases = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    for (const std::vector<BrickPos>& stakes : StakeSets(levels[i], rng)) {
      std::string error;
      golden::Case c = golden::PlayInScene(static_cast<int>(i) + 1, levels[i], stakes, error);
      if (!error.empty()) {
        std::cerr << "level " << i + 1 << " " << golden::FormatCells(stakes) << ": " << error << "\n";
        ++failures;
        continue;
      }
      out << golden::Format(c) << "\n";
      ++cases;
    }
  }
  std::cerr << cases << " runs recorded\n";
  return failures == 0 ? 0 : 1;
}

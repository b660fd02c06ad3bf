// The rules a level set keeps: the difficulty curve (dips after hard levels, a rise by blocks)
// and no two levels alike up to mirroring, shifting and an element or two.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RulesTestKit.h"
#include "rules/LevelSet.h"

namespace {
using namespace rulestest;

// Figures whose difficulty is exactly `d` (log10 of runs per solution).
std::vector<rules::LevelFigures> Curve(const std::vector<double>& d) {
  std::vector<rules::LevelFigures> out;
  for (size_t i = 0; i < d.size(); ++i) {
    rules::LevelFigures f;
    f.id = static_cast<int>(i) + 1;
    f.minimum = 1;
    f.solutions = 1000;
    f.searchNodes = static_cast<int64_t>(std::llround(1000 * std::pow(10.0, d[i])));
    out.push_back(f);
  }
  return out;
}

TEST(LevelSet, DifficultyIsRunsPerSolution) {
  rules::LevelFigures f;
  f.minimum = 3;
  f.solutions = 4;
  f.searchNodes = 4000;
  EXPECT_DOUBLE_EQ(f.Difficulty(), 3.0);
  f.minimum = -1;  // no win: no difficulty
  EXPECT_EQ(f.Difficulty(), 0);
}

TEST(LevelSet, CurveFaults) {
  rules::SetRules noBlocks;
  noBlocks.block = 0;
  const struct {
    const char* name;
    std::vector<double> d;
    int faults;
  } cases[] = {
      {"a sawtooth", {1, 1.2, 1.1, 1.3, 1.5, 1.2, 1.6, 1.4, 1.8, 1.5, 1.9, 1.7}, 0},
      // 1.5 is harder than the four before it, and the three after it are all harder still.
      {"a record followed by three harder", {1, 1.2, 1.1, 1.3, 1.5, 1.6, 1.7, 1.8, 1.4}, 1},
      // Equal is not harder: a level as hard as the record is a rest.
      {"an equal level breaks the run", {1, 1.2, 1.1, 1.3, 1.5, 1.6, 1.5, 1.8, 1.4}, 0},
      // Not a hard level: the third before it was harder.
      {"a rise after a dip", {1, 2, 1.6, 1.1, 1.2, 1.3, 1.4, 1.5, 1}, 0},
      {"a rise with no rest at all", {1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> faults = rules::CurveFaults(Curve(c.d), noBlocks);
    EXPECT_EQ(static_cast<int>(faults.size()), c.faults) << (faults.empty() ? "" : faults[0]);
  }
  // Blocks of four: a block falling more than the dip allowed, and a set that barely rises.
  rules::SetRules blocks;
  blocks.block = 4;
  blocks.peakWindow = 100;
  const std::vector<std::string> fall = rules::CurveFaults(Curve({1, 1, 1, 1, 3, 3, 3, 3, 2.5, 2.5, 2.5, 2.5}), blocks);
  ASSERT_EQ(fall.size(), 1u);
  EXPECT_NE(fall[0].find("falls from 3.00 (levels 5-8) to 2.50 (levels 9-12)"), std::string::npos) << fall[0];
  const std::vector<std::string> flat = rules::CurveFaults(Curve({1, 1, 1, 1, 1.5, 1.5, 1.5, 1.5, 2.5}), blocks);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_NE(flat[0].find("rises only from 1.00 (levels 1-4) to 1.70 (levels 5-9)"), std::string::npos) << flat[0];
  // The slack falls over the game: more to spare in a later block is a breach.
  std::vector<rules::LevelFigures> loose = Curve({1, 1, 1, 1, 3, 3, 3, 3});
  for (size_t i = 0; i < loose.size(); ++i) loose[i].woodCount = loose[i].minimum + (i >= 4 && i % 2 ? 2 : 1);
  const std::vector<std::string> slack = rules::CurveFaults(loose, blocks);
  ASSERT_EQ(slack.size(), 1u);
  EXPECT_NE(slack[0].find("mean slack rises from 1.00 (levels 1-4) to 1.50 (levels 5-8)"), std::string::npos)
      << slack[0];
}

LevelConfig Numbered(int id, std::vector<BrickConfig> bricks) {
  LevelConfig l = Level(std::move(bricks), 3);
  l.id = id;
  return l;
}

TEST(LevelSet, NearDuplicates) {
  // A fold of level stakes with a gap, a sheep, a wolf, a 3-wide river and grass.
  std::vector<BrickConfig> base = {B(kWood, 5, 5),  B(kWood, 6, 5),  B(kWood, 8, 5),     B(kWood, 9, 5),
                                   B(kSheep, 7, 3), B(kWolf, 7, 12), B(kRiverH3, 12, 9), B(kGrass, 3, 2)};
  auto edit = [&](auto change) {
    std::vector<BrickConfig> b = base;
    change(b);
    return b;
  };
  const struct {
    const char* name;
    std::vector<BrickConfig> other;
    bool alike;
  } cases[] = {
      {"the same board", base, true},
      {"shifted", edit([](auto& b) {
         for (auto& e : b) e.x += 3, e.y -= 2;
       }),
       true},
      {"mirrored left to right", edit([](auto& b) {
         for (auto& e : b) e.x = 23 - e.x;
       }),
       true},
      {"mirrored top to bottom and shifted", edit([](auto& b) {
         for (auto& e : b) e.y = 20 - e.y;
       }),
       true},
      {"one element moved", edit([](auto& b) { b[4].x += 1; }), true},
      {"two elements added", edit([](auto& b) { b.push_back(B(kWolf, 1, 1)), b.push_back(B(kStone, 2, 2)); }), true},
      {"a kind swapped and one moved", edit([](auto& b) { b[5].id = kSheep, b[7].y += 4; }), true},
      {"three elements differ", edit([](auto& b) { b[4].x += 1, b[5].x += 1, b[7].y += 4; }), false},
      {"a longer river in the same place", edit([](auto& b) { b[6].id = kRiverH6, b[4].x -= 2, b[5].x -= 2; }), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<rules::NearDuplicate> found =
        rules::NearDuplicates({Numbered(1, base), Numbered(2, c.other)}, Kinds());
    EXPECT_EQ(found.size(), c.alike ? 1u : 0u);
    if (!found.empty()) {
      EXPECT_EQ(found[0].a, 1);
      EXPECT_EQ(found[0].b, 2);
      EXPECT_LE(found[0].differing, 2);
    }
  }
}

}  // namespace

// One validator for a level's data: board size, kinds, footprints, solution cells, allowance.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "RulesTestKit.h"
#include "rules/LevelValidator.h"

namespace {
using namespace rulestest;

// Flattens the faults to "field: message" texts in the order the validator returns them, so one
// vector comparison checks their number, order and wording.
std::vector<std::string> Faults(const LevelConfig& level) {
  std::vector<std::string> out;
  for (const rules::LevelFault& f : rules::ValidateLevel(level, Kinds())) out.push_back(f.field + ": " + f.message);
  return out;
}

// Takes the level by value, so a base level shared by several cases stays as it was. Level()
// leaves points unset, and this sets them.
LevelConfig WithPoints(LevelConfig level, std::vector<BrickPos> points) {
  level.points = std::move(points);
  return level;
}

// Bounds are those of the level, not the 24 x 24 maximum: a 1x5 river at (3, 6) covers rows 4 to
// 8, and row 8 is already outside an 8 x 8 board.
TEST(LevelValidator, NamesEveryFaultByField) {
  using V = std::vector<std::string>;
  // Its allowance of 2 equals the two solution stakes of the sound case, so equality passes and
  // one less is a fault.
  const LevelConfig sheepAndWolf = Level({B(kSheep, 0, 0), B(kWolf, 5, 5)}, 2, 8, 8);
  const struct {
    const char* name;
    LevelConfig level;
    // A footprint fault names one cell, and where it lies depends on the kind: a 3x3 reaches one
    // cell around its anchor, so (23, 23) gives (24, 24), while a 2x2 extends left and down, so
    // (0, 0) gives (-1, -1).
    V faults;
  } cases[] = {
      {"sound", WithPoints(sheepAndWolf, {{1, 0}, {0, 1}}), {}},
      {"every shipped kind fits in the middle", Level({B(kRiverH6, 12, 12), B(kGrass3, 5, 5), B(kStone2, 20, 20)}), {}},
      {"board too wide", Level({}, 0, 25, 24), V{"width: board 25x24 is not within 1..24"}},
      {"board of no rows", Level({}, 0, 24, 0), V{"height: board 24x0 is not within 1..24"}},
      {"unknown kind", Level({B(99, 3, 3)}), V{"bricks[0]: brick at (3, 3) names unknown element kind 99"}},
      {"anchor off the board", Level({B(kSheep, 1, 1), B(kStone, 8, 3)}, 0, 8, 8),
       V{"bricks[1]: brick of kind 28 at (8, 3) is off the board"}},
      // The footprint, not only the anchor: a 6-wide river at the right edge, a 3 x 3 grass in the corner.
      {"6-wide river over the right edge", Level({B(kRiverH6, 22, 5)}),
       V{"bricks[0]: brick of kind 15 at (22, 5) (6x1) reaches off the board at (24, 5)"}},
      {"3x3 grass at (23, 23)", Level({B(kGrass3, 23, 23)}),
       V{"bricks[0]: brick of kind 27 at (23, 23) (3x3) reaches off the board at (24, 24)"}},
      {"2x2 stone at the bottom-left corner", Level({B(kStone2, 0, 0)}),
       V{"bricks[0]: brick of kind 29 at (0, 0) (2x2) reaches off the board at (-1, -1)"}},
      {"a river within a smaller level's bounds only", Level({B(kRiverV5, 3, 6)}, 0, 8, 8),
       V{"bricks[0]: brick of kind 20 at (3, 6) (1x5) reaches off the board at (3, 8)"}},
      // Points at the ends of the 32-bit range are a plain failure, not an overflow.
      {"points off the level", WithPoints(sheepAndWolf, {{INT_MIN, INT_MAX}, {8, 0}}),
       V{"points[0]: solution stake at (-2147483648, 2147483647) is off the board",
         "points[1]: solution stake at (8, 0) is off the board"}},
      {"allowance below the solution", WithPoints(Level({B(kSheep, 0, 0)}, 1, 8, 8), {{1, 0}, {0, 1}}),
       V{"woodCount: woodCount 1 is below the 2 solution stakes"}},
      {"negative allowance", Level({B(kSheep, 0, 0)}, -1, 8, 8),
       V{"woodCount: woodCount -1 is below the 0 solution stakes"}},
      {"bricks at the ends of the range", Level({B(kRiverH6, INT_MAX, INT_MIN)}),
       V{"bricks[0]: brick of kind 15 at (2147483647, -2147483648) is off the board"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Faults(c.level), c.faults) << c.name;
}

// Adds a failure for each fault instead of stopping at the first, so one run lists all that is
// wrong in the level files.
TEST(LevelValidator, EveryShippedLevelIsSound) {
  for (const LevelConfig& level : ShippedLevels()) {
    for (const rules::LevelFault& f : rules::ValidateLevel(level, Kinds())) ADD_FAILURE() << f.Describe(level.id);
  }
  // A fault holds just its field and message; the level id is passed in to make the full line.
  EXPECT_EQ((rules::LevelFault{"points[2]", "solution stake at (30, 1) is off the board"}.Describe(7)),
            "level 7, points[2]: solution stake at (30, 1) is off the board");
}

}  // namespace

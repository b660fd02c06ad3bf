// Regions: what a search from a free cell reaches, known without the search, and the closest
// approach of one that fails, found without expanding all it reaches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rules/PathFinder.h"
#include "rules/Regions.h"

namespace {

using rules::Cell;

Cell C(int x, int y) { return Cell{static_cast<int8_t>(x), static_cast<int8_t>(y)}; }

std::string Text(const Cell* path, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += "(" + std::to_string(path[i].x) + "," + std::to_string(path[i].y) + ")";
  return s;
}

rules::CellSet BoardCells(const rules::PaddedSet& padded) {
  rules::CellSet cells;
  for (int x = 0; x < rules::kBoardSize; ++x)
    for (int y = 0; y < rules::kBoardSize; ++y)
      if (padded.Has(rules::PaddedIndex(x, y))) cells.Add(x, y);
  return cells;
}

// On random boards with raft lanes, before and after lane cells close: the reach holds the
// destination exactly when the search succeeds, it is every cell a failed search expands (and
// the region found from those cells is the same), and the closest approach found from it is the
// failed search's path.
TEST(Regions, ReachAndClosestApproachAreThoseOfTheSearch) {
  std::mt19937 random(5);
  std::vector<Cell> want(rules::kCells), got(rules::kCells);
  int failures = 0, shortened = 0;
  for (int board = 0; board < 60; ++board) {
    rules::PassGrid g;
    g.fill(rules::kBlocked);
    const int density = 10 + board % 40;  // percent
    for (int x = 0; x < rules::kBoardSize; ++x)
      for (int y = 0; y < rules::kBoardSize; ++y) {
        const unsigned r = random() % 100;
        int8_t& cell = g[rules::PaddedIndex(x, y)];
        cell = r < static_cast<unsigned>(density) ? rules::kBlocked : rules::kFree;
        if (board % 2 && r >= 96) cell = r % 2 ? rules::kLaneUp : rules::kLaneDown;
      }
    rules::Regions regions;
    regions.Reset(g);
    for (uint32_t version = 0; version < 2; ++version) {
      if (version == 1)  // rafts close lane cells as they go; free cells stay free
        for (int8_t& cell : g)
          if ((cell == rules::kLaneUp || cell == rules::kLaneDown) && random() % 2) cell = rules::kBlocked;
      for (int q = 0; q < 40; ++q) {
        const Cell from = C(random() % 24, random() % 24), to = C(random() % 24, random() % 24);
        if (g[rules::PaddedIndex(from.x, from.y)] != rules::kFree) continue;
        rules::PathFinder full, cut;
        const rules::PathFinder::Result r = full.Find(g, from, to, true, want.data());
        const int region = regions.Of(from);
        const rules::Regions::Reach& reach = regions.ReachOf(region, version);
        const std::string where = "board " + std::to_string(board) + " version " + std::to_string(version) + " " +
                                  Text(&from, 1) + " to " + Text(&to, 1);
        ASSERT_EQ(reach.cells.Has(rules::PaddedIndex(to.x, to.y)), r.success) << where;
        if (r.success) continue;
        ++failures;
        EXPECT_EQ(BoardCells(reach.cells).bits, full.expanded().bits) << where;
        const rules::PathFinder::Result a =
            cut.FindApproach(g, from, to, regions.ClosestApproach(region, reach, from, to), got.data());
        EXPECT_FALSE(a.success);
        ASSERT_EQ(Text(got.data(), a.length), Text(want.data(), r.length)) << where;
        shortened += cut.expansions() < full.expansions() ? 1 : 0;
      }
    }
  }
  EXPECT_GT(failures, 300);
  EXPECT_GT(shortened * 2, failures);  // most stop well before the end
}

// A pen whose only way out is a lane up: open, its reach goes on beyond the lane until the lane
// closes; a closed pen reaches itself alone. A region a lane borders is not sealed, even one the
// lane only leads into.
TEST(Regions, ALaneOutOfAPenOpensIt) {
  rules::PassGrid g;
  g.fill(rules::kBlocked);
  for (int x = 0; x < rules::kBoardSize; ++x)
    for (int y = 0; y < rules::kBoardSize; ++y) g[rules::PaddedIndex(x, y)] = rules::kFree;
  for (int x = 0; x < rules::kBoardSize; ++x) g[rules::PaddedIndex(x, 5)] = rules::kBlocked;  // a wall along row 5
  g[rules::PaddedIndex(3, 5)] = rules::kLaneUp;
  rules::Regions regions;
  regions.Reset(g);
  const int below = regions.Of(C(0, 0)), above = regions.Of(C(0, 10));
  EXPECT_NE(below, above);
  EXPECT_EQ(regions.Of(C(23, 4)), below);
  EXPECT_TRUE(regions.ReachOf(below, 0).cells.Has(rules::PaddedIndex(9, 20)));
  EXPECT_FALSE(regions.ReachOf(above, 0).cells.Has(rules::PaddedIndex(9, 2)));  // the lane runs up only
  EXPECT_FALSE(regions.Sealed(below));
  EXPECT_FALSE(regions.Sealed(above));
  g[rules::PaddedIndex(3, 5)] = rules::kBlocked;
  EXPECT_FALSE(regions.ReachOf(below, 1).cells.Has(rules::PaddedIndex(9, 20)));
  EXPECT_TRUE(regions.ReachOf(below, 1).cells.Has(rules::PaddedIndex(9, 2)));
  rules::Regions later;
  later.Reset(g);
  EXPECT_TRUE(later.Sealed(later.Of(C(0, 10))));
}

// A question with a limit leaves a larger region unlabelled, known as large anywhere in it; one
// without a limit labels it.
TEST(Regions, ALimitedQuestionLeavesALargeRegionUnlabelled) {
  rules::PassGrid g;
  g.fill(rules::kBlocked);
  for (int x = 0; x < rules::kBoardSize; ++x)
    for (int y = 0; y < rules::kBoardSize; ++y) g[rules::PaddedIndex(x, y)] = rules::kFree;
  for (Cell c : {C(10, 11), C(12, 11), C(11, 10), C(11, 12)}) g[rules::PaddedIndex(c.x, c.y)] = rules::kBlocked;
  rules::Regions regions;
  regions.Reset(g);
  EXPECT_EQ(regions.Of(C(0, 0), 24), rules::Regions::kLarge);
  EXPECT_EQ(regions.Find(C(0, 1)), rules::Regions::kLarge);
  EXPECT_EQ(regions.Find(C(20, 20)), rules::Regions::kLarge);
  EXPECT_EQ(regions.Of(C(20, 20), 24), rules::Regions::kLarge);
  const int pen = regions.Of(C(11, 11), 24);  // one cell fenced in
  ASSERT_GE(pen, 0);
  EXPECT_TRUE(regions.Sealed(pen));
  const int open = regions.Of(C(0, 1));
  ASSERT_GE(open, 0);
  EXPECT_EQ(regions.Find(C(20, 20)), open);
  EXPECT_EQ(regions.ReachOf(open, 0).cells.bits,
            [&] {
              rules::PaddedSet all;
              for (int x = 0; x < rules::kBoardSize; ++x)
                for (int y = 0; y < rules::kBoardSize; ++y)
                  if (g[rules::PaddedIndex(x, y)] == rules::kFree && !(x == 11 && y == 11))
                    all.Add(rules::PaddedIndex(x, y));
              return all;
            }()
                .bits);
}

}  // namespace

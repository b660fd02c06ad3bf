// The path finder: tie-breaks, closest approaches, one-way raft lanes, and the same paths as the
// textbook search on random boards.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TextbookAStar.h"
#include "rules/PathFinder.h"

namespace {

using rules::Cell;

rules::PassGrid EmptyGrid() {
  rules::PassGrid g;
  g.fill(rules::kBlocked);
  for (int x = 0; x < rules::kBoardSize; ++x)
    for (int y = 0; y < rules::kBoardSize; ++y) g[rules::PaddedIndex(x, y)] = rules::kFree;
  return g;
}

Cell C(int x, int y) { return Cell{static_cast<int8_t>(x), static_cast<int8_t>(y)}; }

std::string Text(const Cell* path, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += "(" + std::to_string(path[i].x) + "," + std::to_string(path[i].y) + ")";
  return s;
}

std::string Find(rules::PathFinder& f, const rules::PassGrid& g, Cell from, Cell to, bool trackFail,
                 bool* success = nullptr) {
  std::vector<Cell> path(rules::kCells);
  rules::PathFinder::Result r = f.Find(g, from, to, trackFail, path.data());
  if (success) *success = r.success;
  return Text(path.data(), r.length);
}

TEST(PathFinder, TieBreaksOnAnOpenBoard) {
  rules::PathFinder f;
  const rules::PassGrid g = EmptyGrid();
  const struct {
    Cell from, to;
    const char* path;
  } cases[] = {
      {C(0, 0), C(2, 0), "(0,0)(1,0)(2,0)"},
      // The node for (1, 1) made from (1, 0) stays; the equal one made later from (0, 1) is dropped.
      {C(0, 0), C(1, 1), "(0,0)(1,0)(1,1)"},
      // Along the row first, then up the target's column.
      {C(5, 5), C(8, 8), "(5,5)(6,5)(7,5)(8,5)(8,6)(8,7)(8,8)"},
      {C(7, 7), C(7, 7), "(7,7)"},
  };
  for (const auto& c : cases) {
    bool success = false;
    EXPECT_EQ(Find(f, g, c.from, c.to, false, &success), c.path);
    EXPECT_TRUE(success);
  }
}

TEST(PathFinder, FailedSearchGivesTheClosestApproachOrTheStart) {
  rules::PathFinder f;
  rules::PassGrid g = EmptyGrid();
  for (Cell s : {C(9, 6), C(11, 6), C(10, 5), C(10, 7)}) g[rules::PaddedIndex(s.x, s.y)] = rules::kBlocked;
  bool success = true;
  // Diagonally next to the fenced cell, the one nearest the start.
  EXPECT_EQ(Find(f, g, C(5, 6), C(10, 6), true, &success), "(5,6)(6,6)(7,6)(8,6)(8,5)(9,5)");
  EXPECT_FALSE(success);
  EXPECT_EQ(Find(f, g, C(5, 6), C(10, 6), false, &success), "(5,6)");
  EXPECT_FALSE(success);
  // Every cell the searches expanded, and none inside the fence.
  EXPECT_GT(f.expanded().Count(), 500);
  EXPECT_FALSE(f.expanded().Has(10, 6));
}

TEST(PathFinder, RaftLanesAreOneWay) {
  rules::PathFinder f;
  rules::PassGrid g = EmptyGrid();
  // A river across row 10 with a lane up column 10 through it.
  for (int x = 0; x < rules::kBoardSize; ++x) g[rules::PaddedIndex(x, 10)] = rules::kBlocked;
  for (int y = 9; y <= 11; ++y) g[rules::PaddedIndex(10, y)] = rules::kLaneUp;
  bool success = false;
  EXPECT_EQ(Find(f, g, C(10, 7), C(10, 13), false, &success), "(10,7)(10,8)(10,9)(10,10)(10,11)(10,12)(10,13)");
  EXPECT_TRUE(success);
  Find(f, g, C(10, 13), C(10, 7), false, &success);
  EXPECT_FALSE(success);  // not downward
  Find(f, g, C(9, 11), C(10, 11), false, &success);
  EXPECT_FALSE(success);  // not sideways
  for (int y = 9; y <= 11; ++y) g[rules::PaddedIndex(10, y)] = rules::kLaneDown;
  Find(f, g, C(10, 13), C(10, 7), false, &success);
  EXPECT_TRUE(success);
}

// Which neighbour one step may enter: a lane only in its own direction, blocked cells and
// values the grid does not know never, nothing off the board.
TEST(PathFinder, WhichNeighbourOneStepMayEnter) {
  rules::PathFinder f;
  rules::PassGrid g = EmptyGrid();
  g[rules::PaddedIndex(5, 5)] = rules::kLaneUp;
  g[rules::PaddedIndex(6, 5)] = rules::kLaneDown;
  g[rules::PaddedIndex(7, 5)] = rules::kBlocked;
  g[rules::PaddedIndex(8, 5)] = 7;
  const struct {
    Cell from, to;
    bool enters;
  } cases[] = {
      {C(5, 4), C(5, 5), true},    {C(5, 6), C(5, 5), false}, {C(4, 5), C(5, 5), false}, {C(6, 6), C(6, 5), true},
      {C(6, 4), C(6, 5), false},   {C(7, 4), C(7, 5), false}, {C(8, 4), C(8, 5), false}, {C(0, 0), C(-1, 0), false},
      {C(23, 0), C(24, 0), false}, {C(1, 1), C(1, 2), true},
  };
  for (const auto& c : cases) {
    const std::string step = Text(&c.from, 1) + Text(&c.to, 1);
    EXPECT_EQ(Find(f, g, c.from, c.to, false) == step, c.enters) << step;
  }
}

TEST(PathFinder, SamePathsAsTheTextbookSearchOnRandomBoards) {
  std::mt19937 random(11);
  rules::PathFinder f;
  std::vector<Cell> path(rules::kCells);
  int failures = 0;
  for (int board = 0; board < 60; ++board) {
    rules::PassGrid g = EmptyGrid();
    const int density = board % 50;  // percent, from an open board on
    for (int x = 0; x < rules::kBoardSize; ++x)
      for (int y = 0; y < rules::kBoardSize; ++y) {
        const unsigned r = random() % 100;
        if (r < static_cast<unsigned>(density))
          g[rules::PaddedIndex(x, y)] = rules::kBlocked;
        else if (r < static_cast<unsigned>(density) + 3)
          g[rules::PaddedIndex(x, y)] = r % 2 ? rules::kLaneUp : rules::kLaneDown;
      }
    for (int q = 0; q < 20; ++q) {
      const Cell from = C(random() % 24, random() % 24), to = C(random() % 24, random() % 24);
      const bool trackFail = q % 2 == 0;
      bool want = false;
      const std::vector<Cell> expected = textbook::FindPath(g, from, to, trackFail, want);
      const rules::PathFinder::Result got = f.Find(g, from, to, trackFail, path.data());
      ASSERT_EQ(got.success, want);
      ASSERT_EQ(Text(path.data(), got.length), Text(expected.data(), static_cast<int>(expected.size())))
          << "board " << board << " query " << q;
      failures += want ? 0 : 1;
    }
  }
  EXPECT_GT(failures, 100);  // failed searches, closest approaches, are well covered too
}

}  // namespace

// The solver: smallest winning stake sets on small boards whose answer is known (and checked by
// trying every smaller set), no answer within the allowance, the same answer on any number of
// threads, and the run's loss cut-off that the search's pruning rests on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RulesTestKit.h"
#include "rules/Run.h"
#include "rules/Solver.h"

namespace {
using namespace rulestest;

std::vector<BrickPos> FreeCells(const rules::Board& board) {
  std::vector<BrickPos> cells;
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y)
      if (board.IsFree({x, y})) cells.push_back({x, y});
  return cells;
}

// Whether any set of exactly `size` free cells wins, trying them all.
bool AnySetWins(const rules::Board& board, int size) {
  const std::vector<BrickPos> cells = FreeCells(board);
  rules::RunContext ctx;
  ctx.options.recordEvents = false;
  std::vector<BrickPos> set(size);
  std::function<bool(int, int)> pick = [&](int depth, int from) {
    if (depth == size) {
      const rules::RunResult& r = ctx.Run(board, set);
      return r.finished && r.won;
    }
    for (int i = from; i < static_cast<int>(cells.size()); ++i) {
      set[depth] = cells[i];
      if (pick(depth + 1, i + 1)) return true;
    }
    return false;
  };
  return pick(0, 0);
}

std::string Cells(const std::vector<BrickPos>& cells) {
  std::string s;
  for (const BrickPos& c : cells) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return s;
}

// A wall of level stakes across the whole storage width at row y, open at the given columns
// (walkers may walk off a small level's cells, so a wall must reach the storage's edges).
std::vector<BrickConfig> Wall(int y, std::vector<int> gaps) {
  std::vector<BrickConfig> bricks;
  for (int x = 0; x < rules::kBoardSize; ++x)
    if (std::find(gaps.begin(), gaps.end(), x) == gaps.end()) bricks.push_back(B(kWood, x, y));
  return bricks;
}

std::vector<BrickConfig> With(std::vector<BrickConfig> bricks, std::vector<BrickConfig> more) {
  bricks.insert(bricks.end(), more.begin(), more.end());
  return bricks;
}

TEST(Solver, FindsTheSmallestWinningSet) {
  const struct {
    const char* name;
    LevelConfig level;
    int minimum;
  } cases[] = {
      {"fenced already", Level({B(kSheep, 0, 0), B(kWolf, 5, 5), B(kWood, 1, 0), B(kWood, 0, 1)}, 2, 8, 8), 0},
      {"sheep in a corner", Level({B(kSheep, 0, 0), B(kWolf, 5, 5)}, 3, 8, 8), 2},
      {"sheep on an edge", Level({B(kSheep, 0, 3), B(kWolf, 5, 5)}, 4, 8, 8), 3},
      {"sheep or wolf in the open", Level({B(kSheep, 3, 3), B(kWolf, 6, 6)}, 4, 8, 8), 4},
      // Walkers cross stones, and stakes cannot go on them: fencing the wolf is cheaper.
      {"a stone beside the sheep", Level({B(kSheep, 0, 3), B(kWolf, 5, 5), B(kStone, 0, 4)}, 4, 8, 8), 4},
      {"two sheep side by side", Level({B(kSheep, 0, 3), B(kSheep, 0, 4), B(kWolf, 6, 6)}, 4, 8, 8), 4},
      {"a gap in a wall", Level(With(Wall(4, {3}), {B(kSheep, 1, 1), B(kWolf, 6, 6)}), 2, 24, 8), 1},
      // Blocking the open door sends the wolf the other way, into the hole.
      {"a hole in the other door",
       Level(With(Wall(4, {10, 20}), {B(kHole, 20, 4), B(kSheep, 1, 1), B(kWolf, 12, 7)}), 2, 24, 8), 1},
      // The sheep reaches the grass beside it, then the wolf comes: fence either pair.
      {"grass beside the sheep", Level({B(kSheep, 0, 0), B(kGrass, 1, 0), B(kWolf, 0, 7)}, 3, 8, 8), 3},
  };
  rules::Solver solver;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rules::Board board = rules::Board::FromLevel(c.level, Kinds());
    const rules::SolveResult r = solver.Solve(board);
    EXPECT_TRUE(r.Proven());
    ASSERT_GE(r.minimum, 0);
    EXPECT_EQ(r.minimum, c.minimum);
    EXPECT_EQ(static_cast<int>(r.cells.size()), r.minimum);
    EXPECT_GT(r.nodes, 0);
    // The set wins, and no smaller one does: every set one stake smaller is tried.
    const rules::RunResult won = rules::RunLevel(c.level, Kinds(), r.cells);
    EXPECT_TRUE(won.finished && won.won) << Cells(r.cells);
    EXPECT_EQ(won.stakesPlaced, r.minimum);
    if (r.minimum > 0) {
      EXPECT_FALSE(AnySetWins(board, r.minimum - 1)) << Cells(r.cells);
    }
  }
}

// How many sets of exactly `size` free cells win, trying them all.
int64_t WinningSets(const rules::Board& board, int size) {
  const std::vector<BrickPos> cells = FreeCells(board);
  rules::RunContext ctx;
  ctx.options.recordEvents = false;
  std::vector<BrickPos> set(size);
  int64_t wins = 0;
  std::function<void(int, int)> pick = [&](int depth, int from) {
    if (depth == size) {
      const rules::RunResult& r = ctx.Run(board, set);
      wins += r.finished && r.won;
      return;
    }
    for (int i = from; i < static_cast<int>(cells.size()); ++i) {
      set[depth] = cells[i];
      pick(depth + 1, i + 1);
    }
  };
  pick(0, 0);
  return wins;
}

TEST(Solver, CountsEveryWinningSetOfTheMinimumOnce) {
  const struct {
    const char* name;
    LevelConfig level;
  } cases[] = {
      {"sheep in a corner", Level({B(kSheep, 0, 0), B(kWolf, 5, 5)}, 3, 8, 8)},
      {"sheep on an edge", Level({B(kSheep, 0, 3), B(kWolf, 5, 5)}, 4, 8, 8)},
      {"a stone beside the sheep", Level({B(kSheep, 0, 3), B(kWolf, 5, 5), B(kStone, 0, 4)}, 4, 7, 7)},
      {"grass beside the sheep", Level({B(kSheep, 0, 0), B(kGrass, 1, 0), B(kWolf, 0, 7)}, 3, 8, 8)},
      {"a hole in the other door",
       Level(With(Wall(4, {10, 20}), {B(kHole, 20, 4), B(kSheep, 1, 1), B(kWolf, 12, 7)}), 2, 24, 8)},
  };
  rules::SolveOptions counting;
  counting.countSolutions = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rules::Board board = rules::Board::FromLevel(c.level, Kinds());
    const rules::SolveResult one = rules::Solver(1).Solve(board, counting);
    ASSERT_TRUE(one.Proven());
    ASSERT_GT(one.minimum, 0);
    EXPECT_EQ(one.solutions, WinningSets(board, one.minimum));
    EXPECT_GE(one.countNodes, one.solutions);
    // The count and its cost are the same on any number of threads, and the answer is the
    // search's own.
    const rules::SolveResult three = rules::Solver(3).Solve(board, counting);
    EXPECT_EQ(three.solutions, one.solutions);
    EXPECT_EQ(three.countNodes, one.countNodes);
    EXPECT_EQ(three.cells, rules::Solver(3).Solve(board).cells);
  }
  // Without being asked, no count is made.
  EXPECT_EQ(rules::Solver(1).Solve(rules::Board::FromLevel(cases[0].level, Kinds())).solutions, -1);
}

TEST(Solver, SaysWhenNoSetWithinTheAllowanceWins) {
  // The wolf stands right beside the sheep: no stake comes between them.
  const rules::Board beside = rules::Board::FromLevel(Level({B(kSheep, 0, 0), B(kWolf, 1, 0)}, 5, 8, 8), Kinds());
  // The open sheep needs four stakes and the level allows three.
  const rules::Board open = rules::Board::FromLevel(Level({B(kSheep, 3, 3), B(kWolf, 6, 6)}, 3, 8, 8), Kinds());
  rules::Solver solver(4);
  for (const rules::Board* board : {&beside, &open}) {
    const rules::SolveResult r = solver.Solve(*board);
    EXPECT_EQ(r.minimum, -1);
    EXPECT_TRUE(r.cells.empty());
    EXPECT_EQ(r.maxStakes, board->woodCount);
    EXPECT_EQ(r.noneBelow, board->woodCount + 1);
    EXPECT_TRUE(r.Proven());
  }
  // A larger allowance of the search's own finds the open sheep's four.
  rules::SolveOptions more;
  more.maxStakes = 4;
  EXPECT_EQ(solver.Solve(open, more).minimum, 4);

  // Out of nodes: it says how far the proof got.
  rules::SolveOptions few;
  few.maxNodes = 20;
  const rules::SolveResult r = solver.Solve(open, few);
  EXPECT_TRUE(r.gaveUp);
  EXPECT_FALSE(r.Proven());
  EXPECT_EQ(r.minimum, -1);
  EXPECT_LT(r.noneBelow, 4);
}

TEST(Solver, SameAnswerOnAnyNumberOfThreads) {
  const std::vector<LevelConfig> levels = ShippedLevels();
  for (int id : {17, 46, 50, 52, 60}) {
    SCOPED_TRACE("level " + std::to_string(id));
    const rules::Board board = rules::Board::FromLevel(levels[id - 1], Kinds());
    std::vector<rules::SolveResult> results;
    for (int threads : {1, 3, 16}) results.push_back(rules::Solver(threads).Solve(board));
    for (const rules::SolveResult& r : results) {
      EXPECT_TRUE(r.Proven());
      EXPECT_EQ(r.minimum, results[0].minimum);
      EXPECT_EQ(r.cells, results[0].cells);
      EXPECT_EQ(r.nodes, results[0].nodes);
    }
  }
}

TEST(Solver, StakesOffTheCellsALostRunSearchedNeverSaveIt) {
  // What the pruning rests on, tried on the shipped levels: stop a losing run when it is lost, and
  // no stakes added off the cells it searched until then win.
  const std::vector<LevelConfig> levels = ShippedLevels();
  std::mt19937 random(12);
  rules::RunContext stopping, plain;
  stopping.options.recordEvents = plain.options.recordEvents = false;
  stopping.options.stopWhenLost = true;
  int tried = 0;
  for (const LevelConfig& level : levels) {
    const rules::Board board = rules::Board::FromLevel(level, Kinds());
    const std::vector<BrickPos> cells = FreeCells(board);
    for (int round = 0; round < 40; ++round) {
      std::vector<BrickPos> stakes = *level.points;
      // The solution with some stakes missing or moved, or a few random ones.
      std::shuffle(stakes.begin(), stakes.end(), random);
      stakes.resize(random() % (stakes.size() + 1));
      for (int extra = random() % 3; extra > 0; --extra) stakes.push_back(cells[random() % cells.size()]);
      const rules::RunResult& cut = stopping.Run(board, stakes);
      const rules::RunResult& full = plain.Run(board, stakes);
      ASSERT_EQ(cut.won, full.won) << "level " << level.id << " " << Cells(stakes);
      ASSERT_TRUE(cut.finished);
      if (cut.won) continue;
      EXPECT_LE(cut.resultMicros, full.finished ? full.resultMicros : plain.options.maxMicros);
      std::vector<BrickPos> outside;
      for (const BrickPos& c : cells)
        if (!cut.searched.Has(c.x, c.y)) outside.push_back(c);
      std::vector<BrickPos> more = stakes;
      for (int extra = 1 + random() % 4; extra > 0 && !outside.empty(); --extra)
        more.push_back(outside[random() % outside.size()]);
      const rules::RunResult& after = plain.Run(board, more);
      EXPECT_FALSE(after.finished && after.won) << "level " << level.id << " " << Cells(stakes) << " + " << Cells(more);
      ++tried;
    }
  }
  EXPECT_GT(tried, 1000);
}

}  // namespace

// Placing stakes: only free cells of the level take one, the allowance is checked after the cell,
// and undo takes back only the player's own stakes; the board's pass grid follows them.
#include <gtest/gtest.h>

#include "RulesTestKit.h"
#include "rules/Board.h"
#include "rules/Stakes.h"

namespace {
using namespace rulestest;

TEST(Stakes, OnlyFreeCellsOfTheLevelTakeAStake) {
  // A level of 10 x 8 cells with one of each kind that stands on cells.
  rules::Board board =
      rules::Board::FromLevel(Level({B(kSheep, 1, 1), B(kWolf, 8, 6), B(kGrass, 3, 3), B(kStone2, 6, 2), B(kHole, 2, 6),
                                     B(kRiverV3, 5, 5), B(kRaft, 5, 4), B(kWood, 0, 7)},
                                    3, 10, 8),
                              Kinds());
  using S = rules::StakeCheck;
  const struct {
    BrickPos cell;
    int left;
    S want;
  } cases[] = {
      {{0, 0}, 3, S::Ok},
      {{9, 7}, 1, S::Ok},
      {{10, 0}, 3, S::OffLevel},
      {{0, 8}, 3, S::OffLevel},
      {{-1, 0}, 3, S::OffLevel},
      {{30, 30}, 3, S::OffLevel},
      {{1, 1}, 3, S::Occupied},
      {{3, 3}, 3, S::Occupied},
      {{5, 2}, 3, S::Occupied},
      {{2, 6}, 3, S::Occupied},
      {{5, 4}, 3, S::Occupied},
      {{0, 7}, 3, S::Occupied},
      {{8, 6}, 3, S::Occupied},
      // The cell first: a taken cell with no stakes left is no attempt at all.
      {{0, 0}, 0, S::NoStakesLeft},
      {{1, 1}, 0, S::Occupied},
      {{12, 0}, 0, S::OffLevel},
      {{0, 0}, rules::kNoStakeLimit, S::Ok},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules::CheckStake(board, c.cell, c.left), c.want) << c.cell.x << "," << c.cell.y << " with " << c.left;

  EXPECT_EQ(rules::PlaceStakes(board, {{0, 0}, {0, 0}, {1, 1}, {9, 0}, {40, 0}}), 2);
  EXPECT_EQ(board.PlacedStakes(), (std::vector<BrickPos>{{0, 0}, {9, 0}}));
  EXPECT_EQ(board.List(WormType::Wood).size(), 3u);
  EXPECT_FALSE(board.IsFree({9, 0}));
}

TEST(Stakes, UndoTakesBackOnlyPlacedStakes) {
  rules::Board board = rules::Board::FromLevel(Level({B(kSheep, 1, 1), B(kWood, 4, 4)}, 2, 8, 8), Kinds());
  ASSERT_EQ(rules::PlaceStake(board, {2, 2}, 2), rules::StakeCheck::Ok);
  ASSERT_EQ(rules::PlaceStake(board, {3, 2}, 1), rules::StakeCheck::Ok);
  EXPECT_FALSE(board.RemovePlacedStake({4, 4}));  // the level's own
  EXPECT_FALSE(board.RemovePlacedStake({1, 1}));
  EXPECT_TRUE(board.RemovePlacedStake({2, 2}));
  EXPECT_TRUE(board.IsFree({2, 2}));
  EXPECT_EQ(board.PlacedStakes(), (std::vector<BrickPos>{{3, 2}}));
  EXPECT_EQ(board.occupant[rules::CellIndex(3, 2)], 2);  // pieces after it move up
  EXPECT_EQ(board.List(WormType::Wood), (std::vector<int>{1, 2}));
}

}  // namespace

namespace {

// Piece numbers are not bounded by the board: a level file may pile any number of bricks.
TEST(Stakes, BoardsOfManyPiecesKeepTheirNumbers) {
  std::vector<BrickConfig> bricks(40000, B(kStone, 0, 0));
  bricks.push_back(B(kSheep, 5, 5));
  rules::Board board = rules::Board::FromLevel(Level(bricks, 1, 8, 8), Kinds());
  ASSERT_EQ(rules::PlaceStake(board, {3, 3}, 1), rules::StakeCheck::Ok);
  EXPECT_EQ(board.occupant[rules::CellIndex(3, 3)], 40001);
  EXPECT_TRUE(board.RemovePlacedStake({3, 3}));
  EXPECT_FALSE(board.RemovePlacedStake({0, 0}));
  EXPECT_EQ(board.occupant[rules::CellIndex(5, 5)], 40000);
}

}  // namespace

namespace {

// The grid a path search sees: stakes and rivers blocked, a bridge free over a river whichever
// was laid first, and it follows placing and undoing stakes; its free cells as column bits agree.
TEST(Stakes, TheBoardsPassGridFollowsItsPieces) {
  rules::Board board = rules::Board::FromLevel(Level({B(kRiverH3, 5, 5), B(kBridgeH, 4, 5), B(kBridgeH, 8, 8),
                                                      B(kRiverH3, 8, 8), B(kWood, 1, 1), B(kHole, 2, 2)},
                                                     1),
                                               Kinds());
  auto pass = [&](int x, int y) { return board.pass[rules::PaddedIndex(x, y)]; };
  auto freeCellsAgree = [&] {
    for (int x = 0; x < rules::kBoardSize; ++x)
      for (int y = 0; y < rules::kBoardSize; ++y)
        if ((board.freeCells[x] >> y & 1) != (pass(x, y) == rules::kFree ? 1u : 0u)) return false;
    return true;
  };
  EXPECT_TRUE(freeCellsAgree());
  EXPECT_EQ(pass(4, 5), rules::kFree);
  EXPECT_EQ(pass(5, 5), rules::kBlocked);
  EXPECT_EQ(pass(8, 8), rules::kFree);
  EXPECT_EQ(pass(9, 8), rules::kBlocked);
  EXPECT_EQ(pass(1, 1), rules::kBlocked);
  EXPECT_EQ(pass(2, 2), rules::kFree);
  EXPECT_EQ(board.hole[rules::CellIndex(2, 2)], 5);
  EXPECT_EQ(board.hole[rules::CellIndex(2, 3)], rules::Board::kEmpty);
  EXPECT_EQ(pass(-1, 0), rules::kBlocked);  // the border
  ASSERT_EQ(rules::PlaceStake(board, {3, 3}, 1), rules::StakeCheck::Ok);
  EXPECT_EQ(pass(3, 3), rules::kBlocked);
  EXPECT_TRUE(freeCellsAgree());
  EXPECT_TRUE(board.RemovePlacedStake({3, 3}));
  EXPECT_EQ(pass(3, 3), rules::kFree);
  EXPECT_EQ(pass(8, 8), rules::kFree);
  EXPECT_TRUE(freeCellsAgree());
}

}  // namespace

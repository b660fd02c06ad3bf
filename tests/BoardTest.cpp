// Board model: footprints, cell geometry, touch-to-cell, draw order and the run-start grids.
#include <gtest/gtest.h>

#include "BoardTestKit.h"
#include "runtime/Node.h"
#include "runtime/SpriteRenderer.h"

namespace {
using namespace boardkit;

TEST(Board, FootprintsEnterElementMapAndTheLastElementWins) {
  World w(rt::Backend::Software);  // the fence is drawn only
  WormGameScene* s =
      w.Load(Level({B(kRiverH3, 5, 10), B(kStone2, 5, 14), B(kGrass3, 0, 0), B(kSheep, 20, 20), B(kWolf, 20, 20)}));
  ASSERT_NE(s, nullptr);
  auto at = [&](int x, int y) { return s->board.elementMap[x][y]; };
  ElementView* river = at(5, 10);
  ASSERT_NE(river, nullptr);
  EXPECT_EQ(river->type(), WormType::River);
  EXPECT_EQ(at(4, 10), river);
  EXPECT_EQ(at(6, 10), river);
  EXPECT_EQ(at(3, 10), nullptr);
  EXPECT_EQ(at(7, 10), nullptr);

  // 2 x 2 anchored at (5, 14): the anchor is the upper-right cell of the square.
  for (BrickPos c : {BrickPos{4, 13}, BrickPos{5, 13}, BrickPos{4, 14}, BrickPos{5, 14}})
    EXPECT_EQ(at(c.x, c.y) ? at(c.x, c.y)->type() : WormType::None, WormType::Stone) << Cells({c});
  EXPECT_EQ(at(6, 14), nullptr);
  EXPECT_EQ(at(5, 15), nullptr);

  // 3 x 3 anchored in the corner keeps only its on-board cells.
  EXPECT_EQ(BoardView::Footprint(0, 0, ConfigMan::Instance()->GetElementDetailConfig(kGrass3)),
            (std::vector<BrickPos>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));

  EXPECT_EQ(at(20, 20)->type(), WormType::Wolf);  // created after the sheep

  // The fence stands outside the storage: drawn, never listed; a row of stakes below the board
  // and one above it.
  EXPECT_TRUE(s->board.GetElementList(WormType::Wood).empty());
  int fence = 0;
  for (int i = 0; i < s->board.ndGameView->ChildCount(); ++i)
    if (auto* row = s->board.ndGameView->ChildAt(i)->GetComponent<rt::SpriteGrid>())
      fence += static_cast<int>(row->cells.size());
  EXPECT_EQ(fence, 48);
}

TEST(Board, CellCentresOffsetsAndMirroring) {
  World w;
  WormGameScene* s = w.Load(Level({B(kGrass2, 3, 3), B(kSheep, 10, 10, 1)}));
  rt::Vec3 a = s->board.GetBrickPos(0, 0), b = s->board.GetBrickPos(23, 23);
  EXPECT_NEAR(a.x, -3.45, 1e-6);
  EXPECT_NEAR(a.y, -4.75, 1e-6);
  EXPECT_NEAR(b.x, 3.45, 1e-6);
  EXPECT_NEAR(b.y, 2.15, 1e-6);

  // A shorter board: maxSize.y follows the height, the board stays one unit low.
  WormGameScene* low = w.Load(Level({B(kSheep, 1, 1)}, 0, 24, 12));
  EXPECT_NEAR(low->board.maxSize.y, 3.6, 1e-12);
  EXPECT_NEAR(low->board.GetBrickPos(0, 0).y, -0.15 - 1.8 - 1, 1e-6);

  s = w.Load(Level({B(kGrass2, 3, 3), B(kSheep, 10, 10, 1)}));
  ElementView* grass = First(WormType::Grass);
  rt::Vec3 centre = s->board.GetBrickPos(3, 3);
  EXPECT_NEAR(grass->node()->localPosition.x, centre.x - 0.15, 1e-6);
  EXPECT_NEAR(grass->node()->localPosition.y, centre.y - 0.15, 1e-6);
  EXPECT_EQ(grass->sprite->node()->localScale, (rt::Vec3{1, 1, 1}));
  EXPECT_EQ(First(WormType::Sheep)->sprite->node()->localScale, (rt::Vec3{-1, 1, 1}));
}

TEST(Board, TouchMapsToTheNearestCellWithHalvesToEven) {
  World w;
  WormGameScene* s = w.Load(Level({B(kSheep, 1, 1)}));
  // Every cell centre seen through the camera comes back as that cell.
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 24; ++y) ASSERT_EQ(s->board.GetClosestBrickPos(s->CellToScreen(x, y)), (BrickPos{x, y}));
  // World points whose column (row) value is exactly n + 0.5 in double precision.
  const BoardView& board = s->board;
  EXPECT_EQ(board.GetClosestBrickPosAtWorld(-2.7000000000000002, -3.7000000000000002), (BrickPos{2, 4}));  // 2.5, 3.5
  EXPECT_EQ(board.GetClosestBrickPosAtWorld(-1.8000000000000003, -3.7000000000000002).x, 6);               // 5.5
  // Off the board is still a cell; callers check the range.
  BrickPos off = s->board.GetClosestBrickPosAtWorld(-3.6 - 0.3, 0);
  EXPECT_EQ(off.x, -1);
  EXPECT_FALSE(s->board.IsInRange(off));
  EXPECT_TRUE(s->board.IsInRange(BrickPos{23, 12}));
  EXPECT_FALSE(s->board.IsInRange(BrickPos{24, 12}));
  WormGameScene* narrow = w.Load(Level({B(kSheep, 1, 1)}, 0, 10, 8));
  EXPECT_TRUE(narrow->board.IsInRange(BrickPos{9, 7}));
  EXPECT_FALSE(narrow->board.IsInRange(BrickPos{10, 7}));
  EXPECT_FALSE(narrow->board.IsInRange(BrickPos{9, 8}));
  EXPECT_TRUE(BoardView::IsInRange(23, 23));
}

TEST(Board, DrawOrderFollowsRowAndKind) {
  World w;
  w.Load(Level({B(kSheep, 4, 10), B(kWood, 5, 10), B(kGrass, 6, 10), B(kWolf, 7, 0), B(kRiverH3, 10, 10)}));
  EXPECT_EQ(First(WormType::Sheep)->sprite->sortingOrder, -41);
  EXPECT_EQ(First(WormType::Wood)->sprite->sortingOrder, -40);
  EXPECT_EQ(First(WormType::Grass)->sprite->sortingOrder, -42);
  EXPECT_EQ(First(WormType::Wolf)->sprite->sortingOrder, -11);
  // Rivers keep their template's own order, behind every row.
  EXPECT_LT(First(WormType::River)->sprite->sortingOrder, -100);
}

}  // namespace

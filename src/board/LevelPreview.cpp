/*
 * Fills a holder with a level miniature: the holder is emptied, LevelsMan builds the elements at a
 * nominal height, the used cells get tiles beneath them, and the whole is shifted and scaled into
 * the room. Cell positions depend on LevelsMan's shared gridSize and maxSize, which CreateLevel
 * sets, so the level has to be created before a tile is placed.
 */
#include "board/LevelPreview.h"

#include <algorithm>

#include "board/BoardView.h"
#include "board/LevelsMan.h"
#include "config/ConfigMan.h"
#include "config/GamePrefix.h"
#include "runtime/Engine.h"
#include "runtime/UIBuild.h"

namespace {
using namespace rt;

// The cells a level uses: its elements' footprints with a cell of floor around them, on the board.
struct CellBox {
  int x0, y0, x1, y1;
};
CellBox UsedCells(const LevelConfig& level) {
  // Starts inside out, so the first footprint cell sets all four sides, and a level without
  // footprints keeps x1 below x0.
  CellBox box{level.width, level.height, -1, -1};
  ConfigMan* cm = ConfigMan::Instance();
  for (const BrickConfig& b : level.bricks)
    for (const BrickPos& c : BoardView::Footprint(b.x, b.y, cm->GetElementDetailConfig(b.id)))
      box = {std::min(box.x0, c.x), std::min(box.y0, c.y), std::max(box.x1, c.x), std::max(box.y1, c.y)};
  if (box.x1 < box.x0) return {0, 0, level.width - 1, level.height - 1};
  // A single cell at (0, 3) on an 8 x 10 board gives (0, 2) to (1, 4): the ring of floor is cut
  // off at the board's edge.
  return {std::max(0, box.x0 - 1), std::max(0, box.y0 - 1), std::min(level.width - 1, box.x1 + 1),
          std::min(level.height - 1, box.y1 + 1)};
}
}  // namespace

void BuildLevelPreview(Node* holder, const LevelConfig& level, float previewHeight, Vec2 room) {
  Engine& e = Engine::Get();
  while (holder->ChildCount() > 0) e.Destroy(holder->ChildAt(holder->ChildCount() - 1));
  // The floor goes in first so that the elements draw over it.
  Node* floor = ui::Rect(holder, "floor", ui::kCenter, {0, 0}, {0, 0});
  LevelsMan* levels = LevelsMan::Instance();
  Node* board = levels->CreateLevel(level, previewHeight, holder);
  const Vec2 cell = levels->gridSize;
  const CellBox used = UsedCells(level);
  for (int y = used.y0; y <= used.y1; ++y)
    for (int x = used.x0; x <= used.x1; ++x) {
      // Under each cell's elements, as the preview places them.
      Vec2 p = levels->GetBrickPos(x, y);
      UIImage* tile = ui::Image(floor, "cell", kSquareAtlas, (x + y) % 2 ? "cell_dark" : "cell_light", ui::kCenter, p,
                                {cell.x + 1.5f, cell.y + 1.5f});
      tile->raycastTarget = false;
    }
  const Vec2 low = levels->GetBrickPos(used.x0, used.y0), high = levels->GetBrickPos(used.x1, used.y1);
  const Vec3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, 0};
  floor->localPosition = {-centre.x, -centre.y, 0};
  if (board) board->localPosition = floor->localPosition;
  const Vec2 size{(used.x1 - used.x0 + 1) * cell.x, (used.y1 - used.y0 + 1) * cell.y};
  // The tighter side decides: 240 x 192 units in a room of 120 x 120 give min(0.625, 0.5) = 0.5.
  // The lower bound of 1 avoids dividing by zero when the cells have no size.
  float scale = std::min(room.y / std::max(1.0f, size.y), room.x / std::max(1.0f, size.x));
  holder->localScale = {scale, scale, 1};
}

/*
 * Lays out one level as nodes in the scene and converts between cells, view positions and screen
 * points. SetUp fixes the board's extent, which the geometry depends on, so it comes before
 * LayOutLevel. LayOutLevel builds the floor and fence, then the rules board, then one view per
 * brick. Each view is recorded in elementMap by cell, in elementItemsMap by kind and in levelViews
 * by brick, and these records are updated separately. Floor, fence and grid lines are skipped when
 * there is no renderer.
 */
#include "board/BoardView.h"

#include <algorithm>
#include <cmath>

#include "board/ElementTemplateSet.h"
#include "board/ElementTemplates.h"
#include "board/ElementView.h"
#include "config/ConfigMan.h"
#include "runtime/Camera.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Renderer.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIBuild.h"

// The offsets stay within 0 to -2 because rows are 3 apart in UpdateSortingOrder. Row 4 uses -22
// to -24 and row 5 starts at -25, so kinds of neighbouring rows never mix; an offset of -3 would
// collide with the next row.
int BoardView::SortingOffset(WormType type) {
  switch (type) {
    case WormType::Sheep:
    case WormType::Wolf: return -1;
    case WormType::Grass: return -2;
    default: return 0;
  }
}

void BoardView::SetUp() {
  // The width is fixed and the height follows the level's proportions: 24 by 24 cells give 7.2 by
  // 7.2, and 24 by 20 give 7.2 by 6.
  maxSize = {kBoardWidth, level_.height * kBoardWidth / level_.width};
  gridSize = {kCellSize, kCellSize};
}

// ---- Laying out ---------------------------------------------------------------------------------

void BoardView::LayOutLevel() {
  BuildFloor();
  BuildFence();
  PlaceTopTips();
  ConfigMan* cm = ConfigMan::Instance();
  // The table is filled before the board is made because the board's pieces point into it.
  // Replacing kinds later would leave rulesBoard pointing at old entries.
  kinds = rules::KindTable(cm->wormDetailConfigs);
  rulesBoard = rules::Board::FromLevel(level_, kinds);
  for (const BrickConfig& brick : level_.bricks) {
    ElementDetailConfig* detail = cm->GetElementDetailConfig(brick.id);
    if (!detail) {
      rt::LogError("WormGameScene: level " + std::to_string(level_.id) + " names unknown element kind " +
                   std::to_string(brick.id));
      // The empty entry keeps levelViews[i] matched to level_.bricks[i]; anything reading the list
      // has to allow for null.
      levelViews.push_back(nullptr);
      continue;
    }
    ElementView* view = CreateElement(brick, detail);
    AddElement(detail, view);
    levelViews.push_back(view);
  }
}

void BoardView::PlaceTopTips() {
  if (!woodDetailConfig || !ndGameView) return;
  // The top of the last fence stake, at column 23 of row 24.
  rt::Vec3 lastFence = GetBrickPos(kBoardSize - 1, kBoardSize) + GetBrickOffset(woodDetailConfig);
  lastFence.z = 0;
  double fenceTop = ndGameView->LocalToWorld(lastFence).y + 0.35;
  if (ndTopTips && ndTopUIHint && mCamera) {
    double hintY = mCamera->ScreenToWorld(rt::UILayout::ScreenCenter(ndTopUIHint)).y;
    // The tips are moved by the difference between target and current height, not set to a fixed
    // place, so calling this again after a resize corrects the position instead of adding the full
    // shift again.
    double targetY = (fenceTop + hintY) / 2;
    double currentY = mCamera->ScreenToWorld(rt::UILayout::ScreenCenter(ndTopTips)).y;
    // World units to canvas units through screen pixels (CanvasScale is pixels per canvas unit).
    double canvasPerWorld = mCamera->PixelsPerUnit() / rt::UILayout::CanvasScale();
    // With 100 pixels per world unit and 2 pixels per canvas unit the factor is 50, so a gap of
    // 0.4 world units moves the tips by 20 canvas units.
    ndTopTips->localPosition.y += static_cast<float>((targetY - currentY) * canvasPerWorld);
  }
}

void BoardView::BuildFence() {
  // Stakes outside the storage, in no grid and no list: pictures only, like the floor; a row
  // each, at its row's sorting order.
  if (!woodDetailConfig || !rt::Engine::Get().renderer()) return;
  const rt::Sprite* picture = KindSprite(woodDetailConfig);
  // A negative x scale mirrors the picture.
  const float flip = woodDetailConfig->flip ? -1.0f : 1.0f;
  for (int row : {-1, kBoardSize}) {
    rt::Node* n = rt::Engine::Get().CreateNode(row < 0 ? "ndFenceBottom" : "ndFenceTop", ndGameView);
    auto* fence = n->AddComponent<rt::SpriteGrid>();
    // The same formula as UpdateSortingOrder, which the two outer rows extend at both ends: row -1
    // gets -7 and row 24 gets -82, around the -10 to -81 of rows 0 to 23.
    fence->sortingOrder = SortingOffset(WormType::Wood) - 3 * row - 10;
    for (int col = 0; col < kBoardSize; ++col) {
      rt::Vec3 at = GetBrickPos(col, row) + GetBrickOffset(woodDetailConfig);
      at.z = 0;
      fence->cells.push_back({at, picture, {}, {flip * globalScale, globalScale, globalScale}});
    }
  }
}

void BoardView::BuildFloor() {
  // Pictures only; a run without drawing has no use for them.
  if (!ndFloor || !rt::Engine::Get().renderer()) return;
  if (!ndFloor->GetComponent<rt::CachedLayer>()) ndFloor->AddComponent<rt::CachedLayer>();
  auto* floor = ndFloor->AddComponent<rt::SpriteGrid>();
  floor->sortingOrder = ElementTemplates::kFloorOrder;
  const rt::Sprite* dark = rt::Resources::GetSprite(ElementView::kAtlas, "cell_dark");
  const rt::Sprite* light = rt::Resources::GetSprite(ElementView::kAtlas, "cell_light");
  const rt::Vec2 cell{static_cast<float>(kCellSize), static_cast<float>(kCellSize)};
  // Covers the level's own size, not the whole 24 by 24 storage. Colours alternate by the parity
  // of x + y: (0,0) is dark, (1,0) and (0,1) are light.
  for (int x = 0; x < level_.width; ++x)
    for (int y = 0; y < level_.height; ++y)
      floor->cells.push_back({GetBrickPos(x, y), (x + y) % 2 == 0 ? dark : light, cell});
}

void BoardView::ShowGridLines() {
  if (!ndLineView || gridLineTemplate.empty() || !rt::Engine::Get().renderer()) return;
  if (!ndLineView->GetComponent<rt::CachedLayer>()) ndLineView->AddComponent<rt::CachedLayer>();
  auto line = [&](double cx, double cy, double w, double h) {
    rt::Node* n = rt::Resources::Instantiate(gridLineTemplate, ndLineView);
    if (!n) return;
    n->localScale = {1, 1, 1};
    n->localPosition = {static_cast<float>(cx), static_cast<float>(cy), 0};
    if (auto* sr = n->GetComponentInChildren<rt::SpriteRenderer>())
      sr->drawSize = {static_cast<float>(w), static_cast<float>(h)};
  };
  // Taken as doubles so that h / 2 keeps its half for an odd number of rows.
  const double w = level_.width, h = level_.height;
  // Starting at -1 gives one line more than there are columns, so both edges are drawn. For 24
  // columns x runs from -3.6 to 3.6. With 24 rows each line is centred at 0.3 * 11 - 3.6 - 1 =
  // -1.3 and is 7.2 long.
  for (int c = -1; c <= level_.width - 1; ++c)
    line((c + 1) * kCellSize - maxSize.x / 2, kCellSize * (h / 2 - 1) - maxSize.y / 2 - kBoardDrop, 0.02,
         kCellSize * h);
  // For 24 rows y runs from -4.9 to 2.3, which matches the ends of the vertical lines.
  for (int r = -1; r <= level_.height - 1; ++r)
    line(kCellSize * w / 2 - maxSize.x / 2, r * kCellSize - maxSize.y / 2 - kBoardDrop, kCellSize * w, 0.02);
}

// ---- Cells --------------------------------------------------------------------------------------

rt::Vec3 BoardView::GetBrickPos(int col, int row) const {
  // The result is local to ndGameView. The drop is taken off after the cell rule, and
  // GetClosestBrickPosAtWorld adds it back before the reverse rule; the two must change together.
  const CellPoint<double> p = CellPosition(col, row, gridSize.x, gridSize.y, maxSize.x, maxSize.y);
  return {static_cast<float>(p.x), static_cast<float>(p.y - kBoardDrop), 0};
}

rt::Vec3 BoardView::GetBrickOffset(const ElementDetailConfig* detail) const {
  // A kind without a complete x and y offset sits exactly on its cell.
  if (!detail || detail->offset.size() < 2) return {0, 0, 0};
  const CellPoint<double> o = CellOffset(detail->offset[0], detail->offset[1], gridSize.x, gridSize.y);
  return {static_cast<float>(o.x), static_cast<float>(o.y), 0};
}

// Tests against the storage, so it guards array access. A level may be smaller: with a width of
// 20, column 21 passes here but fails the overload that takes a BrickPos.
bool BoardView::IsInRange(int x, int y) { return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize; }

bool BoardView::IsInRange(const BrickPos& pos) const {
  return pos.x >= 0 && pos.x < level_.width && pos.y >= 0 && pos.y < level_.height;
}

BrickPos BoardView::GetClosestBrickPos(rt::Vec2 touch) const {
  // Without a camera the answer is a cell that both IsInRange checks reject.
  if (!mCamera) return {-1, -1};
  rt::Vec3 world = mCamera->ScreenToWorld(touch);
  return GetClosestBrickPosAtWorld(world.x, world.y);
}

BrickPos BoardView::GetClosestBrickPosAtWorld(double worldX, double worldY) const {
  const CellPoint<int> c = NearestCell(worldX, worldY + kBoardDrop, gridSize.x, gridSize.y, maxSize.x, maxSize.y);
  return {c.x, c.y};
}

rt::Vec2 BoardView::CellToScreen(int col, int row) const {
  rt::Vec3 local = GetBrickPos(col, row);
  rt::Vec3 world = ndGameView ? ndGameView->LocalToWorld(local) : local;
  return mCamera ? mCamera->WorldToScreen(world) : rt::Vec2{};
}

std::vector<BrickPos> BoardView::Footprint(int x, int y, const ElementDetailConfig* detail) {
  // A temporary kind carrying only the size is enough to share the footprint rule with the rules
  // code. A missing detail counts as one cell.
  rules::Kind kind;
  kind.width = detail ? detail->GetWidth() : 1;
  kind.height = detail ? detail->GetHeight() : 1;
  std::vector<BrickPos> cells;
  cells.reserve(static_cast<size_t>(kind.width * kind.height));
  rules::ForEachFootprintCell(x, y, kind, [&](int cx, int cy) { cells.push_back({cx, cy}); });
  return cells;
}

// ---- Element views ------------------------------------------------------------------------------

ElementView* BoardView::CreateElement(const BrickConfig& brick, ElementDetailConfig* detail) {
  const std::string& path = templateSet ? templateSet->GetTemplate(detail->type) : ElementTemplates::kDefault;
  rt::Node* n = rt::Resources::Instantiate(path, ndGameView);
  // A template that cannot be instantiated falls back to the default one, so the brick still gets
  // a view.
  if (!n) n = rt::Resources::Instantiate(ElementTemplates::kDefault, ndGameView);
  n->localScale = {globalScale, globalScale, globalScale};
  n->localPosition = GetBrickPos(brick.x, brick.y) + GetBrickOffset(detail);
  n->localPosition.z = 0;
  ElementView* view = n->GetComponent<ElementView>();
  if (!view) view = n->AddComponent<ElementView>();
  // Only an empty sprite is filled in, so a template that brings its own picture keeps it.
  if (view->sprite && !view->sprite->sprite) view->sprite->sprite = KindSprite(detail);
  view->Init(brick, detail);
  // Enters the view in the cell grid only. The list by kind is filled by AddElement, which the
  // caller has to call as LayOutLevel does.
  SetElementMaps(brick, detail, view);
  // These kinds keep the sorting order of their template; the others are sorted by their anchor
  // row.
  switch (detail->type) {
    case WormType::River:
    case WormType::Bridge:
    case WormType::Raft:
    case WormType::Stone:
    case WormType::Hole: break;
    default: UpdateSortingOrder(view, brick.y);
  }
  return view;
}

const rt::Sprite* BoardView::KindSprite(const ElementDetailConfig* detail) {
  auto it = kindSprites_.find(detail);
  if (it != kindSprites_.end()) return it->second;
  const rt::Sprite* sprite =
      detail->image.empty() ? nullptr : rt::Resources::GetSprite(ElementView::kAtlas, detail->image);
  // A null result is stored too, so a kind without a picture is not looked up again.
  kindSprites_[detail] = sprite;
  return sprite;
}

void BoardView::AddElement(ElementDetailConfig* detail, ElementView* view) {
  elementItemsMap[detail->type].push_back(view);
}

// Does nothing when the kind or the view is not listed. The cells in elementMap keep pointing at
// the view until SetElementMaps or SetElementMap overwrites them.
void BoardView::RemoveElement(ElementDetailConfig* detail, ElementView* view) {
  auto it = elementItemsMap.find(detail->type);
  if (it == elementItemsMap.end()) return;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), view);
  if (found != list.end()) list.erase(found);
}

// A kind with no views yet gets an empty list, so the reference is valid in every case, and it
// stays valid when other kinds are added to the map.
std::vector<ElementView*>& BoardView::GetElementList(WormType type) { return elementItemsMap[type]; }

// Passing a null view clears the footprint. A later view overwrites an earlier one on shared
// cells.
void BoardView::SetElementMaps(const BrickConfig& brick, const ElementDetailConfig* detail, ElementView* view) {
  for (const BrickPos& c : Footprint(brick.x, brick.y, detail)) SetElementMap(c.x, c.y, view);
}

void BoardView::SetElementMap(int x, int y, ElementView* view) {
  // Cells outside the storage are ignored, so a footprint reaching over the edge does no harm
  // here.
  if (IsInRange(x, y)) elementMap[x][y] = view;
}

void BoardView::UpdateSortingOrder(ElementView* view, int row) {
  // The order is stored, not derived while drawing, so it has to be set again when a view changes
  // rows.
  if (view && view->sprite) view->sprite->sortingOrder = SortingOffset(view->type()) - 3 * row - 10;
}

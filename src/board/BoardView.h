#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "config/BoardGeometry.h"
#include "config/ConfigTypes.h"
#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "rules/Board.h"
#include "runtime/Math.h"

namespace rt {
class Camera;
struct Sprite;
class Node;
}  // namespace rt

class ElementView;
class ElementTemplateSet;

// The board of one level on screen: the cell geometry, the element views in their grids and
// lists, their draw order, the floor, the fence and the grid lines.
class BoardView {
 public:
  static constexpr int kBoardSize = rules::kBoardSize;
  template <typename T>
  using Grid = std::array<std::array<T, kBoardSize>, kBoardSize>;
  // A width and height in world units, kept in double precision for the touch-to-cell rule.
  struct Extent {
    double x = 0;
    double y = 0;
  };
  static constexpr double kCellSize = 0.3;
  static constexpr double kBoardWidth = 7.2;
  // The cells sit this far below the centre of the board view.
  static constexpr double kBoardDrop = 1;

  // The level is the scene's, read for its size.
  explicit BoardView(const LevelConfig& level) : level_(level) {}
  BoardView(const BoardView&) = delete;
  BoardView& operator=(const BoardView&) = delete;

  // Sorting offset of a kind within its row.
  static int SortingOffset(WormType type);

  ElementDetailConfig* woodDetailConfig = nullptr;
  float globalScale = 1;
  Extent gridSize{kCellSize, kCellSize};
  Extent maxSize{kBoardWidth, kBoardWidth};

  Grid<ElementView*> elementMap{};
  std::map<WormType, std::vector<ElementView*>> elementItemsMap;
  // The view of each of the level's bricks, in the level's order; none for an unknown kind.
  std::vector<ElementView*> levelViews;
  // The level as the rules lay it out, with the stakes placed so far (its pieces point into
  // `kinds`); built with the views.
  rules::KindTable kinds;
  rules::Board rulesBoard;

  // ---- Views (wired by the scene builder) -----------------------------------------------------
  rt::Camera* mCamera = nullptr;
  ElementTemplateSet* templateSet = nullptr;
  rt::Node* ndGameView = nullptr;
  rt::Node* ndLineView = nullptr;
  rt::Node* ndFloor = nullptr;
  rt::Node* ndTopTips = nullptr;
  rt::Node* ndTopUIHint = nullptr;
  std::string gridLineTemplate;

  // Board geometry from the level's size.
  void SetUp();
  // Floor, fence, the tips between the top UI and the fence, and the level's elements.
  void LayOutLevel();
  void ShowGridLines();

  rt::Vec3 GetBrickPos(int col, int row) const;
  rt::Vec3 GetBrickOffset(const ElementDetailConfig* detail) const;
  static bool IsInRange(int x, int y);
  bool IsInRange(const BrickPos& pos) const;
  BrickPos GetClosestBrickPos(rt::Vec2 touch) const;
  // The cell under a world point (the second half of GetClosestBrickPos).
  BrickPos GetClosestBrickPosAtWorld(double worldX, double worldY) const;
  // Screen point of a cell's centre through the board camera.
  rt::Vec2 CellToScreen(int col, int row) const;
  // Cells covered by a kind anchored at (x, y), inside the storage, columns first.
  static std::vector<BrickPos> Footprint(int x, int y, const ElementDetailConfig* detail);

  ElementView* CreateElement(const BrickConfig& brick, ElementDetailConfig* detail);
  void AddElement(ElementDetailConfig* detail, ElementView* view);
  void RemoveElement(ElementDetailConfig* detail, ElementView* view);
  std::vector<ElementView*>& GetElementList(WormType type);
  void SetElementMaps(const BrickConfig& brick, const ElementDetailConfig* detail, ElementView* view);
  void SetElementMap(int x, int y, ElementView* view);
  void UpdateSortingOrder(ElementView* view, int row);
  // The level's tips midway between the board's fence and the hint above; again after a resize.
  void PlaceTopTips();

 private:
  void BuildFloor();
  void BuildFence();
  const rt::Sprite* KindSprite(const ElementDetailConfig* detail);

  const LevelConfig& level_;
  // Pictures of the kinds on this board, looked up once per scene.
  std::map<const ElementDetailConfig*, const rt::Sprite*> kindSprites_;
};

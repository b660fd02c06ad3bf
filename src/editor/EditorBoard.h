#pragma once
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "board/UndoConfig.h"
#include "config/BoardGeometry.h"
#include "config/ElementDetailConfig.h"
#include "config/LevelConfig.h"
#include "runtime/Component.h"
#include "runtime/InputScript.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

// The board both level editors paint on: cells on the canvas (28 units each, column 0 at the
// left, row 0 at the bottom), the placed elements in placement order with one view each, and the
// undo records of every change. A touch that begins off the user-interface controls paints the
// selected element at each cell it passes; painting over a cell replaces its element unless the
// painted one may overlap.
class EditorBoard : public rt::Component, public rt::TouchableBoard {
 public:
  static constexpr float kCellSize = 28;
  static constexpr float kBoardWidth = kMaxBoardSize * kCellSize;

  // What a touch does: paint `selected` (mirrored when flip is 1), or erase when `erasing`.
  ElementDetailConfig* selected = nullptr;
  int flip = 0;
  bool erasing = false;
  // A stroke also paints the cells between two samples of the touch (the players' screen).
  bool fillGaps = false;
  // False while the screen must not take touches (a confirmation is open).
  std::function<bool()> acceptsTouches;
  // After every change of the placed elements.
  std::function<void()> onChanged;

  int width = kMaxBoardSize;
  int height = kMaxBoardSize;
  rt::Vec2 maxSize{kBoardWidth, kBoardWidth};
  std::vector<BrickConfig> bricksList;
  std::vector<rt::Node*> brickViews;
  std::vector<UndoConfig> undoList;

  // Sets the geometry, the floor and the grid lines; the placed elements stay.
  void SetSize(int w, int h);
  // The cell under a screen point (any cell, on the board or not).
  BrickPos CellAt(rt::Vec2 screen) const;
  // Centre of a cell in the board's own space (origin at its centre).
  rt::Vec2 CellCenter(int col, int row) const;
  bool IsOnBoard(BrickPos cell) const;

  // What a touch at the screen point does; false when nothing changed.
  bool TryAddBrick(rt::Vec2 screen);
  // Paints (or erases) one cell as a touch would.
  bool PaintCell(BrickPos cell);
  void AddBrick(BrickPos cell, bool undo, const BrickConfig& record);
  // Removes the cell's first element that overlaps as the selected element does (and, for an
  // overlap element, has its id); recorded for undo unless `undo`. False when there is none.
  bool RemoveBrick(BrickPos cell, bool undo);
  // Removes the last placed element covering the cell, recorded for undo.
  bool EraseCell(BrickPos cell);

  // The newest record, or every record of the newest stroke; what was undone can be redone
  // until the next change.
  void Undo();
  void UndoStroke();
  void RedoStroke();
  bool CanUndo() const { return !undoList.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Every element and view goes; `record` makes it one undoable stroke, otherwise the records stay
  // as they are.
  void ClearBricks(bool record = false);
  // Replaces the placed elements (no records).
  void SetBricks(const std::vector<BrickConfig>& bricks);

  void Start() override;
  void Update(float deltaSeconds) override;

  bool BoardReady() const override { return started_; }
  std::optional<rt::InputScript::Board> BoardOnScreen() const override;

 private:
  struct Stroke {
    std::optional<BrickPos> last;
  };
  void Changed();
  void BeginStroke();
  void Record(const UndoConfig& record);
  // Applies a record forwards (redo) or backwards (undo).
  void Apply(const UndoConfig& record, bool backwards);
  bool RemoveExact(BrickPos cell, const BrickConfig& record);
  void RemoveAt(size_t index);
  rt::Node* CreateView(const BrickConfig& record, const ElementDetailConfig* detail);
  bool FitsOnBoard(BrickPos cell, const ElementDetailConfig* detail) const;
  void PaintTo(Stroke& stroke, BrickPos cell);

  bool started_ = false;
  int stroke_ = 0;
  std::vector<int> undoStrokes_;  // the stroke of each undo record
  std::vector<std::vector<UndoConfig>> redo_;
  std::map<int, Stroke> touches_;  // finger -> its stroke
  rt::Node* ndFloor_ = nullptr;
  rt::Node* ndLines_ = nullptr;
  rt::Node* ndBricks_ = nullptr;
};

/*
 * Lets touches paint and erase level elements on a grid, and keeps the history that undoes and
 * redoes those edits. Update turns touches into strokes, PaintTo turns a stroke into cells, and
 * PaintCell adds, replaces or erases elements. bricksList and brickViews share indices, as do
 * undoList and undoStrokes_, so each pair must change together. Edits go through Record, which
 * drops the redo history; Undo, UndoStroke and RedoStroke use Apply, which changes the board
 * without recording. SetSize creates the layers that hold floor, lines and element views, and
 * CreateView calls it if they do not exist yet.
 */
#include "editor/EditorBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/ElementView.h"
#include "config/ConfigMan.h"
#include "runtime/Engine.h"
#include "runtime/EventSystem.h"
#include "runtime/Input.h"
#include "runtime/UIBuild.h"
#include "services/DialogManager.h"

namespace {
using namespace rt;

const Color kGridLine = Color::Rgb(58, 45, 42, 70);

// The element of a record, or none for an id the table does not have.
ElementDetailConfig* Detail(int id) { return ConfigMan::Instance()->GetElementDetailConfig(id); }

bool Overlaps(const ElementDetailConfig* d) { return d && d->overlap; }

// Cells of a straight line from a to b, both included.
std::vector<BrickPos> Line(BrickPos a, BrickPos b) {
  std::vector<BrickPos> cells;
  // Integer line stepping: err tracks the drift from the ideal line, and dy is kept negative. Both
  // tests below can pass in one round, giving a diagonal step: from (0,0) to (2,1) the cells are
  // (0,0), (1,1) and (2,1).
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1, err = dx + dy;
  for (BrickPos c = a;;) {
    cells.push_back(c);
    if (c == b) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      c.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      c.y += sy;
    }
  }
  return cells;
}
}  // namespace

// ---- Geometry -----------------------------------------------------------------------------------

void EditorBoard::SetSize(int w, int h) {
  // The lower bound of 1 also keeps the division by width below valid.
  width = std::clamp(w, 1, kMaxBoardSize);
  height = std::clamp(h, 1, kMaxBoardSize);
  maxSize = {kBoardWidth, height * kBoardWidth / width};
  if (auto* rect = node()->GetComponent<RectTransform>()) rect->sizeDelta = maxSize;
  Engine& e = Engine::Get();
  // Floor, lines and elements in that drawing order; the floor and lines are made anew.
  if (!ndFloor_) {
    ndFloor_ = ui::Fill(node(), "ndFloor");
    ndLines_ = ui::Fill(node(), "ndLineView");
    if (!ndBricks_) ndBricks_ = ui::Fill(node(), "ndBricks");
  }
  for (Node* holder : {ndFloor_, ndLines_}) {
    std::vector<Node*> old;
    // The children are copied to a list first, so destroying them cannot disturb the container
    // being walked.
    for (const auto& c : holder->children()) old.push_back(c.get());
    for (Node* c : old) e.Destroy(c);
  }
  // Floor tiles are made only when there is a renderer; the layers and grid lines are made
  // regardless.
  if (e.renderer())
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) {
        Vec2 c = CellCenter(x, y);
        UIImage* tile = ui::Image(ndFloor_, "cell", ElementView::kAtlas, (x + y) % 2 == 0 ? "cell_dark" : "cell_light",
                                  ui::kCenter, c, {kCellSize, kCellSize});
        tile->raycastTarget = false;
      }
  // Starting at -1 gives width + 1 lines, so both outer edges get one.
  for (int col = -1; col < width; ++col)
    ui::Solid(ndLines_, "line", kGridLine, ui::kCenter, {(col + 1) * kCellSize - kBoardWidth / 2, 0},
              {2, kCellSize * height})
        ->raycastTarget = false;
  for (int row = -1; row < height; ++row)
    ui::Solid(ndLines_, "line", kGridLine, ui::kCenter, {0, (row + 1) * kCellSize - maxSize.y / 2},
              {kCellSize * width, 2})
        ->raycastTarget = false;
}

Vec2 EditorBoard::CellCenter(int col, int row) const {
  return {(col + 0.5f) * kCellSize - kBoardWidth / 2, (row + 0.5f) * kCellSize - maxSize.y / 2};
}

BrickPos EditorBoard::CellAt(Vec2 screen) const {
  Vec2 p = UILayout::FrameOf(node()).toCanvas.Inverse().Apply(UILayout::ScreenToCanvas(screen));
  // Nearest whole number, a half going to the even neighbour.
  double col = std::nearbyint((p.x + kBoardWidth / 2.0) / kCellSize - 0.5);
  // Centres lie half a cell in, hence the 0.5: a point 42 units above the bottom edge gives 42 /
  // 28 - 0.5 = 1, the centre of row 1.
  double row = std::nearbyint((p.y + maxSize.y / 2.0) / kCellSize - 0.5);
  // Clamped before the cast because converting a double outside the range of int is undefined. The
  // result may still be off the board, so callers test it.
  return {static_cast<int>(std::clamp(col, -1e6, 1e6)), static_cast<int>(std::clamp(row, -1e6, 1e6))};
}

bool EditorBoard::IsOnBoard(BrickPos c) const { return c.x >= 0 && c.x < width && c.y >= 0 && c.y < height; }

bool EditorBoard::FitsOnBoard(BrickPos cell, const ElementDetailConfig* detail) const {
  const int w = detail->GetWidth(), h = detail->GetHeight();
  // Two opposite corners are enough for a rectangle. Width 3 at column 5 spans 4 to 6; width 2
  // spans 4 to 5, the extra cell lying on the left.
  return IsOnBoard({cell.x - w / 2, cell.y - h / 2}) && IsOnBoard({cell.x - w / 2 + w - 1, cell.y - h / 2 + h - 1});
}

std::optional<InputScript::Board> EditorBoard::BoardOnScreen() const {
  if (!node()->activeInHierarchy()) return std::nullopt;
  return InputScript::Board{
      width, height, [this](int x, int y) {
        return UILayout::CanvasToScreen(UILayout::FrameOf(node()).toCanvas.Apply(CellCenter(x, y)));
      }};
}

// ---- Touches ------------------------------------------------------------------------------------

void EditorBoard::Start() { started_ = true; }

void EditorBoard::Update(float /*deltaSeconds*/) {
  const bool open = !(DialogManager::HasInstance() && DialogManager::Instance()->HasDialog()) &&
                    (!acceptsTouches || acceptsTouches());
  if (!open) {
    // Forgetting the strokes means a finger still down when the board reopens paints nothing until
    // it begins a new touch.
    touches_.clear();
    return;
  }
  const Input& input = Engine::Get().input();
  for (const Touch& t : input.touches()) {
    auto it = touches_.find(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        // A touch that begins on a control gets no entry in touches_, so its later moves and its
        // end are ignored too.
        if (EventSystem::IsPointerOverUI(input.touchSupported() ? t.fingerId : -1)) break;
        // The stroke number is raised once here. With the finger then in touches_, PaintCell does
        // not start another, and the whole drag undoes as one.
        BeginStroke();
        it = touches_.emplace(t.fingerId, Stroke{}).first;
        PaintTo(it->second, CellAt(t.position));
        break;
      case TouchPhase::Moved:
        if (it != touches_.end()) PaintTo(it->second, CellAt(t.position));
        break;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        if (it != touches_.end()) {
          // The last position is painted before the entry is erased; with touches_ empty,
          // PaintCell would count it as a separate stroke.
          PaintTo(it->second, CellAt(t.position));
          touches_.erase(it);
        }
        break;
      case TouchPhase::Stationary: break;
    }
  }
}

void EditorBoard::PaintTo(Stroke& stroke, BrickPos cell) {
  if (fillGaps && stroke.last && !(*stroke.last == cell)) {
    // The line includes its starting cell, which the previous sample already handled, so that one
    // is skipped.
    for (const BrickPos& c : Line(*stroke.last, cell))
      if (!(c == *stroke.last)) PaintCell(c);
  } else {
    PaintCell(cell);
  }
  stroke.last = cell;
}

bool EditorBoard::TryAddBrick(Vec2 screen) { return PaintCell(CellAt(screen)); }

// ---- Painting -----------------------------------------------------------------------------------

bool EditorBoard::PaintCell(BrickPos cell) {
  if (!IsOnBoard(cell)) return false;
  // A call from outside any touch becomes a stroke of its own.
  if (touches_.empty()) BeginStroke();
  if (erasing) return EraseCell(cell);
  if (!selected || !FitsOnBoard(cell, selected)) return false;
  // The same kind already anchored here blocks painting, even with another flip. This keeps a
  // finger moving within one cell from piling up elements and records.
  for (const BrickConfig& b : bricksList)
    if (b.x == cell.x && b.y == cell.y && b.id == selected->id) return false;
  // Replacing makes two records, a removal and an addition, in the same stroke: UndoStroke reverts
  // both, Undo only the addition.
  if (!selected->overlap) RemoveBrick(cell, false);
  AddBrick(cell, false, BrickConfig{cell.x, cell.y, selected->id, flip});
  return true;
}

void EditorBoard::AddBrick(BrickPos cell, bool undo, const BrickConfig& record) {
  BrickConfig b = record;
  b.x = cell.x;
  b.y = cell.y;
  bricksList.push_back(b);
  brickViews.push_back(CreateView(b, Detail(b.id)));
  if (!undo) Record({true, cell, b});
  Changed();
}

bool EditorBoard::RemoveBrick(BrickPos cell, bool undo) {
  // With nothing selected this is false, so only elements that do not overlap can be removed.
  const bool overlap = Overlaps(selected);
  for (size_t i = 0; i < bricksList.size(); ++i) {
    const BrickConfig& b = bricksList[i];
    if (b.x != cell.x || b.y != cell.y) continue;
    ElementDetailConfig* d = Detail(b.id);
    if (Overlaps(d) != overlap || (overlap && (!selected || b.id != selected->id))) continue;
    // A copy is needed because b refers into bricksList, from which RemoveAt erases.
    const BrickConfig removed = b;
    RemoveAt(i);
    if (!undo) Record({false, cell, removed});
    Changed();
    return true;
  }
  return false;
}

bool EditorBoard::EraseCell(BrickPos cell) {
  // Walks from the newest element down; testing i before decrementing ends the unsigned loop at
  // zero without wrapping.
  for (size_t i = bricksList.size(); i-- > 0;) {
    const BrickConfig b = bricksList[i];
    ElementDetailConfig* d = Detail(b.id);
    bool covers = b.x == cell.x && b.y == cell.y;
    if (!covers && d) {
      const int w = d->GetWidth(), h = d->GetHeight();
      // Same footprint as in FitsOnBoard: width 2 anchored at column 5 starts at 5 - 1 = 4 and
      // covers 4 and 5. An id without a table entry covers just its anchor.
      const int x0 = b.x - w / 2, y0 = b.y - h / 2;
      covers = cell.x >= x0 && cell.x < x0 + w && cell.y >= y0 && cell.y < y0 + h;
    }
    if (!covers) continue;
    RemoveAt(i);
    Record({false, {b.x, b.y}, b});
    Changed();
    return true;
  }
  return false;
}

bool EditorBoard::RemoveExact(BrickPos cell, const BrickConfig& record) {
  // Of several equal elements the newest goes. Nothing is recorded, since this serves Apply.
  for (size_t i = bricksList.size(); i-- > 0;)
    if (bricksList[i] == record && bricksList[i].x == cell.x && bricksList[i].y == cell.y) {
      RemoveAt(i);
      return true;
    }
  return false;
}

void EditorBoard::RemoveAt(size_t index) {
  // The view is destroyed while its index is still valid; then both lists lose the same index to
  // stay aligned.
  if (brickViews[index]) Engine::Get().Destroy(brickViews[index]);
  bricksList.erase(bricksList.begin() + static_cast<std::ptrdiff_t>(index));
  brickViews.erase(brickViews.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---- Undo ---------------------------------------------------------------------------------------

void EditorBoard::BeginStroke() { ++stroke_; }

void EditorBoard::Record(const UndoConfig& record) {
  undoList.push_back(record);
  undoStrokes_.push_back(stroke_);
  // A new edit makes the undone groups obsolete, so they can no longer be redone.
  redo_.clear();
}

void EditorBoard::Apply(const UndoConfig& r, bool backwards) {
  // Undoing an addition removes that very element; undoing a removal puts it back.
  if (r.add == backwards) {
    // Reached when an addition is undone or a removal is redone; the other two cases put the
    // element back.
    if (RemoveExact(r.pos, r.config)) Changed();
  } else {
    BrickConfig b = r.config;
    bricksList.push_back(b);
    brickViews.push_back(CreateView(b, Detail(b.id)));
    Changed();
  }
}

void EditorBoard::Undo() {
  if (undoList.empty()) return;
  UndoConfig r = undoList.back();
  undoList.pop_back();
  undoStrokes_.pop_back();
  Apply(r, true);
  // Kept as a group of one, so RedoStroke can treat it like an undone stroke.
  redo_.push_back({r});
}

void EditorBoard::UndoStroke() {
  if (undoList.empty()) return;
  const int stroke = undoStrokes_.back();
  std::vector<UndoConfig> undone;
  while (!undoList.empty() && undoStrokes_.back() == stroke) {
    // The group is collected newest first, which is why RedoStroke walks it in reverse to replay
    // the edits in their first order.
    undone.push_back(undoList.back());
    undoList.pop_back();
    undoStrokes_.pop_back();
    Apply(undone.back(), true);
  }
  redo_.push_back(std::move(undone));
}

void EditorBoard::RedoStroke() {
  if (redo_.empty()) return;
  std::vector<UndoConfig> group = std::move(redo_.back());
  redo_.pop_back();
  // The redone records get a fresh stroke number, so UndoStroke takes them back together. They are
  // pushed directly because Record would clear the remaining redo groups.
  BeginStroke();
  for (auto it = group.rbegin(); it != group.rend(); ++it) {
    Apply(*it, false);
    undoList.push_back(*it);
    undoStrokes_.push_back(stroke_);
  }
}

void EditorBoard::ClearBricks(bool record) {
  if (record && !bricksList.empty()) {
    BeginStroke();
    // Recorded from last to first: undo takes records from the back, so the elements return in
    // their old placement order.
    for (size_t i = bricksList.size(); i-- > 0;) Record({false, {bricksList[i].x, bricksList[i].y}, bricksList[i]});
  }
  for (Node* v : brickViews)
    if (v) Engine::Get().Destroy(v);
  bricksList.clear();
  brickViews.clear();
  Changed();
}

void EditorBoard::SetBricks(const std::vector<BrickConfig>& bricks) {
  for (Node* v : brickViews)
    if (v) Engine::Get().Destroy(v);
  // Views are rebuilt in list order to restore the shared indices; the undo and redo history is
  // left as it was.
  bricksList = bricks;
  brickViews.clear();
  for (const BrickConfig& b : bricksList) brickViews.push_back(CreateView(b, Detail(b.id)));
  Changed();
}

void EditorBoard::Changed() {
  if (onChanged) onChanged();
}

// ---- Views --------------------------------------------------------------------------------------

Node* EditorBoard::CreateView(const BrickConfig& record, const ElementDetailConfig* detail) {
  // Elements can be placed before SetSize was called; this creates the layer the view is attached
  // to.
  if (!ndFloor_) SetSize(width, height);
  Vec2 at = CellCenter(record.x, record.y);
  if (detail && detail->offset.size() >= 2) {
    const CellPoint<float> o = CellOffset(detail->offset[0], detail->offset[1], kCellSize, kCellSize);
    at = at + Vec2{o.x, o.y};
  }
  const float w = detail ? detail->GetWidth() * kCellSize : kCellSize;
  const float h = detail ? detail->GetHeight() * kCellSize : kCellSize;
  UIImage* image =
      ui::Image(ndBricks_, "brick", ElementView::kAtlas, detail ? detail->image : "", ui::kCenter, at, {w, h});
  image->raycastTarget = false;
  // A flip in the table and one in the record do not cancel out: either or both mirror the image
  // once.
  if ((detail && detail->flip) || record.f > 0) image->node()->localScale = {-1, 1, 1};
  // Elements that may overlap are drawn at 0.6 opacity, so what lies beneath them stays visible.
  image->color = Color(1, 1, 1, Overlaps(detail) ? 0.6f : 1.0f);
  return image->node();
}

/*
 * Shows a long list or grid with a small set of cells that move between items as it scrolls.
 * Layout sets the content height from the row count; UpdateCells works out which indices are
 * wanted, parks the cells outside that range and fills the gaps with parked or newly built ones,
 * which Place positions. A cell is in either live_ or parked_. The laid values record what the
 * last Layout used, so Start, Update and ScrollToIndex can tell when it is stale.
 */
#include "runtime/UIRecycleList.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/Node.h"
#include "runtime/UIBuild.h"
#include "runtime/UIScrollView.h"
#include "runtime/UITransform.h"

namespace rt {

void UIRecycleList::Awake() {
  scroll_ = node()->GetComponent<UIScrollView>();
  if (!scroll_) scroll_ = node()->AddComponent<UIScrollView>();
  scroll_->vertical = true;
  scroll_->horizontal = false;
  if (!scroll_->content) scroll_->content = Engine::Get().CreateNode("Content", node());
  Node* content = scroll_->content;
  auto* rt = content->GetComponent<RectTransform>();
  if (!rt) rt = content->AddComponent<RectTransform>();
  // As wide as the view, hanging from its top edge.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, 0};
  content->localPosition = {0, 0, 0};
  // The hook captures this object, so OnDestroy has to clear it before the list goes away.
  scroll_->moved_ = [this] { UpdateCells(false); };
}

void UIRecycleList::Start() {
  if (laidCount_ != itemCount || laidColumns_ != columns || !(laidSize_ == itemSize)) Layout();
  UpdateCells(false);
}

void UIRecycleList::Update(float) {
  if (laidCount_ != itemCount || laidColumns_ != columns || !(laidSize_ == itemSize)) {
    Layout();
    // Live cells are re-bound too, because a new size or column count moves items that already
    // have a cell.
    UpdateCells(true);
  }
}

void UIRecycleList::OnDestroy() {
  if (scroll_) scroll_->moved_ = nullptr;
}

int UIRecycleList::rowCount() const {
  int cols = std::max(1, columns);
  // Rounds up so a partly filled row counts: 10 items in 3 columns give 12 / 3 = 4 rows.
  return itemCount <= 0 ? 0 : (itemCount + cols - 1) / cols;
}

// Only the three values stored here are watched for changes; after a change of spacing or padding,
// call Refresh.
void UIRecycleList::Layout() {
  laidCount_ = itemCount;
  laidColumns_ = columns;
  laidSize_ = itemSize;
  int rows = rowCount();
  float h = padding.top + padding.bottom + rows * itemSize.y + std::max(0, rows - 1) * spacing.y;
  scroll_->content->GetComponent<RectTransform>()->sizeDelta.y = h;
}

void UIRecycleList::Refresh() {
  Layout();
  UpdateCells(true);
}

// With 2 columns of 100x50 items, spacing 10, no padding and a content width of 300, the grid is
// 210 wide and starts at 45. Item 3 is in row 1, column 1, so its centre is (205, -85).
Vec2 UIRecycleList::ItemCenter(int index) const {
  int cols = std::max(1, columns);
  int row = index / cols, col = index % cols;
  float contentW = scroll_->contentRect().w;
  float gridW = cols * itemSize.x + (cols - 1) * spacing.x;
  float avail = contentW - padding.left - padding.right;
  float x0 = padding.left + std::max(0.0f, (avail - gridW) / 2);  // a narrow grid is centred
  return {x0 + col * (itemSize.x + spacing.x) + itemSize.x / 2,
          -(padding.top + row * (itemSize.y + spacing.y) + itemSize.y / 2)};
}

void UIRecycleList::Place(Node* cell, int index) {
  auto* rt = cell->GetComponent<RectTransform>();
  if (!rt) rt = cell->AddComponent<RectTransform>();
  // Anchored to the content's top-left corner, the point from which ItemCenter measures.
  rt->SetAnchor({0, 1});
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = itemSize;
  Vec2 c = ItemCenter(index);
  cell->localPosition = {c.x, c.y, 0};
}

void UIRecycleList::UpdateCells(bool rebindAll) {
  if (!scroll_ || !scroll_->content) return;
  Rect v = scroll_->viewRect(), c = scroll_->contentRect();
  float scrolled = (c.y + c.h) - (v.y + v.h);  // how far the content's top is above the view's
  // At least 1, so zero-sized items do not cause a division by zero.
  float pitch = std::max(1.0f, itemSize.y + spacing.y);
  int rows = rowCount();
  int cols = std::max(1, columns);
  // With rows of 100, no spacing or padding, a view 250 high and scrolled = 150, first is 1 and
  // last is 4: rows 1 to 3 are in view and row 4 is the spare.
  int first = static_cast<int>(std::floor((scrolled - padding.top - itemSize.y) / pitch)) + 1;
  int last = static_cast<int>(std::ceil((scrolled + v.h - padding.top) / pitch)) - 1 + 1;  // one row more
  first = std::max(first, 0);
  last = std::min(last, rows - 1);
  // The last row may be short, so hi stops at the last item.
  int lo = first * cols, hi = std::min(itemCount - 1, (last + 1) * cols - 1);
  if (first > last) lo = 0, hi = -1;

  // Parking comes before filling, so cells that just left the range can be reused in the same
  // pass.
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->first < lo || it->first > hi) {
      it->second->SetActive(false);
      parked_.push_back(it->second);
      it = live_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = lo; i <= hi; ++i) {
    auto it = live_.find(i);
    if (it != live_.end()) {
      if (rebindAll) {
        Place(it->second, i);
        if (binder) binder(it->second, i);
      }
      continue;
    }
    Node* cell = nullptr;
    if (!parked_.empty()) {
      cell = parked_.back();
      parked_.pop_back();
      cell->SetActive(true);
    } else {
      cell = builder ? builder(scroll_->content) : Engine::Get().CreateNode("Cell", scroll_->content);
      // An item whose builder returns null stays without a cell and is tried again on the next
      // pass.
      if (!cell) continue;
      ++created_;
    }
    live_[i] = cell;
    Place(cell, i);
    if (binder) binder(cell, i);
  }
}

void UIRecycleList::ScrollToIndex(int index) {
  // The content height has to be current before scrolling, as it decides how far the content can
  // move.
  if (laidCount_ != itemCount || laidColumns_ != columns || !(laidSize_ == itemSize)) Layout();
  if (itemCount <= 0) return;
  index = std::clamp(index, 0, itemCount - 1);
  Rect v = scroll_->viewRect(), c = scroll_->contentRect();
  float itemY = c.y + c.h + ItemCenter(index).y;
  // Moves the content by the gap between the two centres: with the view's centre at 0 and the item
  // at -300, it goes up by 300.
  scroll_->ScrollBy({0, (v.y + v.h / 2) - itemY});
  UpdateCells(false);
}

Node* UIRecycleList::CellAt(int index) const {
  auto it = live_.find(index);
  return it == live_.end() ? nullptr : it->second;
}

int UIRecycleList::IndexOf(const Node* cell) const {
  for (auto& [i, n] : live_)
    if (n == cell) return i;
  return -1;
}

namespace ui {
UIRecycleList* RecycleList(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, int itemCount,
                           Vec2 itemSize, int columns, std::function<Node*(Node*)> builder,
                           std::function<void(Node*, int)> binder) {
  Node* view = Rect(parent, name, anchor, pos, size);
  auto* list = view->AddComponent<UIRecycleList>();
  list->itemCount = itemCount;
  list->itemSize = itemSize;
  list->columns = columns;
  list->builder = std::move(builder);
  list->binder = std::move(binder);
  // Creates the first cells right away instead of waiting for Start. Layout uses scroll_
  // unchecked, so Awake must have run by this point.
  list->Refresh();
  return list;
}
}  // namespace ui

}  // namespace rt

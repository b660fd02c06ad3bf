#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Node;
class UIScrollView;

// A long vertical list (columns == 1) or grid (columns > 1) over a UIScrollView on the same
// node. Only the rows in view and one more have cells; as the content scrolls, cells that leave
// are parked and handed to the rows that come in, re-bound to their new index.
class UIRecycleList : public Component {
 public:
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };

  int itemCount = 0;
  Vec2 itemSize{600, 120};  // every cell is given this size
  int columns = 1;
  Vec2 spacing{0, 0};  // between columns (x) and rows (y)
  Padding padding;
  // Makes a cell under `parent`; binds a cell to an item index.
  std::function<Node*(Node* parent)> builder;
  std::function<void(Node* cell, int index)> binder;

  // Adds the scroll view (and its content) when the node has none.
  void Awake() override;
  void Start() override;
  void Update(float deltaSeconds) override;
  void OnDestroy() override;

  // Lays the content out again and re-binds every live cell (after the items changed).
  // A change of itemCount, columns or itemSize is noticed on the next frame by itself.
  void Refresh();
  // Scrolls so that this item's row sits in the middle of the view, as far as the edges allow.
  void ScrollToIndex(int index);

  UIScrollView* scrollView() const { return scroll_; }
  int rowCount() const;
  // Live cells by item index.
  const std::map<int, Node*>& cells() const { return live_; }
  Node* CellAt(int index) const;
  int IndexOf(const Node* cell) const;  // -1 when it is not a live cell
  int createdCount() const { return created_; }
  // Centre of an item's cell from the content's top-left corner (y up, so below is negative).
  Vec2 ItemCenter(int index) const;

 private:
  void Layout();
  void UpdateCells(bool rebindAll);
  void Place(Node* cell, int index);

  UIScrollView* scroll_ = nullptr;
  std::map<int, Node*> live_;
  std::vector<Node*> parked_;
  int created_ = 0;
  int laidCount_ = -1, laidColumns_ = -1;
  Vec2 laidSize_;
};

namespace ui {
// A clipped, vertically scrolling list of `itemCount` items at `size`.
UIRecycleList* RecycleList(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, int itemCount,
                           Vec2 itemSize, int columns, std::function<Node*(Node*)> builder,
                           std::function<void(Node*, int)> binder);
}  // namespace ui

}  // namespace rt

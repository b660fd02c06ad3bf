#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/EventSystem.h"
#include "runtime/Math.h"

namespace rt {

class Node;

// A viewport (this node, clipped to its rectangle) over a larger `content` child that a touch
// drags around. Let go, the content keeps its speed and slows down; pulled past an edge it
// springs back. All motion runs on the game clock and ends the same whatever the frame size.
// Buttons inside still click on a tap; a touch that moves becomes a drag (EventSystem).
class UIScrollView : public Component, public UIDragHandler, public UIWheelHandler {
 public:
  enum class Movement { Elastic, Clamped };
  // Viewport units one notch of the mouse wheel scrolls.
  float wheelStep = 150;

  Node* content = nullptr;  // a direct child; its rectangle is the scrollable area
  bool horizontal = false;
  bool vertical = true;
  Movement movement = Movement::Elastic;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed kept after one second of coasting
  float elasticity = 0.1f;          // seconds; how soft the spring back from an edge is
  // Called with normalizedPosition() whenever the content moves.
  std::function<void(Vec2)> onValueChanged;

  void Awake() override;
  void Update(float deltaSeconds) override;
  void OnBeginDrag(Vec2 screen) override;
  void OnDrag(Vec2 screen, Vec2 screenDelta) override;
  void OnEndDrag(Vec2 screen) override;
  // The wheel scrolls by wheelStep a notch, within the edges; on a view that scrolls only
  // sideways the up-down wheel scrolls it too.
  bool OnWheel(Vec2 screen, Vec2 notches) override;

  // 0..1 per axis: x 0 shows the left edge, y 1 shows the top edge. Content no larger than the
  // viewport on an axis sits at its left / top and reads 0 / 1 there.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);

  // Moves the content so that this descendant of it sits in the middle of the viewport, as far
  // as the edges allow. Stops any motion.
  void ScrollTo(const Node* child);
  // Moves the content by `delta` viewport units, kept within the edges. Stops any motion.
  void ScrollBy(Vec2 delta);
  void StopMovement();

  Vec2 velocity() const { return velocity_; }  // viewport units per second
  bool isDragging() const { return dragging_; }
  // The viewport's and the content's rectangles in the viewport's local units (y up).
  Rect viewRect() const;
  Rect contentRect() const;

 private:
  struct Sample {
    int64_t micros;
    Vec2 pos;
  };
  bool Axis(int a) const { return a == 0 ? horizontal : vertical; }
  float Pos(int a) const;
  void SetPos(int a, float v);
  // Range of the content's local position on an axis that keeps it within the viewport.
  void Range(int a, float* lo, float* hi) const;
  void DragTo(Vec2 screen);
  void Coast(int a, float dt);
  void Notify();

  friend class UIRecycleList;
  std::function<void()> moved_;  // the list on top re-binds its cells as the content moves

  bool dragging_ = false;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 velocity_;
  std::vector<Sample> samples_;
  bool notified_ = false;
  Vec2 lastNotified_;
};

namespace ui {
// A clipped viewport with a "Content" child of `contentSize` whose top-left corner starts at the
// viewport's top-left corner. Scrolls vertically; set `horizontal` on the result for the other axis.
UIScrollView* ScrollView(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 contentSize);
}  // namespace ui

}  // namespace rt

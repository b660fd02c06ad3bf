#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/Math.h"
#include "runtime/UIScrollView.h"

// A horizontal scroll view that snaps to whole pages: one child of `content` per page, each as
// wide as the view. Let go, it glides to the page nearest to where the swipe was heading.
// Horizontal, without inertia and clamped at the edges unless the view sets otherwise.
class PageView : public rt::UIScrollView {
 public:
  PageView();

  // A page view with a "Content" child as large as the view, its top-left corner at the view's.
  // Fill the content with pages, then call OnStart.
  static PageView* Create(rt::Node* parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 size);

  rt::UIScrollView* rect = nullptr;  // the scroll view: this one
  std::vector<float> posList;        // normalised horizontal position of each page
  int currentPageIndex = -1;
  std::function<void(int)> OnPageChanged;
  float targethorizontal = 0;
  bool isDrag = false;
  bool stopMove = true;
  float smooting = 4;
  // How far past the release point a swipe carries: its travel times this is added.
  float sensitivity = 1;
  float startTime = 0;  // glide time so far
  float startDragHorizontal = 0;

  // After the pages are in: widens the content to one view width per page and appends each
  // page's position to posList. Once per screen.
  void OnStart();

  void OnBeginDrag(rt::Vec2 screen) override;
  void OnEndDrag(rt::Vec2 screen) override;
  void Update(float deltaSeconds) override;
  // A notch down (or right) glides to the next page, up (or left) to the one before.
  bool OnWheel(rt::Vec2 screen, rt::Vec2 notches) override;

  // Jumps to a page at once; outside 0..pages-1 nothing happens.
  void pageTo(int index);
  // Stores the index and tells OnPageChanged, without moving.
  void SetPageIndex(int index);
  int GetMaxPageCount() const { return static_cast<int>(posList.size()); }

 private:
  void ChangePage(int index);
  int64_t glideMicros_ = 0;  // frame times summed exactly
  float wheelNotches_ = 0;   // a touchpad's fractions of a notch, until they make one
};

/*
 * Implements page snapping on top of a scroll view, with pages mapped to normalised positions from
 * 0 to 1. OnStart sizes the content and fills posList, which the drag, wheel and jump handlers
 * need to find a page. Releasing a drag or turning the wheel picks a target and clears stopMove;
 * Update then glides there and sets stopMove again.
 */
#include "services/PageView.h"

#include <algorithm>
#include <cmath>

#include "runtime/Node.h"
#include "runtime/UIBuild.h"
#include "runtime/UITransform.h"

namespace {
// Page positions closer than this count as equally near.
constexpr float kTie = 1e-4f;
}  // namespace

PageView::PageView() {
  horizontal = true;
  vertical = false;
  inertia = false;
  movement = Movement::Clamped;
  rect = this;
}

PageView* PageView::Create(rt::Node* parent, const std::string& name, rt::Vec2 anchor, rt::Vec2 pos, rt::Vec2 size) {
  rt::Node* view = rt::ui::Rect(parent, name, anchor, pos, size);
  auto* pv = view->AddComponent<PageView>();
  rt::Node* content = rt::ui::Rect(view, "Content", rt::ui::kTopLeft, {0, 0}, size);
  content->GetComponent<rt::RectTransform>()->pivot = {0, 1};
  pv->content = content;
  return pv;
}

void PageView::OnStart() {
  rect = this;
  if (!content) return;
  int pages = 0;
  for (auto& child : content->children())
    if (!child->destroyed()) ++pages;
  const float pageWidth = viewRect().w;
  // Three pages in a view 400 wide need 1200: sizeDelta.x is 1200 with equal x anchors, but 800
  // with anchors at 0 and 1.
  if (auto* layout = content->GetComponent<rt::RectTransform>()) {
    // Width = sizeDelta + the anchors' share of the view's width.
    layout->sizeDelta.x = pageWidth * pages - (layout->anchorMax.x - layout->anchorMin.x) * pageWidth;
  }
  // Three pages get 0, 0.5 and 1; a single page gets 0, which avoids dividing by zero.
  for (int i = 0; i < pages; ++i)
    posList.push_back(pages > 1 ? static_cast<float>(i) / static_cast<float>(pages - 1) : 0.0f);
}

void PageView::OnBeginDrag(rt::Vec2 screen) {
  UIScrollView::OnBeginDrag(screen);
  isDrag = true;
  startDragHorizontal = horizontalNormalizedPosition();
}

void PageView::OnEndDrag(rt::Vec2 screen) {
  UIScrollView::OnEndDrag(screen);
  isDrag = false;
  if (posList.empty()) return;
  const float current = horizontalNormalizedPosition();
  // Adds the swipe's travel to the release point: from 0 to 0.15 at sensitivity 1 gives 0.3,
  // nearest to 0.5, the second of three pages.
  const float p = std::clamp(current + (current - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
  int index = 0;
  // A later page must be nearer by more than kTie, so a tie keeps the lower index.
  for (int i = 1; i < static_cast<int>(posList.size()); ++i)
    if (std::fabs(posList[i] - p) < std::fabs(posList[index] - p) - kTie) index = i;
  if (index != currentPageIndex) ChangePage(index);
  targethorizontal = posList[index];
  startTime = 0;
  glideMicros_ = 0;
  stopMove = false;
}

void PageView::Update(float deltaSeconds) {
  if (isDrag || stopMove) {
    UIScrollView::Update(deltaSeconds);
    return;
  }
  glideMicros_ += std::llround(static_cast<double>(deltaSeconds) * 1e6);
  startTime = static_cast<float>(glideMicros_ / 1e6);
  // With smooting 4 the glide ends after 0.25 s. smooting must be positive, or it never ends.
  const bool done = glideMicros_ * static_cast<double>(smooting) >= 1e6;
  const float f = done ? 1.0f : std::clamp(startTime * smooting, 0.0f, 1.0f);
  const float position = horizontalNormalizedPosition();
  // f is a share of the distance still left and grows with time: at 0.05 s per frame, a glide from
  // 0 to 0.5 reaches 0.1, then 0.26. The last step sets the target itself, leaving no rounding
  // remainder.
  SetHorizontalNormalizedPosition(done ? targethorizontal : position + f * (targethorizontal - position));
  if (done) stopMove = true;
}

bool PageView::OnWheel(rt::Vec2, rt::Vec2 notches) {
  if (!horizontal || isDrag || posList.empty()) return false;
  wheelNotches_ += notches.x - notches.y;
  if (std::fabs(wheelNotches_) < 1) return true;
  const int step = wheelNotches_ > 0 ? 1 : -1;
  // Drops any excess, so one call moves by at most one page, even for several notches.
  wheelNotches_ = 0;
  // Before a page is chosen the index is -1, which counts as page 0 here.
  const int from = std::max(0, currentPageIndex);
  const int index = std::clamp(from + step, 0, GetMaxPageCount() - 1);
  if (index != currentPageIndex) ChangePage(index);
  targethorizontal = posList[index];
  startTime = 0;
  glideMicros_ = 0;
  stopMove = false;
  return true;
}

void PageView::pageTo(int index) {
  if (index < 0 || index >= GetMaxPageCount()) return;
  targethorizontal = posList[index];
  // Ends a running glide, which would otherwise go on moving the view after the jump.
  stopMove = true;
  SetHorizontalNormalizedPosition(targethorizontal);
  if (index != currentPageIndex) ChangePage(index);
}

void PageView::SetPageIndex(int index) { ChangePage(index); }

void PageView::ChangePage(int index) {
  // Stored before the callback, which can then read the new index.
  currentPageIndex = index;
  if (OnPageChanged) OnPageChanged(index);
}

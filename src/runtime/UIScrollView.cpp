/*
 * Scrolls a content node inside a viewport by writing the content's localPosition one axis at a
 * time, axis 0 being x and axis 1 y. Drags, the wheel, the position setters and per-frame coasting
 * get their limits from Range and finish in Notify, which tells listeners when the position has
 * changed. A drag runs OnBeginDrag, DragTo for the moves, then OnEndDrag, which turns the recorded
 * samples into velocity_. Update then feeds that velocity to Coast until it dies away; while
 * dragging_ is set, Update leaves the position to the pointer.
 */
#include "runtime/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/Node.h"
#include "runtime/UIBuild.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace rt {
namespace {
constexpr int64_t kVelocityWindowMicros = 100000;

float& At(Vec2& v, int a) { return a == 0 ? v.x : v.y; }

// Rectangle of `n` in the local units of `frame`'s node.
Rect RectIn(const UIFrame& frame, const Node* n) {
  UIFrame f = UILayout::FrameOf(n);
  // Goes from n's local space up to the canvas and back down into the frame's space.
  Affine2 rel = frame.toCanvas.Inverse() * f.toCanvas;
  Rect r = f.LocalRect();
  Vec2 p[4] = {rel.Apply({r.x, r.y}), rel.Apply({r.x + r.w, r.y}), rel.Apply({r.x, r.y + r.h}),
               rel.Apply({r.x + r.w, r.y + r.h})};
  // A rotated node has no fixed extreme corner, so all four are tried and the result is their
  // axis-aligned bounding box.
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// How far content pulled `over` units past an edge appears to go.
float Rubber(float over, float viewSize) {
  // The formula divides by viewSize, so an empty viewport gives no pull at all.
  if (viewSize <= 0) return 0;
  // Grows ever more slowly and stays below viewSize: with a view of 400, pulling 100 past the edge
  // shows as about 48.
  return (1.0f - 1.0f / (over * 0.55f / viewSize + 1.0f)) * viewSize;
}
}  // namespace

// Adds only what is missing, so a mask or graphic already on the node is kept.
void UIScrollView::Awake() {
  if (!node()->GetComponent<UIMask>()) node()->AddComponent<UIMask>();
  // A transparent target so touches between the items still scroll.
  if (!node()->GetComponent<UIGraphic>()) node()->AddComponent<UIImage>()->color = Color(1, 1, 1, 0);
}

Rect UIScrollView::viewRect() const { return UILayout::FrameOf(node()).LocalRect(); }

Rect UIScrollView::contentRect() const {
  if (!content) return viewRect();
  return RectIn(UILayout::FrameOf(node()), content);
}

float UIScrollView::Pos(int a) const { return a == 0 ? content->localPosition.x : content->localPosition.y; }

void UIScrollView::SetPos(int a, float v) { (a == 0 ? content->localPosition.x : content->localPosition.y) = v; }

void UIScrollView::Range(int a, float* lo, float* hi) const {
  Rect v = viewRect(), c = contentRect();
  float vmin = a == 0 ? v.x : v.y, vmax = vmin + (a == 0 ? v.w : v.h);
  float cmin = a == 0 ? c.x : c.y, cmax = cmin + (a == 0 ? c.w : c.h);
  float p = Pos(a);
  // The edges' distances from the position do not change as the content moves, which lets the
  // limits be solved directly. With a viewport from -200 to 200 and content 1000 tall whose top is
  // at 200 when y is 0, offMax is 200 and offMin -800, so lo is 0 (top showing) and hi is 600
  // (bottom showing).
  float offMin = cmin - p, offMax = cmax - p;
  if (cmax - cmin <= vmax - vmin) {
    *lo = *hi = a == 0 ? vmin - offMin : vmax - offMax;  // small content sits at the left / top
  } else {
    *lo = vmax - offMax;  // the far end (right / bottom) is showing
    *hi = vmin - offMin;  // the near end (left / top) is showing
  }
}

Vec2 UIScrollView::normalizedPosition() const {
  Vec2 out{0, 1};
  if (!content) return out;
  for (int a = 0; a < 2; ++a) {
    float lo, hi;
    Range(a, &lo, &hi);
    // An axis with no room to scroll keeps its default of 0 or 1, which also avoids dividing by a
    // span near zero.
    if (hi - lo > 1e-4f) At(out, a) = (hi - Pos(a)) / (hi - lo);
  }
  return out;
}

void UIScrollView::SetNormalizedPosition(Vec2 n) {
  if (!content) return;
  for (int a = 0; a < 2; ++a) {
    float lo, hi;
    Range(a, &lo, &hi);
    // Inverse of normalizedPosition: with a range of 0 to 600, 1 gives 0 and 0.25 gives 450. The
    // horizontal and vertical switches are not consulted here.
    SetPos(a, hi - std::clamp(At(n, a), 0.0f, 1.0f) * (hi - lo));
    At(velocity_, a) = 0;
  }
  Notify();
}

// The other axis is read and written back, so it loses its velocity and any pull past an edge as
// well.
void UIScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

void UIScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void UIScrollView::StopMovement() { velocity_ = {0, 0}; }

void UIScrollView::ScrollBy(Vec2 delta) {
  StopMovement();
  if (!content) return;
  for (int a = 0; a < 2; ++a) {
    if (!Axis(a)) continue;
    float lo, hi;
    Range(a, &lo, &hi);
    SetPos(a, std::clamp(Pos(a) + At(delta, a), lo, hi));
  }
  Notify();
}

// Returns true even when the content is already at its edge. With the default step, notches.y of
// -1 raises the content by 150 and so reveals what lies below.
bool UIScrollView::OnWheel(Vec2, Vec2 notches) {
  if (!content || dragging_ || (!horizontal && !vertical)) return false;
  Vec2 delta{0, 0};
  if (vertical) delta.y = -notches.y * wheelStep;
  if (horizontal) delta.x = -(vertical ? notches.x : notches.x - notches.y) * wheelStep;
  ScrollBy(delta);
  return true;
}

void UIScrollView::ScrollTo(const Node* child) {
  if (!content || !child) return;
  UIFrame vf = UILayout::FrameOf(node());
  Rect c = RectIn(vf, child), v = vf.LocalRect();
  // Moves by the distance between the two centres: a child centred at -300 in a viewport centred
  // at 0 needs +300, which ScrollBy then limits to the edges.
  ScrollBy({(v.x + v.w / 2) - (c.x + c.w / 2), (v.y + v.h / 2) - (c.y + c.h / 2)});
}

void UIScrollView::OnBeginDrag(Vec2 screen) {
  if (!content) return;
  dragging_ = true;
  velocity_ = {0, 0};
  pointerStart_ = screen;
  contentStart_ = content->localPosition.xy();
  samples_.clear();
  // The starting point is a sample too, so a drag with a single move still has something to
  // measure its speed from.
  samples_.push_back({Engine::Get().NowMicros(), contentStart_});
}

void UIScrollView::DragTo(Vec2 screen) {
  float s = UILayout::CanvasScale();
  Vec2 k = UILayout::FrameOf(node()).toCanvas.ScaleFactors();
  Vec2 d = screen - pointerStart_;
  // Screen pixels become canvas units, then the viewport's own units; y changes sign because
  // screen y points down. At a canvas scale of 2 and node scale of 1, 100 pixels down gives -50.
  // The lower bound on k keeps a node scaled to zero from dividing by zero.
  Vec2 local{d.x / s / std::max(1e-6f, k.x), -d.y / s / std::max(1e-6f, k.y)};
  Rect v = viewRect();
  for (int a = 0; a < 2; ++a) {
    if (!Axis(a)) continue;
    // Measured from the start of the drag rather than added up move by move, so rubber-band
    // resistance does not accumulate and returning the pointer returns the content.
    float want = At(contentStart_, a) + At(local, a);
    float lo, hi;
    Range(a, &lo, &hi);
    float viewSize = a == 0 ? v.w : v.h;
    if (want < lo) want = movement == Movement::Clamped ? lo : lo - Rubber(lo - want, viewSize);
    if (want > hi) want = movement == Movement::Clamped ? hi : hi + Rubber(want - hi, viewSize);
    SetPos(a, want);
  }
  int64_t now = Engine::Get().NowMicros();
  samples_.push_back({now, content->localPosition.xy()});
  // Drops samples older than 200 ms. The one just pushed always qualifies, so samples_ is never
  // empty after this, and OnEndDrag relies on that when it calls back().
  auto keep = std::find_if(samples_.begin(), samples_.end(),
                           [&](const Sample& x) { return x.micros >= now - 2 * kVelocityWindowMicros; });
  samples_.erase(samples_.begin(), keep);
  Notify();
}

void UIScrollView::OnDrag(Vec2 screen, Vec2) {
  if (dragging_ && content) DragTo(screen);
}

void UIScrollView::OnEndDrag(Vec2 screen) {
  if (!dragging_ || !content) return;
  // Takes in the release point and adds a final sample stamped with the current time.
  DragTo(screen);
  dragging_ = false;
  // Speed over the last stretch of the drag; a finger held still before lifting leaves none.
  int64_t now = Engine::Get().NowMicros();
  const Sample& last = samples_.back();
  auto ref = std::find_if(samples_.begin(), samples_.end(),
                          [&](const Sample& x) { return x.micros >= now - kVelocityWindowMicros; });
  velocity_ = {0, 0};
  // If the final sample is the only one in the window, ref is that same sample and the velocity
  // stays zero instead of dividing by zero. Moving 60 units in 0.05 s gives 1200 units per second.
  if (inertia && ref != samples_.end() && last.micros > ref->micros) {
    float dt = static_cast<float>((last.micros - ref->micros) / 1e6);
    velocity_ = (last.pos - ref->pos) * (1.0f / dt);
  }
  for (int a = 0; a < 2; ++a)
    if (!Axis(a)) At(velocity_, a) = 0;
  samples_.clear();
}

// Advances one axis by dt with closed-form solutions: a spring when the content is outside its
// range, an exponential slow-down inside it, or one followed by the other when the edge is reached
// within the frame.
void UIScrollView::Coast(int a, float dt) {
  double p = Pos(a), v = At(velocity_, a);
  float lo, hi;
  Range(a, &lo, &hi);
  double t = dt;
  // Critically damped spring towards `target`, solved exactly over `time`.
  auto spring = [&](double target, double time) {
    // An elasticity of 0.1 gives a rate of 20 per second; released at rest, about 41% of the
    // overshoot is left after 0.1 s.
    double w = 2.0 / std::max(1e-3f, elasticity);
    double x = p - target, e = std::exp(-w * time);
    double nx = (x + (v + w * x) * time) * e;
    double nv = (v - w * (v + w * x) * time) * e;
    p = target + nx;
    v = nv;
    // The exponential never quite arrives, so a tiny remainder is snapped to the target to end the
    // motion and its notifications.
    if (std::fabs(nx) < 0.05 && std::fabs(nv) < 1) p = target, v = 0;
  };
  // Slack for float rounding, so content resting on an edge does not set off the spring.
  constexpr double eps = 1e-3;
  if (p < lo - eps || p > hi + eps) {
    double target = p < lo ? lo : hi;
    if (movement == Movement::Clamped)
      p = target, v = 0;
    else
      spring(target, t);
  } else if (v != 0) {
    if (!inertia) {
      v = 0;
    } else {
      // Exponential slow-down: v(t) = v r^t, x(t) = x + v (r^t - 1) / ln r.
      double r = std::clamp(static_cast<double>(decelerationRate), 1e-6, 1 - 1e-6), lnr = std::log(r);
      double keep = std::pow(r, t);
      double end = p + v * (keep - 1) / lnr;
      if (end >= lo && end <= hi) {
        p = end;
        v *= keep;
        if (std::fabs(v) < 1) v = 0;
      } else {
        double bound = end < lo ? lo : hi;
        if (movement == Movement::Clamped) {
          p = bound, v = 0;
        } else {
          // Coast up to the edge, then spring for the rest of the frame.
          double q = 1 + (bound - p) * lnr / v;
          double tc = q > 0 ? std::clamp(std::log(q) / lnr, 0.0, t) : 0.0;
          p = bound;
          v *= std::pow(r, tc);
          spring(bound, t - tc);
        }
      }
    }
  }
  SetPos(a, static_cast<float>(p));
  At(velocity_, a) = static_cast<float>(v);
}

void UIScrollView::Update(float dt) {
  if (!content) return;
  // The first frame takes the current position as the baseline, so the initial placement is not
  // reported as a move.
  if (!notified_) {
    notified_ = true;
    lastNotified_ = content->localPosition.xy();
  }
  if (dragging_) return;
  for (int a = 0; a < 2; ++a) {
    if (Axis(a))
      Coast(a, dt);
    else
      At(velocity_, a) = 0;
  }
  Notify();
}

void UIScrollView::Notify() {
  if (!content) return;
  Vec2 p = content->localPosition.xy();
  if (notified_ && p == lastNotified_) return;
  notified_ = true;
  // Recorded before the callbacks run, so one that leads back here with the same position returns
  // at once. moved_ goes first, letting the cells be bound again before onValueChanged is told.
  lastNotified_ = p;
  if (moved_) moved_();
  if (onValueChanged) onValueChanged(normalizedPosition());
}

namespace ui {
UIScrollView* ScrollView(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 contentSize) {
  Node* view = Rect(parent, name, anchor, pos, size);
  auto* sv = view->AddComponent<UIScrollView>();
  Node* content = Rect(view, "Content", kTopLeft, {0, 0}, contentSize);
  // With the pivot in the top-left corner, a later change of size extends the content right and
  // down without shifting that corner.
  content->GetComponent<RectTransform>()->pivot = {0, 1};
  sv->content = content;
  return sv;
}
}  // namespace ui

}  // namespace rt

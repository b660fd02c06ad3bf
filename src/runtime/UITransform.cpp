/*
 * Works out where UI nodes lie by composing affine maps from node space up to the canvas, and
 * converts between canvas and screen points. FrameOf climbs to a Canvas or a parentless node,
 * which gets the root frame, and ChildFrame then lays out each level on the way back down. Nothing
 * is cached, so a call costs the node's depth and reflects the current transforms and screen size.
 */
#include "runtime/UITransform.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/Node.h"

namespace rt {

// The right-hand map is applied first: (A * B).Apply(p) equals A.Apply(B.Apply(p)).
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
          c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
  float det = a * d - b * c;
  // A map that flattens the plane, such as a zero scale, has no inverse; identity is returned
  // instead of dividing by zero.
  if (std::fabs(det) < 1e-12f) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
}

Affine2 Affine2::Rotate(float degrees) {
  float r = degrees * 3.14159265358979f / 180.0f;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, -sn, sn, cs, 0, 0};
}

// Lengths of the transformed unit axes, so rotation does not affect them and a mirrored axis still
// reads positive.
Vec2 Affine2::ScaleFactors() const { return {std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)}; }

float Affine2::RotationDegrees() const { return std::atan2(c, a) * 180.0f / 3.14159265358979f; }

namespace UILayout {

float CanvasScale() {
  Engine& e = Engine::Get();
  // Pixels per canvas unit; the smaller ratio lets the whole reference area fit. A 1080 x 2400
  // screen gives 1.5, and so a canvas of 720 x 1600.
  return std::min(e.ScreenWidth() / kReferenceWidth, e.ScreenHeight() / kReferenceHeight);
}

Vec2 CanvasSize() {
  Engine& e = Engine::Get();
  float s = CanvasScale();
  return {e.ScreenWidth() / s, e.ScreenHeight() / s};
}

Node* CanvasRoot(const Node* node) {
  for (const Node* n = node; n; n = n->parent())
    if (n->GetComponent<Canvas>()) return const_cast<Node*>(n);
  return nullptr;
}

UIFrame RootFrame() {
  Vec2 cs = CanvasSize();
  UIFrame f;
  f.size = cs;
  f.pivot = {0.5f, 0.5f};
  f.toCanvas = Affine2::Translate({cs.x / 2, cs.y / 2});
  return f;
}

UIFrame FrameOf(const Node* node) {
  if (!node) return {};
  if (node->GetComponent<Canvas>() || !node->parent()) return RootFrame();
  return ChildFrame(FrameOf(node->parent()), node);
}

UIFrame ChildFrame(const UIFrame& parent, const Node* node) {
  if (node->GetComponent<Canvas>()) return RootFrame();
  const auto* rt = node->GetComponent<RectTransform>();
  Vec2 amin = rt ? rt->anchorMin : Vec2{0.5f, 0.5f};
  Vec2 amax = rt ? rt->anchorMax : Vec2{0.5f, 0.5f};
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Vec2 delta = rt ? rt->sizeDelta : Vec2{0, 0};
  UIFrame f;
  f.pivot = pivot;
  // Stretched anchors make the size follow the parent: anchors 0 to 1 with a sizeDelta of -40 in a
  // parent 720 wide give 680.
  f.size = {parent.size.x * (amax.x - amin.x) + delta.x, parent.size.y * (amax.y - amin.y) + delta.y};
  Rect pr = parent.LocalRect();
  Vec2 anchorRef{pr.x + pr.w * (amin.x + (amax.x - amin.x) * pivot.x),
                 pr.y + pr.h * (amin.y + (amax.y - amin.y) * pivot.y)};
  Vec2 origin = anchorRef + node->localPosition.xy();
  // Read right to left: scale and rotate about the pivot, move to the origin, then apply the
  // parent's map.
  f.toCanvas = parent.toCanvas * Affine2::Translate(origin) * Affine2::Rotate(node->localRotation) *
               Affine2::Scale({node->localScale.x, node->localScale.y});
  return f;
}

Vec2 CanvasToScreen(Vec2 p) {
  float s = CanvasScale();
  Vec2 cs = CanvasSize();
  return {p.x * s, (cs.y - p.y) * s};
}

Vec2 ScreenToCanvas(Vec2 p) {
  float s = CanvasScale();
  Vec2 cs = CanvasSize();
  return {p.x / s, cs.y - p.y / s};
}

Vec2 ScreenCenter(const Node* node) {
  UIFrame f = FrameOf(node);
  Rect r = f.LocalRect();
  return CanvasToScreen(f.toCanvas.Apply({r.x + r.w / 2, r.y + r.h / 2}));
}

bool ContainsScreenPoint(const Node* node, Vec2 screen) {
  UIFrame f = FrameOf(node);
  // Bringing the point into the node's space, rather than the rectangle to the screen, keeps the
  // test exact for rotated nodes.
  Vec2 local = f.toCanvas.Inverse().Apply(ScreenToCanvas(screen));
  return f.LocalRect().Contains(local);
}

}  // namespace UILayout
}  // namespace rt

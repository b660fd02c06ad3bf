#pragma once
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Node;

// 2D affine map: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;
  Affine2 Inverse() const;
  static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 Rotate(float degrees);
  Vec2 ScaleFactors() const;
  float RotationDegrees() const;
};

// Layout of a UI node in its parent's rectangle, in canvas units (y up). The node's localPosition
// is the pivot's offset from the anchor point; size is added to the anchors' span.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  void SetSize(float w, float h) { sizeDelta = {w, h}; }
  // Anchors both at one point of the parent, e.g. (0.5, 1) for the top middle.
  void SetAnchor(Vec2 a) { anchorMin = anchorMax = a; }
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
  }
};

// Root of a UI tree: 720 x 1280 scaled to the screen, growing along the longer side.
class Canvas : public Component {
 public:
  enum class Mode { Overlay, Background };
  int sortingOrder = 0;
  Mode mode = Mode::Overlay;
};

// Opacity and input switch for a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips descendants to this node's rectangle.
class UIMask : public Component {};

struct UIFrame {
  Affine2 toCanvas;  // node-local (origin at pivot) to canvas units
  Vec2 size;         // the node's rectangle
  Vec2 pivot;
  Rect LocalRect() const { return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y}; }
};

namespace UILayout {
constexpr float kReferenceWidth = 720;
constexpr float kReferenceHeight = 1280;
// Canvas units per screen pixel and the canvas size for the current screen.
float CanvasScale();
Vec2 CanvasSize();
Node* CanvasRoot(const Node* node);
UIFrame FrameOf(const Node* node);
UIFrame RootFrame();
// Frame of a node from its parent's frame (for walking a tree top-down).
UIFrame ChildFrame(const UIFrame& parent, const Node* node);
Vec2 CanvasToScreen(Vec2 p);
Vec2 ScreenToCanvas(Vec2 s);
// Centre of a UI node on screen, in pixels.
Vec2 ScreenCenter(const Node* node);
bool ContainsScreenPoint(const Node* node, Vec2 screen);
}  // namespace UILayout

}  // namespace rt

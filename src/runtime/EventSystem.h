#pragma once
#include <map>
#include <vector>

#include "runtime/Math.h"
#include "runtime/Node.h"

namespace rt {

class Canvas;

// Receives a touch that moves across it (scroll views).
class UIDragHandler {
 public:
  virtual ~UIDragHandler() = default;
  virtual void OnBeginDrag(Vec2 screen) {}
  virtual void OnDrag(Vec2 screen, Vec2 screenDelta) {}
  virtual void OnEndDrag(Vec2 screen) {}
};

// Routes touches to UI controls and answers whether a touch is over one.
class EventSystem {
 public:
  // Canvases in drawing order (background ones first).
  static std::vector<Node*> CanvasesInDrawOrder();
  // The topmost raycast target under a screen point, or null.
  static Node* Raycast(Vec2 screen);
  // Whether the touch with this finger id (or the pointer, -1 = any) is over a UI control.
  static bool IsPointerOverUI(int fingerId = -1);
  // Called by the engine once per frame after input is settled.
  static void Process();
  static void Reset();
};

}  // namespace rt

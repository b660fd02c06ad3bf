#pragma once
#include <map>
#include <string>
#include <vector>

#include "runtime/Math.h"
#include "runtime/Node.h"

namespace rt {

class Canvas;
class UIButton;

// Receives the mouse wheel turning over it (scroll views, paged lists).
class UIWheelHandler {
 public:
  virtual ~UIWheelHandler() = default;
  // Notches as WheelTurn has them; false passes the turn on to a handler further up.
  virtual bool OnWheel(Vec2 screen, Vec2 notches) = 0;
};

// Receives a touch that moves across it (scroll views).
class UIDragHandler {
 public:
  virtual ~UIDragHandler() = default;
  virtual void OnBeginDrag(Vec2 /*screen*/) {}
  virtual void OnDrag(Vec2 /*screen*/, Vec2 /*screenDelta*/) {}
  virtual void OnEndDrag(Vec2 /*screen*/) {}
};

// Routes touches to UI controls and answers whether a touch is over one.
class EventSystem {
 public:
  // Canvases in drawing order (background ones first).
  static std::vector<Node*> CanvasesInDrawOrder();
  // The topmost raycast target under a screen point, or null.
  static Node* Raycast(Vec2 screen);
  // The first active, interactable button of that name that a tap at its centre would press
  // now (nothing over it, a dialog's overlay included); null when there is none.
  static UIButton* TappableButton(const std::string& name);
  // Whether the touch with this finger id (or the pointer, -1 = any) is over a UI control.
  static bool IsPointerOverUI(int fingerId = -1);
  // Gives a wheel turn to the handler under the point: the one above the topmost control there,
  // or where nothing is hit, the topmost handler whose rectangle holds the point. False when
  // none took it.
  static bool Wheel(Vec2 screen, Vec2 notches);
  // Called by the engine once per frame after input is settled.
  static void Process();
  static void Reset();
};

}  // namespace rt

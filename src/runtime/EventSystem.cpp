/*
 * Turns the frame's wheel turns and touches into scrolling, drags and button presses. Raycast is
 * the base: it gathers targets in drawing order and tests them from the last back, so the topmost
 * one wins. Process keeps a Pressed record per finger from Began until Ended or Cancelled, in a
 * static map shared across frames. The records hold NodeRefs and not pointers, as a node can be
 * destroyed while the finger is down.
 */
#include "runtime/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/UIButton.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace rt {
namespace {
struct Pressed {
  NodeRef button;
  NodeRef drag;
  Vec2 start;
  Vec2 last;
  bool dragging = false;
};
std::map<int, Pressed>& Presses() {
  static std::map<int, Pressed> m;
  return m;
}

// A single CanvasGroup that refuses rays, at any height above the node or on it, shuts off
// everything beneath it.
bool BlocksRaycasts(const Node* n) {
  for (; n; n = n->parent())
    if (auto* g = n->GetComponent<CanvasGroup>())
      if (!g->blocksRaycasts) return false;
  return true;
}

// Starts at the parent: a mask limits what is inside it, not its own node.
bool InsideMasks(const Node* n, Vec2 screen) {
  for (const Node* p = n->parent(); p; p = p->parent())
    if (p->GetComponent<UIMask>() && !UILayout::ContainsScreenPoint(p, screen)) return false;
  return true;
}

void CollectTargets(Node& n, std::vector<Node*>& out) {
  if (n.destroyed() || !n.activeSelf()) return;
  if (auto* g = n.GetComponent<UIGraphic>())
    if (g->enabled && g->raycastTarget) out.push_back(&n);
  for (size_t i = 0; i < n.children().size(); ++i) CollectTargets(*n.children()[i], out);
}

template <typename T>
Node* FindUp(Node* n, T** out) {
  for (; n; n = n->parent())
    if (auto* c = n->GetComponent<T>()) {
      *out = c;
      return n;
    }
  return nullptr;
}

Node* FindDragUp(Node* n, UIDragHandler** out) {
  for (; n; n = n->parent())
    for (auto& c : n->components())
      if (auto* d = dynamic_cast<UIDragHandler*>(c.get())) {
        *out = d;
        return n;
      }
  return nullptr;
}

// The handler interfaces do not derive from Component, so a handler is found by casting across
// from each component.
template <typename T>
T* Handler(Node* n) {
  for (auto& c : n->components())
    if (auto* h = dynamic_cast<T*>(c.get())) return h;
  return nullptr;
}

void CollectWheelHandlers(Node& n, std::vector<Node*>& out) {
  if (n.destroyed() || !n.activeSelf()) return;
  if (Handler<UIWheelHandler>(&n)) out.push_back(&n);
  for (size_t i = 0; i < n.children().size(); ++i) CollectWheelHandlers(*n.children()[i], out);
}

bool IsAncestorOrSelf(const Node* anc, const Node* n) {
  for (; n; n = n->parent())
    if (n == anc) return true;
  return false;
}
}  // namespace

std::vector<Node*> EventSystem::CanvasesInDrawOrder() {
  std::vector<std::pair<std::pair<int, int>, Node*>> found;
  int seq = 0;
  Engine::Get().VisitAll([&](Node& n) {
    if (n.destroyed() || !n.activeInHierarchy()) return;
    if (auto* c = n.GetComponent<Canvas>()) {
      if (UILayout::CanvasRoot(n.parent())) return;  // nested canvases draw with their parent
      // The offset puts background canvases first: order 5 becomes -999995, still under a normal
      // canvas of order -100. On equal orders seq keeps the visiting order, so survivors lie above
      // scene roots.
      int group = c->mode == Canvas::Mode::Background ? -1000000 + c->sortingOrder : c->sortingOrder;
      found.push_back({{group, seq++}, &n});
    }
  });
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Node*> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

Node* EventSystem::Raycast(Vec2 screen) {
  std::vector<Node*> targets;
  for (Node* canvas : CanvasesInDrawOrder()) CollectTargets(*canvas, targets);
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    Node* n = *it;
    if (!BlocksRaycasts(n)) continue;
    if (!UILayout::ContainsScreenPoint(n, screen)) continue;
    if (!InsideMasks(n, screen)) continue;
    // The first hit ends the search whether or not it is a button, so a plain picture that is a
    // raycast target shields what lies under it.
    return n;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI(int fingerId) {
  const Input& in = Engine::Get().input();
  for (const Touch& t : in.touches())
    if (fingerId < 0 || t.fingerId == fingerId)
      if (Raycast(t.position)) return true;
  return false;
}

UIButton* EventSystem::TappableButton(const std::string& name) {
  UIButton* found = nullptr;
  Engine::Get().VisitAll([&](Node& n) {
    if (found || n.destroyed() || !n.activeInHierarchy() || n.name != name) return;
    auto* b = n.GetComponent<UIButton>();
    if (!b || !b->IsInteractable()) return;
    Node* hit = Raycast(UILayout::ScreenCenter(&n));
    // The hit is often a label or icon inside the button, so any descendant counts. A covered
    // button is passed over, and another of the same name may still match.
    if (hit && IsAncestorOrSelf(&n, hit)) found = b;
  });
  return found;
}

bool EventSystem::Wheel(Vec2 screen, Vec2 notches) {
  if (Node* hit = Raycast(screen)) {
    for (Node* n = hit; n; n = n->parent())
      if (auto* h = Handler<UIWheelHandler>(n); h && BlocksRaycasts(n) && h->OnWheel(screen, notches)) return true;
    // Something was hit but nothing above it took the turn. It stops here, so a list beneath a
    // dialog does not scroll.
    return false;
  }
  std::vector<Node*> handlers;
  for (Node* canvas : CanvasesInDrawOrder()) CollectWheelHandlers(*canvas, handlers);
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    if (UILayout::ContainsScreenPoint(*it, screen) && InsideMasks(*it, screen) && BlocksRaycasts(*it))
      if (Handler<UIWheelHandler>(*it)->OnWheel(screen, notches)) return true;
  return false;
}

void EventSystem::Process() {
  for (const WheelTurn& w : Engine::Get().input().wheelTurns()) Wheel(w.position, w.notches);
  auto& presses = Presses();
  for (const Touch& t : Engine::Get().input().touches()) {
    if (t.phase == TouchPhase::Began) {
      Pressed p;
      p.start = p.last = t.position;
      if (Node* hit = Raycast(t.position)) {
        UIButton* b = nullptr;
        // FindUp stops at the nearest button; if that one is not interactable, no outer button is
        // tried.
        if (Node* bn = FindUp(hit, &b); bn && b->IsInteractable()) {
          p.button = bn->Ref();
          b->SetPressedLook(true);
        }
        UIDragHandler* d = nullptr;
        // A touch may hold both a button and a drag handler, as on a button in a scroll view; the
        // distance moved decides between them.
        if (Node* dn = FindDragUp(hit, &d)) p.drag = dn->Ref();
      }
      presses[t.fingerId] = p;
      continue;
    }
    auto it = presses.find(t.fingerId);
    if (it == presses.end()) continue;
    Pressed& p = it->second;
    Vec2 delta = t.position - p.last;
    p.last = t.position;
    UIDragHandler* drag = nullptr;
    if (Node* dn = p.drag.Get()) FindDragUp(dn, &drag);
    if (t.phase == TouchPhase::Moved && drag) {
      // The threshold grows with the canvas: at a scale of 2 the finger must travel more than 24
      // pixels. From then on the touch is a drag and the button is let go, so lifting the finger
      // will not press it.
      if (!p.dragging && (t.position - p.start).Length() > 12 * UILayout::CanvasScale()) {
        p.dragging = true;
        if (Node* bn = p.button.Get()) bn->GetComponent<UIButton>()->SetPressedLook(false);
        p.button = NodeRef{};
        drag->OnBeginDrag(p.start);
        // The first drag step covers the whole way from the start: from x = 100 to 130 it reports
        // 30, not just the last frame's movement.
        delta = t.position - p.start;
      }
      if (p.dragging) drag->OnDrag(t.position, delta);
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
      // Copied and erased before the callbacks, because a press can run code that clears the map,
      // such as an engine shutdown.
      Pressed done = p;
      presses.erase(it);
      if (done.dragging && drag) drag->OnEndDrag(t.position);
      if (Node* bn = done.button.Get()) {
        auto* b = bn->GetComponent<UIButton>();
        b->SetPressedLook(false);
        // A cancelled touch gets its look restored but never presses, and neither does a finger
        // lifted outside the button.
        Node* hit = t.phase == TouchPhase::Ended ? Raycast(t.position) : nullptr;
        if (hit && IsAncestorOrSelf(bn, hit)) b->Press();
      }
    }
  }
}

void EventSystem::Reset() { Presses().clear(); }

}  // namespace rt

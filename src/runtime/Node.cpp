/*
 * Keeps the scene tree: a node owns its children and components, and the Engine's two root lists
 * own the nodes without a parent. Moving a node moves its owning pointer and keeps parent_ in
 * step. MarkDestroyed flags a subtree, runs the OnDestroy calls and empties weak references, but
 * leaves the objects allocated until their owner drops them. World transforms are not cached; each
 * call works them out along the parent chain.
 */
#include "runtime/Node.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"

namespace rt {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
Vec3 Rotate(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
  if (handle_) *handle_ = nullptr;
}

NodeRef Node::Ref() const {
  if (destroyed_) return NodeRef();
  if (!handle_) handle_ = std::make_shared<Node*>(const_cast<Node*>(this));
  return NodeRef(handle_);
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

// The index counts places after the node has been taken out: with A, B, C, moving A to 1 first
// leaves B, C and then gives B, A, C. Out-of-range values are clamped.
void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == this; });
  if (it == v.end()) return;
  auto self = std::move(*it);
  v.erase(it);
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Node* Node::AddChild(std::string childName) {
  auto child = std::make_unique<Node>(std::move(childName));
  child->parent_ = this;
  Node* raw = child.get();
  children_.push_back(std::move(child));
  return raw;
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  auto owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

void Node::SetParent(Node* newParent) {
  if (newParent == parent_ && parent_) return;
  for (Node* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Engine& e = Engine::Get();
  // Holds the node between the two lists; without it, erasing the old entry would delete this.
  std::unique_ptr<Node> owned;
  if (parent_) {
    owned = parent_->DetachChild(this);
  } else {
    for (auto* list : {&e.sceneRoots_, &e.survivorRoots_}) {
      auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
      if (it != list->end()) {
        owned = std::move(*it);
        list->erase(it);
        break;
      }
    }
  }
  if (!owned) return;
  if (newParent) {
    owned->parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
  } else {
    (surviveLoad_ ? e.survivorRoots_ : e.sceneRoots_).push_back(std::move(owned));
  }
}

// Takes one name per step, so "A/B" looks for A here and then for B in A. An empty path gives
// null, since cur has not moved.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (!c->destroyed_ && c->name == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur == this ? nullptr : cur);
}

Node* Node::FindDeep(std::string_view childName) const {
  for (auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name == childName) return c.get();
    if (Node* n = c->FindDeep(childName)) return n;
  }
  return nullptr;
}

void Node::Attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Awake runs last, when the component already knows its node and GetComponent can find it.
  raw->Awake();
}

void Node::RemoveComponent(Component* c) {
  if (!c || c->destroyed_) return;
  // Flagged before OnDestroy, so a nested call for the same component returns at once. The object
  // itself stays in components_.
  c->destroyed_ = true;
  c->OnDestroy();
  c->enabled = false;
}

void Node::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  // By index: a component going may add children or components.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->MarkDestroyed();
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i].get(); !c->destroyed_) {
      c->destroyed_ = true;
      c->OnDestroy();
    }
  // Cleared last, so references taken earlier still reach this node during its own OnDestroy
  // calls.
  if (handle_) *handle_ = nullptr;
}

Vec3 Node::WorldScale() const {
  Vec3 s = localScale;
  for (const Node* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
  return s;
}

float Node::WorldRotation() const {
  float r = localRotation;
  for (const Node* p = parent_; p; p = p->parent_) r += p->localRotation;
  return r;
}

// Each level scales, then rotates, then moves. With scale 2, rotation 90 and position (10, 0),
// local (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 Node::LocalToWorld(Vec3 local) const {
  Vec3 v = local;
  for (const Node* n = this; n; n = n->parent_) {
    v = {v.x * n->localScale.x, v.y * n->localScale.y, v.z * n->localScale.z};
    v = Rotate(v, n->localRotation);
    v = v + n->localPosition;
  }
  return v;
}

Vec3 Node::WorldPosition() const { return parent_ ? parent_->LocalToWorld(localPosition) : localPosition; }

Vec3 Node::WorldToLocal(Vec3 world) const {
  // Inverse of LocalToWorld for this node's own space.
  std::vector<const Node*> chain;
  for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
  Vec3 v = world;
  // Undoes the levels from the root down, each in reverse order: (10, 2) from the example at
  // LocalToWorld goes back through (0, 2) and (2, 0) to (1, 0). An axis scaled by 0 has no inverse
  // and gives 0.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node* n = *it;
    v = v - n->localPosition;
    v = Rotate(v, -n->localRotation);
    v = {n->localScale.x != 0 ? v.x / n->localScale.x : 0, n->localScale.y != 0 ? v.y / n->localScale.y : 0,
         n->localScale.z != 0 ? v.z / n->localScale.z : 0};
  }
  return v;
}

void Node::SetWorldPosition(Vec3 world) { localPosition = parent_ ? parent_->WorldToLocal(world) : world; }

void Node::Visit(const std::function<void(Node&)>& fn) {
  fn(*this);
  // By index, as fn may add children while the visit runs; those are then visited too.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

}  // namespace rt

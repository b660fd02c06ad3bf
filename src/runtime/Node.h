#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Node;

// A weak reference that turns empty when the node is destroyed.
class NodeRef {
 public:
  NodeRef() = default;
  explicit NodeRef(const std::shared_ptr<Node*>& handle) : handle_(handle) {}
  Node* Get() const {
    auto h = handle_.lock();
    return h ? *h : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  std::weak_ptr<Node*> handle_;
};

// One object of a scene: a name, a transform, children and components.
class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;  // degrees, counter-clockwise, around z
  bool hidden = false;      // not listed, not saved (singleton hosts)

  // Active flag of this node alone, and the effective one including ancestors.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active) { active_ = active; }

  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* ChildAt(int i) const { return children_.at(i).get(); }
  void SetSiblingIndex(int index);
  void SetAsLastSibling();

  // Creates a child node; the child lives as long as this node does.
  Node* AddChild(std::string childName);
  // Moves this node under another parent (or to the scene roots when null), keeping its local transform.
  void SetParent(Node* newParent);

  // Direct child by name, or a '/'-separated path of children.
  Node* Find(std::string_view path) const;
  // Depth-first search of all descendants by name.
  Node* FindDeep(std::string_view childName) const;

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (!ch->destroyed_)
        if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (!ch->destroyed_) ch->GetComponentsInChildren(out);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void RemoveComponent(Component* c);

  // World transform (2D: position, uniform-per-axis scale, rotation).
  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 world);
  Vec3 WorldScale() const;
  float WorldRotation() const;
  Vec3 LocalToWorld(Vec3 local) const;
  Vec3 WorldToLocal(Vec3 world) const;

  bool destroyed() const { return destroyed_; }
  bool surviveSceneLoad() const { return surviveLoad_; }
  NodeRef Ref() const;

  // Visits this node and all descendants, parents first.
  void Visit(const std::function<void(Node&)>& fn);

 private:
  friend class Engine;
  void Attach(std::unique_ptr<Component> c);
  void MarkDestroyed();
  std::unique_ptr<Node> DetachChild(Node* child);

  bool active_ = true;
  bool destroyed_ = false;
  bool surviveLoad_ = false;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::shared_ptr<Node*> handle_;  // made on the first Ref()
};

}  // namespace rt

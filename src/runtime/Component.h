#pragma once

namespace rt {

class Node;

// Behaviour attached to a node. Awake runs when added, Start before the first Update,
// OnDestroy when the node (or the component) is destroyed.
class Component {
 public:
  virtual ~Component() = default;
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update(float /*deltaSeconds*/) {}
  virtual void OnDestroy() {}

  Node* node() const { return node_; }
  bool enabled = true;

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  bool started_ = false;
  bool destroyed_ = false;
};

}  // namespace rt

#pragma once
#include "runtime/Engine.h"
#include "runtime/Node.h"

// Base of every manager: one instance per process, found or created on first use, kept across
// scene loads. A later copy (say, one placed in a scene that loads again) destroys itself when it
// wakes, and the first instance keeps its state.
template <typename T>
class PersistentSingleton : public rt::Component {
 public:
  static T* Instance() {
    if (_instance && _instanceNode.Get()) return _instance;
    _instance = nullptr;
    rt::Engine& world = rt::Engine::Get();
    if (T* found = world.FindObjectOfType<T>()) {
      Adopt(found);
      return found;
    }
    rt::Node* host = world.CreateNode("");
    host->hidden = true;
    // Adding the component wakes it, and the wake-up adopts it.
    return host->AddComponent<T>();
  }
  static bool HasInstance() { return _instance && _instanceNode.Get(); }

  void Awake() override {
    if (_instance && _instanceNode.Get() && _instance != this) {
      rt::Engine::Get().Destroy(node());
      return;
    }
    rt::Engine::Get().DontDestroyOnLoad(node());
    Adopt(static_cast<T*>(this));
  }

  virtual void SingletonInit() {}

 private:
  static void Adopt(T* t) {
    if (_instance == t && _instanceNode.Get()) return;
    _instance = t;
    _instanceNode = t->node()->Ref();
    t->SingletonInit();
  }
  static inline T* _instance = nullptr;
  static inline rt::NodeRef _instanceNode;
};

#pragma once
#include <string>

#include "config/GamePrefix.h"
#include "runtime/Component.h"
#include "services/DialogManager.h"

namespace rt {
class Node;
}

// Base of every dialog component: pops its view on the dialog stack and closes it again.
class DialogComponent : public rt::Component {
 public:
  // Pushes this view with an empty option map (so it animates).
  virtual void Popup();
  // Closes this view through the dialog manager.
  virtual void Close();

  // Instantiates kGamePrefix + viewPath ("Prefabs/NoticeView") as a scene root; null when unknown.
  static rt::Node* InstantiateView(const std::string& viewPath);
  // The component T of a freshly instantiated view; logs and destroys the view when it lacks one.
  template <typename T>
  static T* CreateView(const std::string& viewPath) {
    rt::Node* view = InstantiateView(viewPath);
    T* comp = view ? view->GetComponent<T>() : nullptr;
    if (!comp && view) DiscardView(view, viewPath);
    return comp;
  }
  // Every dialog button plays this first.
  static void PlayButtonSound();

 private:
  static void DiscardView(rt::Node* view, const std::string& viewPath);
};

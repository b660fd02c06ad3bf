#include "runtime/UIButton.h"

#include "runtime/Node.h"
#include "runtime/UITransform.h"

namespace rt {

bool UIButton::IsInteractable() const {
  if (!interactable || !enabled) return false;
  for (const Node* n = node(); n; n = n->parent())
    if (auto* g = n->GetComponent<CanvasGroup>())
      if (!g->interactable) return false;
  return true;
}

void UIButton::Press() {
  if (!IsInteractable() || !node()->activeInHierarchy()) return;
  if (auto* toggle = node()->GetComponent<UIToggle>()) toggle->SetIsOn(!toggle->isOn);
  if (onClick) {
    auto fn = onClick;  // the handler may destroy this button
    fn();
  }
}

void UIButton::SetPressedLook(bool pressed) {
  if (pressed == pressedLook_) return;
  pressedLook_ = pressed;
  if (pressed) {
    restScale_ = node()->localScale;
    node()->localScale = restScale_ * pressedScale;
  } else {
    node()->localScale = restScale_;
  }
}

void UIToggle::SetIsOn(bool on, bool notify) {
  isOn = on;
  if (graphic) graphic->SetActive(on);
  if (notify && onValueChanged) onValueChanged(on);
}

void UIToggle::Start() {
  if (graphic) graphic->SetActive(isOn);
}

}  // namespace rt

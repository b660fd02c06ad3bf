/*
 * Runs button clicks and keeps the button's picture in step with its state. Press acts only when
 * IsInteractable agrees, and Update polls the same test but restyles the image only when the
 * answer changes. The pressed and disabled looks each remember the sprite they replace, so leaving
 * the state can put it back.
 */
#include "runtime/UIButton.h"

#include "runtime/Node.h"
#include "runtime/Resources.h"
#include "runtime/UIGraphic.h"
#include "runtime/UITransform.h"

namespace rt {

bool UIButton::IsInteractable() const {
  if (!interactable || !enabled) return false;
  // One CanvasGroup switched off on this node or any ancestor blocks the button.
  for (const Node* n = node(); n; n = n->parent())
    if (auto* g = n->GetComponent<CanvasGroup>())
      if (!g->interactable) return false;
  return true;
}

void UIButton::Press() {
  if (!IsInteractable() || !node()->activeInHierarchy()) return;
  // The toggle flips before onClick runs, so the handler reads the new isOn.
  if (auto* toggle = node()->GetComponent<UIToggle>()) toggle->SetIsOn(!toggle->isOn);
  if (onClick) {
    auto fn = onClick;  // the handler may destroy this button
    fn();
  }
}

void UIButton::SetPressedLook(bool pressed) {
  // Without this test a second press would save the shrunken scale as the resting one: with a
  // pressedScale of 0.9 the button would come back at 0.9 instead of 1.
  if (pressed == pressedLook_) return;
  pressedLook_ = pressed;
  auto* image = node()->GetComponent<UIImage>();
  if (pressed) {
    restScale_ = node()->localScale;
    node()->localScale = restScale_ * pressedScale;
    restSprite_ = image ? image->sprite : nullptr;
    if (restSprite_)
      if (const Atlas* atlas = Resources::LoadAtlas(restSprite_->atlas))
        if (const Sprite* twin = atlas->Get(restSprite_->name + "_pressed")) image->sprite = twin;
  } else {
    node()->localScale = restScale_;
    if (image && restSprite_) image->sprite = restSprite_;
    restSprite_ = nullptr;
  }
}

void UIButton::Update(float) {
  int now = IsInteractable() ? 1 : 0;
  if (now == shownInteractable_) return;
  // Only a change is applied, so a colour or picture set by the screen itself stays.
  if (auto* image = node()->GetComponent<UIImage>()) {
    const Sprite* disabled = nullptr;
    // Sprites named "btn_" swap to "btn_disabled" from their own atlas; others, or an atlas
    // lacking it, fall back to the tint.
    if (image->sprite && image->sprite->name.rfind("btn_", 0) == 0)
      if (const Atlas* atlas = Resources::LoadAtlas(image->sprite->atlas)) disabled = atlas->Get("btn_disabled");
    if (now == 0) {
      if (disabled && image->sprite != disabled) {
        enabledSprite_ = image->sprite;
        image->sprite = disabled;
      } else if (!disabled) {
        image->color = image->color * disabledTint;
      }
    } else if (shownInteractable_ == 0) {
      if (enabledSprite_) {
        image->sprite = enabledSprite_;
        enabledSprite_ = nullptr;
      } else if (!disabled) {
        // Undoes the earlier multiplication, so the tint's red, green and blue must not be zero.
        // 0.8 tinted by 0.5 is 0.4, and 0.4 / 0.5 is 0.8 again.
        image->color = {image->color.r / disabledTint.r, image->color.g / disabledTint.g,
                        image->color.b / disabledTint.b, image->color.a};
      }
    }
  }
  shownInteractable_ = now;
}

void UIToggle::SetIsOn(bool on, bool notify) {
  isOn = on;
  if (graphic) graphic->SetActive(on);
  // The handler runs even if the value did not change; pass notify as false to set it quietly.
  if (notify && onValueChanged) onValueChanged(on);
}

void UIToggle::Start() {
  // Brings the graphic in line with the initial isOn without calling onValueChanged.
  if (graphic) graphic->SetActive(isOn);
}

}  // namespace rt

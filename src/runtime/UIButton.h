#pragma once
#include <functional>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class UIGraphic;
struct Sprite;

// A pressable control; clicks when a touch that began on it ends on it.
class UIButton : public Component {
 public:
  std::function<void()> onClick;
  bool interactable = true;
  float pressedScale = 0.93f;
  Color disabledTint = Color::Rgb(160, 160, 160);
  bool IsInteractable() const;  // own flag and every canvas group above
  void Press();                 // runs onClick when interactable
  // Pressed: a little smaller, and the picture's "<name>_pressed" twin when the atlas has one.
  void SetPressedLook(bool pressed);
  // While the button can't be pressed: the atlas's "btn_disabled" for button pictures, else a grey tint.
  void Update(float deltaSeconds) override;

 private:
  bool pressedLook_ = false;
  Vec3 restScale_{1, 1, 1};
  const Sprite* restSprite_ = nullptr;
  const Sprite* enabledSprite_ = nullptr;
  int shownInteractable_ = -1;
};

// An on/off switch; `graphic` is shown while on.
class UIToggle : public Component {
 public:
  bool isOn = false;
  class Node* graphic = nullptr;
  std::function<void(bool)> onValueChanged;
  void SetIsOn(bool on, bool notify = true);
  void Start() override;
};

}  // namespace rt

#pragma once
#include <string>

#include "runtime/Component.h"
#include "runtime/Resources.h"
#include "runtime/Tween.h"
#include "runtime/UITransform.h"

namespace rt {

class Renderer;

struct UIDrawContext {
  UIFrame frame;
  float alpha = 1;  // product of the canvas groups above
};

// Something drawn on a canvas; raycast targets catch touches.
class UIGraphic : public Component, public Fadeable {
 public:
  Color color;
  bool raycastTarget = true;
  float GetAlpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }
  virtual void Draw(Renderer& /*r*/, const UIDrawContext& /*ctx*/) {}
};

class UIImage : public UIGraphic {
 public:
  enum class Type { Simple, Sliced, FilledHorizontal };
  const Sprite* sprite = nullptr;
  Type type = Type::Simple;
  float fillAmount = 1;
  bool preserveAspect = false;
  void SetSprite(const std::string& atlas, const std::string& name) { sprite = Resources::GetSprite(atlas, name); }
  // Sizes the node's rectangle to the picture's native size.
  void SetNativeSize();
  void Draw(Renderer& r, const UIDrawContext& ctx) override;
};

class UIText : public UIGraphic {
 public:
  enum class Align { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };
  std::string text;
  float fontSize = 36;  // canvas units
  bool bold = false;
  Align align = Align::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = false;
  // Shrinks the text to fit its rectangle.
  bool shrinkToFit = true;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;  // canvas units
  UIText() { raycastTarget = false; }
  void Draw(Renderer& r, const UIDrawContext& ctx) override;
};

}  // namespace rt

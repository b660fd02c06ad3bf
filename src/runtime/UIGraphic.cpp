/*
 * Sizes and draws the image and text graphics of a canvas. An image turns its local rectangle into
 * a screen centre and size, multiplies its alpha by that of the groups above and picks a renderer
 * call by type, while text hands itself to the renderer whole.
 */
#include "runtime/UIGraphic.h"

#include "runtime/Node.h"
#include "runtime/Renderer.h"

namespace rt {

void UIImage::SetNativeSize() {
  if (!sprite) return;
  auto* rt = node()->GetComponent<RectTransform>();
  if (!rt) rt = node()->AddComponent<RectTransform>();
  rt->sizeDelta = sprite->size;
}

void UIImage::Draw(Renderer& r, const UIDrawContext& ctx) {
  Rect lr = ctx.frame.LocalRect();
  Vec2 fs = ctx.frame.toCanvas.ScaleFactors();
  float cs = UILayout::CanvasScale();
  Vec2 size{lr.w * fs.x * cs, lr.h * fs.y * cs};
  Vec2 center = UILayout::CanvasToScreen(ctx.frame.toCanvas.Apply({lr.x + lr.w / 2, lr.y + lr.h / 2}));
  Color c = color;
  c.a *= ctx.alpha;
  if (!sprite) {
    if (c.a > 0) r.FillRect(center, size, c);
    return;
  }
  if (preserveAspect && sprite->size.x > 0 && sprite->size.y > 0) {
    // The smaller ratio wins so the picture fits both ways: a 100x50 sprite in a 300x300 box gets
    // k = 3 and becomes 300x150.
    float k = std::min(size.x / sprite->size.x, size.y / sprite->size.y);
    size = {sprite->size.x * k, sprite->size.y * k};
  }
  switch (type) {
    case Type::Sliced: r.DrawSliced(sprite, center, size, cs * fs.y, c); break;
    case Type::FilledHorizontal: r.DrawFilled(sprite, center, size, fillAmount, c); break;
    case Type::Simple: r.DrawSprite(sprite, center, size, ctx.frame.toCanvas.RotationDegrees(), false, false, c); break;
  }
}

void UIText::Draw(Renderer& r, const UIDrawContext& ctx) { r.DrawTextBox(*this, ctx.frame, ctx.alpha); }

}  // namespace rt

/*
 * Turns boxes given by their top-left pixel into the renderer's centred calls.
 */
#include "runtime/PixelDraw.h"

#include "runtime/Renderer.h"
#include "runtime/UITransform.h"

namespace rt {

void PixelBox(Renderer& r, float x, float y, float w, float h, Color c) {
  r.FillRect({x + w / 2, y + h / 2}, {w, h}, c);
}

void PixelLabel(Renderer& r, const std::string& text, float x, float y, float w, float h, float px, Color c, bool bold,
                UIText::Align align) {
  float s = UILayout::CanvasScale();
  Vec2 cs = UILayout::CanvasSize();
  UIText t;
  t.text = text;
  t.fontSize = px / s;
  t.color = c;
  t.bold = bold;
  t.align = align;
  UIFrame f;
  f.size = {w / s, h / s};
  f.pivot = {0.5f, 0.5f};
  // Canvas y runs upwards: at scale 2 and canvas height 400, a box with y 100 and h 40 is centred
  // at 400 - 120 / 2 = 340.
  f.toCanvas = Affine2::Translate({(x + w / 2) / s, cs.y - (y + h / 2) / s});
  r.DrawTextBox(t, f, 1);
}

}  // namespace rt

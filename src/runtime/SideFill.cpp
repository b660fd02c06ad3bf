#include "runtime/SideFill.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/Renderer.h"
#include "runtime/UITransform.h"

namespace rt {

void DrawSideFill(Renderer& r, const Engine& e) {
  const PixelRect& v = e.view();
  const int W = e.WindowWidth(), H = e.WindowHeight();
  if (v.x <= 0 && v.w >= W) return;
  const SideFill& f = e.sideFill;
  const float scale = UILayout::CanvasScale();
  struct Bar {
    float x0, x1;   // window pixels
    float edge;     // the screen's edge the bar starts from
    float outward;  // -1 to the left, +1 to the right
  };
  const Bar bars[2] = {{0, static_cast<float>(v.x), static_cast<float>(v.x), -1},
                       {static_cast<float>(v.x + v.w), static_cast<float>(W), static_cast<float>(v.x + v.w), 1}};
  for (const Bar& b : bars) {
    if (b.x1 <= b.x0) continue;
    const float w = b.x1 - b.x0;
    r.SetClip(Rect{b.x0, 0, w, static_cast<float>(H)});
    r.FillRect({b.x0 + w / 2, H / 2.0f}, {w, static_cast<float>(H)}, f.color);
    const float tile = f.tileSize * scale;
    if (f.tile && tile >= 2) {
      // Whole tiles from the screen's edge outwards, mirrored on the two sides.
      const int across = static_cast<int>(std::ceil(w / tile));
      const int down = static_cast<int>(std::ceil(H / tile));
      for (int i = 0; i < across; ++i)
        for (int j = 0; j < down; ++j) {
          Vec2 c{b.edge + b.outward * (i + 0.5f) * tile, (j + 0.5f) * tile};
          r.DrawSprite(f.tile, c, {tile, tile}, 0, b.outward < 0, false, f.tileTint);
        }
    }
    // The screen's shadow: one-pixel columns fading away from its edge.
    const int shadow = static_cast<int>(std::min(w, f.shadowWidth * scale));
    for (int k = 0; k < shadow && f.shadow.a > 0; ++k) {
      float t = 1 - (k + 0.5f) / shadow;
      Color c = f.shadow;
      c.a *= t * t;
      float x = b.outward < 0 ? b.edge - k - 1 : b.edge + k;
      r.FillRect({x + 0.5f, H / 2.0f}, {1, static_cast<float>(H)}, c);
    }
  }
  r.SetClip(std::nullopt);
}

}  // namespace rt

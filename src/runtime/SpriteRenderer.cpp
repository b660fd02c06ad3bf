/*
 * Measures a picture, using drawSize only when both sides are positive.
 */
#include "runtime/SpriteRenderer.h"

namespace rt {

Vec2 SpriteRenderer::Size() const {
  if (drawSize.x > 0 && drawSize.y > 0) return drawSize;
  return sprite ? sprite->WorldSize() : Vec2{};
}

}  // namespace rt

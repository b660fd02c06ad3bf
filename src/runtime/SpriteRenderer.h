#pragma once
#include <string>

#include "runtime/Component.h"
#include "runtime/Resources.h"
#include "runtime/Tween.h"

namespace rt {

// A picture on the board, drawn under the camera in sorting order.
class SpriteRenderer : public Component, public Fadeable {
 public:
  const Sprite* sprite = nullptr;
  Color color;
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;
  Vec2 drawSize;  // world units; zero draws the sprite at its native size

  void SetSprite(const std::string& atlas, const std::string& name) { sprite = Resources::GetSprite(atlas, name); }
  float GetAlpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }
  // World-unit size the picture covers before the node's scale.
  Vec2 Size() const;
};

// Marks a part of the world whose pictures rarely change (a board's floor, its grid lines).
// Drawn first, they are kept as one picture that is made again only when one of them changes.
class CachedLayer : public Component {};

}  // namespace rt

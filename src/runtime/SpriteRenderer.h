#pragma once
#include <string>
#include <vector>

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

// Many pictures in one node, each drawn as a SpriteRenderer on a child of that node at the cell's
// place and scale would be (a board's floor, its fence): no node to make, update or destroy for
// each. Cells are drawn in their order, all at the grid's sorting order.
class SpriteGrid : public Component {
 public:
  struct Cell {
    Vec3 position;  // in the node's space
    const Sprite* sprite = nullptr;
    Vec2 size;  // world units before scale; zero draws the sprite at its native size
    Vec3 scale{1, 1, 1};
  };
  std::vector<Cell> cells;
  Color color;
  int sortingOrder = 0;
};

// Marks a part of the world whose pictures rarely change (a board's floor, its grid lines).
// Drawn first, they are kept as one picture that is made again only when one of them changes.
class CachedLayer : public Component {};

}  // namespace rt

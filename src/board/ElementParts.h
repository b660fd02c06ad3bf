#pragma once
#include "runtime/Component.h"

namespace rt {
class SpriteRenderer;
}

// Small components of the element views.

// On every stake.
class Wood : public rt::Component {
 public:
  rt::SpriteRenderer* render = nullptr;
  // The placing pop.
  void ShowPlaceAnim();
  // The hammered picture.
  void SetWoodHitted();
};

// On every hole.
class DropHole : public rt::Component {
 public:
  rt::SpriteRenderer* render = nullptr;
  bool dropped = false;
  // Shows that something fell in; once.
  void SetDroped();
};

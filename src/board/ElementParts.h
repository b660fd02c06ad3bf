#pragma once
#include "runtime/Component.h"

namespace rt {
class SpriteRenderer;
}

// Small components of the element views.

// On every stake.
class Wood : public rt::Component {
 public:
  static constexpr double kShowSeconds = 0.18;

  rt::SpriteRenderer* render = nullptr;
  // The placing animation (the view's "Show" trigger): the picture pops in.
  void ShowPlaceAnim();
  // The hammered picture.
  void SetWoodHitted();
};

// On the hammer view: one swing down onto the stake, then it lifts and fades out.
class Hammer : public rt::Component {
 public:
  rt::SpriteRenderer* render = nullptr;
  void Start() override;
};

// On every hole.
class DropHole : public rt::Component {
 public:
  rt::SpriteRenderer* render = nullptr;
  bool dropped = false;
  // Shows that something fell in; once.
  void SetDroped();
};

// On the sheep's drop view: the current sheep skin sinking into the hole. It shows as soon as it
// is added to a node with a sprite renderer.
class SheepDrop : public rt::Component {
 public:
  rt::SpriteRenderer* renderer = nullptr;
  void Awake() override;
};

// On the wolf's drop view.
class WolfDrop : public rt::Component {
 public:
  rt::SpriteRenderer* renderer = nullptr;
  void Awake() override;
};

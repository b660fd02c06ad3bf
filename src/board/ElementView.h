#pragma once
#include "config/ElementDetailConfig.h"
#include "config/GamePrefix.h"
#include "config/LevelConfig.h"
#include "runtime/Component.h"

namespace rt {
class Node;
class SpriteRenderer;
class UIImage;
}  // namespace rt

// The component on every element's view: its records and its state during a run.
class ElementView : public rt::Component {
 public:
  static constexpr const char* kAtlas = kSquareAtlas;

  rt::SpriteRenderer* sprite = nullptr;  // the picture on the board
  rt::UIImage* image = nullptr;          // the picture in level previews
  BrickConfig brickConfig;
  ElementDetailConfig* detailConfig = nullptr;
  bool stopMoving = false;
  bool dropped = false;
  BrickPos brickPos;

  // Stores the records, copies the start cell and mirrors the picture when the kind or the brick
  // asks for it. A board sprite that its template left empty shows the kind's image; a preview
  // image shows the kind's levelImage.
  void Init(const BrickConfig& config, ElementDetailConfig* detail);
  rt::Node* GetSpriteObject() const;
  void SetNativeSize();
  WormType type() const { return detailConfig ? detailConfig->type : WormType::None; }
};

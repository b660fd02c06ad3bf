/*
 * Ties a view to its brick and its kind's record and sets the picture from them. The board sprite
 * and the preview image may each be absent, and the sprite wins where one node is asked for.
 */
#include "board/ElementView.h"

#include "runtime/Node.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/UIGraphic.h"

void ElementView::Init(const BrickConfig& config, ElementDetailConfig* detail) {
  brickConfig = config;
  detailConfig = detail;
  brickPos = {config.x, config.y};
  if (rt::Node* picture = GetSpriteObject()) {
    if ((detail && detail->flip) || config.f > 0) {
      // Either flag mirrors, and both together still mirror once. The offset turns too: a picture
      // at x 0.2 moves to -0.2.
      picture->localPosition.x = -picture->localPosition.x;
      picture->localScale = {-1, 1, 1};
    } else {
      picture->localScale = {1, 1, 1};
    }
  }
  if (sprite && !sprite->sprite && detail && !detail->image.empty()) sprite->SetSprite(kAtlas, detail->image);
  if (image && detail) image->SetSprite(kAtlas, detail->levelImage);
}

rt::Node* ElementView::GetSpriteObject() const {
  if (sprite) return sprite->node();
  if (image) return image->node();
  return nullptr;
}

void ElementView::SetNativeSize() {
  if (image) image->SetNativeSize();
}

#include "board/ElementParts.h"

#include "board/ElementView.h"
#include "runtime/Node.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"

void Wood::ShowPlaceAnim() {
  if (!render) return;
  rt::Node* picture = render->node();
  rt::Vec3 rest = picture->localScale;
  picture->localScale = {rest.x * 0.4f, rest.y * 0.4f, rest.z};
  rt::DoScale(picture, rest, 0.18)->SetEase(rt::Ease::OutBack);
}

void Wood::SetWoodHitted() {
  if (render) render->SetSprite(ElementView::kAtlas, "element_wood2");
}

void DropHole::SetDroped() {
  if (dropped) return;
  dropped = true;
  if (render) render->SetSprite(ElementView::kAtlas, "element_hole2");
}

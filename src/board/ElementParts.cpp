/*
 * Gives stakes, holes, the hammer and the drop views their short visual reactions, by swapping a
 * picture or by starting tweens that play on after the call returns. Wood and DropHole do nothing
 * visible without a wired renderer, while the drop components look up their own in Awake and pass
 * it to Sink with the current skin's picture.
 */
#include "board/ElementParts.h"

#include "runtime/Engine.h"

#include <string>

#include "config/ConfigTypes.h"
#include "player/PlayerMan.h"
#include "runtime/Node.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/Tween.h"
#include "services/Utils.h"

namespace {
// The drop picture shrinks a little as it goes down the hole.
void Sink(rt::SpriteRenderer* renderer, const std::string& picture) {
  if (!renderer) return;
  renderer->sprite = Utils::GetSpriteFrame("SquareUI", picture);
  rt::DoScale(renderer->node(), 0.7f, 0.9)->SetEase(rt::Ease::InQuad);
}
}  // namespace

void Wood::ShowPlaceAnim() {
  if (!render) return;
  rt::Node* picture = render->node();
  const rt::Vec3 rest = picture->localScale;
  // The resting scale is read before the shrink, so the tween ends at the size the picture had:
  // from 1 it starts at 0.4, and OutBack overshoots 1 before settling.
  picture->localScale = {rest.x * 0.4f, rest.y * 0.4f, rest.z};
  rt::DoScale(picture, rest, kShowSeconds)->SetEase(rt::Ease::OutBack);
}

void Wood::SetWoodHitted() {
  if (render) render->sprite = Utils::GetSpriteFrame("SquareUI", "element_wood2");
}

void Hammer::Start() {
  // The swing is only for the eye: a run that draws nothing skips it.
  if (!rt::Engine::Get().renderer()) return;
  rt::Node* n = render ? render->node() : node();
  n->localRotation = 40;
  // With a renderer the steps add up to 0.12 + 0.25 + 0.3 + 0.25 = 0.92 seconds.
  auto swing = rt::MakeSequence(n);
  swing->Append(rt::DoRotate(n, -12, 0.12));
  swing->Append(rt::DoRotate(n, 18, 0.25));
  swing->AppendInterval(0.3);
  if (render) swing->Append(rt::DoFade(render, n, 0, 0.25));
  // Joined, not appended, so that the turn runs together with the fade.
  swing->Join(rt::DoRotate(n, 30, 0.25));
}

void DropHole::SetDroped() {
  if (dropped) return;
  dropped = true;
  if (render) render->sprite = Utils::GetSpriteFrame("SquareUI", "element_hole2");
}

void SheepDrop::Awake() {
  renderer = node()->GetComponent<rt::SpriteRenderer>();
  Sink(renderer, "element_sheepdrop_" + std::to_string(PlayerMan::Instance()->GetCurrentSkinId(ItemType::SKIN)));
}

void WolfDrop::Awake() {
  renderer = node()->GetComponent<rt::SpriteRenderer>();
  Sink(renderer, "element_wolfdrop_" + std::to_string(PlayerMan::Instance()->GetCurrentSkinId(ItemType::EGG_SKIN)));
}

/*
 * Plays frame animations by swapping the sprite of an image at a fixed interval. A subclass lists
 * frame names per animation type in BuildAnimDict, EnsureBuilt turns them into sprites once, Play
 * selects a list and Update steps through it. Names and sprites are kept in parallel lists, so one
 * index serves both.
 */
#include "board/ElementAnims.h"

#include "config/ConfigTypes.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/SpriteRenderer.h"
#include "services/Utils.h"

namespace {
constexpr int kNormal = 1;

std::vector<std::string> Frames(const std::string& prefix, std::initializer_list<int> numbers) {
  std::vector<std::string> frames;
  frames.reserve(numbers.size());
  for (int k : numbers) frames.push_back(prefix + std::to_string(k));
  return frames;
}
}  // namespace

void FrameAnimator::Prime() {
  EnsureBuilt();
  // A view that was told to play before it started keeps that animation.
  if (!played_) Play(kNormal, true);
}

void FrameAnimator::EnsureBuilt() {
  if (built_) return;
  // Names are built on first use and never again, so a skin chosen afterwards does not change this
  // animator.
  built_ = true;
  BuildAnimDict();
  for (const auto& [type, names] : wormAnimDict) {
    auto& sprites = sprites_[type];
    for (const std::string& name : names) sprites.push_back(Utils::GetSpriteFrame("SquareUI", name));
  }
}

void FrameAnimator::Play(int type, bool loop) {
  EnsureBuilt();
  played_ = true;
  animing = true;
  animIndex = 0;
  // An unknown type yields empty lists; Show then does nothing and the last picture stays.
  currentAnimList = wormAnimDict[type];
  currentSprites_ = sprites_[type];
  lastAnimTime = 0;
  // The running clock is not reset, so once it has passed animInterval the next Update shows frame
  // 0 without waiting.
  lastAnimMicros_ = 0;
  looping = loop;
  if (ShowsFirstFrameAtOnce()) Show(0);
}

void FrameAnimator::Update(float deltaSeconds) {
  elapsedMicros_ += rt::SecondsToMicros(deltaSeconds);
  elpasedTime = static_cast<float>(elapsedMicros_ / 1e6);
  // At most one frame advances per call and the excess is not carried over: with an interval of
  // 0.1 s and steps of 40 ms, frames change every 120 ms.
  if (!animing || elapsedMicros_ - lastAnimMicros_ < rt::SecondsToMicros(animInterval)) return;
  lastAnimMicros_ = elapsedMicros_;
  lastAnimTime = elpasedTime;
  Show(animIndex);
  if (++animIndex >= static_cast<int32_t>(currentAnimList.size())) {
    animIndex = 0;
    // A finished animation that does not loop leaves its last frame on show.
    if (!looping) animing = false;
  }
}

void FrameAnimator::Show(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(currentAnimList.size())) return;
  // The name is recorded even without an image, so ShownFrame also works then.
  shown_ = currentAnimList[static_cast<size_t>(index)];
  if (image) image->sprite = currentSprites_[static_cast<size_t>(index)];
}

std::string FrameAnimator::ShownFrame() const { return shown_; }

void SheepAnim::BuildAnimDict() {
  const std::string s = std::to_string(PlayerMan::Instance()->GetCurrentSkinId(ItemType::SKIN));
  // Listing each frame twice holds it for two intervals.
  wormAnimDict[static_cast<int>(SheepAnimType::Normal)] = Frames("element_sheep" + s + "_", {1, 1, 2, 2, 3, 3});
  wormAnimDict[static_cast<int>(SheepAnimType::Die)] = Frames("element_sheepfall" + s + "_", {1, 2, 3, 4});
}

void WolfAnim::BuildAnimDict() {
  const std::string w = std::to_string(PlayerMan::Instance()->GetCurrentSkinId(ItemType::EGG_SKIN));
  wormAnimDict[static_cast<int>(WolfAnimType::Normal)] =
      Frames("element_wolf" + w + "_", {1, 2, 3, 4, 5, 1, 1, 1, 1, 1, 2, 3, 4, 5});
}

void FightAnim::BuildAnimDict() {
  wormAnimDict[static_cast<int>(FightAnimType::Normal)] = Frames("fight_", {1, 2, 3, 4, 5});
}

#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/Component.h"

namespace rt {
class SpriteRenderer;
struct Sprite;
}  // namespace rt

enum class SheepAnimType : int { Normal = 1, Die = 2 };
enum class WolfAnimType : int { Normal = 1 };
enum class FightAnimType : int { Normal = 1 };

// Frame animation of a board view: a list of "SquareUI" pictures per animation type, one picture
// per animInterval. The lists are built when the view starts (skins are read then), and the
// view then loops its Normal animation.
class FrameAnimator : public rt::Component {
 public:
  rt::SpriteRenderer* image = nullptr;
  std::map<int, std::vector<std::string>> wormAnimDict;
  bool animing = false;
  int32_t animIndex = 0;
  std::vector<std::string> currentAnimList;
  float animInterval = 0.15f;
  float lastAnimTime = 0;
  float elpasedTime = 0;
  bool looping = false;

  // Builds the frame lists and plays Normal unless something plays already; the view templates
  // call it as they make the view, so its first picture is right from the first frame.
  void Prime();
  void Start() override { Prime(); }
  void Update(float deltaSeconds) override;
  // Stops changing frames; the frame on show stays.
  void StopAnim() { animing = false; }
  // The picture on show, empty when none.
  std::string ShownFrame() const;

 protected:
  void Play(int type, bool loop);
  // Fills wormAnimDict.
  virtual void BuildAnimDict() = 0;
  // Sheep and wolves show the first frame at once; the fight waits for its first tick.
  virtual bool ShowsFirstFrameAtOnce() const { return true; }

 private:
  void EnsureBuilt();
  void Show(int32_t index);

  // Times kept in game-clock microseconds so that equal intervals compare exactly.
  int64_t elapsedMicros_ = 0;
  int64_t lastAnimMicros_ = 0;
  bool built_ = false;
  bool played_ = false;
  std::map<int, std::vector<const rt::Sprite*>> sprites_;
  std::vector<const rt::Sprite*> currentSprites_;
  std::string shown_;
};

class SheepAnim : public FrameAnimator {
 public:
  void PlayAnim(SheepAnimType type, bool loop) { Play(static_cast<int>(type), loop); }

 protected:
  void BuildAnimDict() override;
};

class WolfAnim : public FrameAnimator {
 public:
  void PlayAnim(WolfAnimType type, bool loop) { Play(static_cast<int>(type), loop); }

 protected:
  void BuildAnimDict() override;
};

class FightAnim : public FrameAnimator {
 public:
  FightAnim() { animInterval = 0.1f; }
  void PlayAnim(FightAnimType type, bool loop) { Play(static_cast<int>(type), loop); }

 protected:
  void BuildAnimDict() override;
  bool ShowsFirstFrameAtOnce() const override { return false; }
};

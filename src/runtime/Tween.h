#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/Math.h"
#include "runtime/Node.h"
#include "runtime/Scheduler.h"

namespace rt {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutSine, OutBack, InBack, OutBounce };
constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

// Anything whose opacity a fade can drive.
class Fadeable {
 public:
  virtual ~Fadeable() = default;
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float a) = 0;
};

class Tween;
class TweenSequence;
using TweenPtr = std::shared_ptr<Tween>;
std::shared_ptr<TweenSequence> MakeSequence(Node* owner);

// A value animated on the game clock. At its end instant it stands at its end value before
// anything else scheduled for that instant runs.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween& SetEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& SetDelay(double seconds);
  // loops: total plays; -1 repeats until killed.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
    loops_ = loops;
    loopType_ = type;
    return *this;
  }
  Tween& OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  Tween& SetOwner(Node* owner) {
    if (owner) owner_ = owner->Ref();
    hasOwner_ = owner != nullptr;
    return *this;
  }
  // Stops the tween; with complete, it first jumps to its end value and runs its completion.
  void Kill(bool complete = false);
  bool IsActive() const { return active_; }
  double Duration() const { return duration_ / 1e6; }
  // Total length with all loops (infinite loops count once).
  int64_t TotalMicros() const { return delay_ + duration_ * (loops_ < 0 ? 1 : std::max(loops_, 1)); }

  // Internals used by sequences and the manager.
  void Play();
  virtual void Apply(float /*easedT*/) {}
  virtual void Capture() {}
  void Tick(int64_t now);
  bool OwnerAlive() const { return !hasOwner_ || owner_.Get(); }

 protected:
  Tween(int64_t durationMicros) : duration_(durationMicros) {}
  virtual void OnPlayStart(int64_t start);
  virtual void OnCancel() {}
  void Finish();
  void ScheduleEnd(int64_t at);
  void OnCycleEnd();
  void Unplay();
  float CycleT(int64_t now) const;
  int64_t duration_;
  int64_t delay_ = 0;
  int64_t cycleStart_ = 0;
  int cyclesDone_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = kDefaultEase;
  std::function<void()> onComplete_;
  NodeRef owner_;
  bool hasOwner_ = false;
  bool active_ = false;
  bool running_ = false;  // past its delay
  bool playing_ = false;
  std::vector<TimerId> timers_;
  friend class TweenSequence;
  friend class TweenManager;
  friend std::shared_ptr<TweenSequence> MakeSequence(Node* owner);
  bool inSequence_ = false;
  bool listed_ = false;  // held by the manager
};

// A tween that drives a float channel set through a setter.
class ValueTween : public Tween {
 public:
  ValueTween(std::function<std::vector<float>()> getter, std::function<void(const std::vector<float>&)> setter,
             std::vector<float> to, int64_t durationMicros);
  void Apply(float t) override;
  void Capture() override;

 private:
  std::function<std::vector<float>()> getter_;
  std::function<void(const std::vector<float>&)> setter_;
  std::vector<float> from_, to_, now_;
};

// Tweens and callbacks placed on one timeline.
class TweenSequence : public Tween {
 public:
  TweenSequence() : Tween(0) {}
  TweenSequence& Append(TweenPtr t);
  TweenSequence& Join(TweenPtr t);  // starts with the previously appended item
  TweenSequence& AppendInterval(double seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);

 protected:
  void OnPlayStart(int64_t start) override;
  void OnCancel() override;

 private:
  struct Item {
    int64_t at;
    TweenPtr tween;
    std::function<void()> callback;
  };
  std::vector<Item> items_;
  int64_t lastStart_ = 0;
  friend std::shared_ptr<TweenSequence> MakeSequence(Node* owner);
};

// Keeps running tweens and moves them every frame. Removal only unlists; the list is compacted
// on the next update.
class TweenManager {
 public:
  void Add(const TweenPtr& t);
  void Remove(Tween* t);
  void Update(int64_t now);
  void KillAll();
  void KillOwnedBy(Node* owner, bool complete = false);

 private:
  std::vector<TweenPtr> active_;
};

// Builders; each tween starts playing at once (or after SetDelay) unless placed in a sequence.
TweenPtr DoMove(Node* node, Vec3 worldTarget, double seconds);
TweenPtr DoLocalMove(Node* node, Vec3 localTarget, double seconds);
TweenPtr DoScale(Node* node, Vec3 target, double seconds);
TweenPtr DoScale(Node* node, float target, double seconds);
TweenPtr DoRotate(Node* node, float degrees, double seconds);
TweenPtr DoFade(Fadeable* target, Node* owner, float alpha, double seconds);
TweenPtr DoValue(float from, float to, double seconds, std::function<void(float)> setter, Node* owner);
// An empty sequence; it starts playing in the same instant (items may be added until then).
std::shared_ptr<TweenSequence> MakeSequence(Node* owner = nullptr);
// Kills every tween driving this node; with complete, each first jumps to its end.
void KillTweens(Node* node, bool complete = false);

}  // namespace rt

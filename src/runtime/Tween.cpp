/*
 * Animates values on the engine clock along two paths: scheduler timers mark a tween's start and
 * the end of each cycle, while TweenManager::Update ticks it on the frames between. Play lists the
 * tween and leads to OnPlayStart, which captures the start values; OnCycleEnd applies the exact
 * end value, then begins another cycle or calls Finish. A TweenSequence plays its children and
 * callbacks from timers set at offsets on its own timeline. Timer callbacks and the manager's list
 * hold shared pointers, so a playing tween outlives the caller's reference.
 */
#include "runtime/Tween.h"

#include <algorithm>
#include <cmath>

#include "runtime/Engine.h"

namespace rt {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The halves meet at t = 0.5, where the second gives -1 + (4 - 1) * 0.5 = 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutSine: return -(std::cos(3.14159265f * t) - 1) / 2;
    // Overshoots the target before settling: at t = 0.5 the result is about 1.09. Setters must
    // therefore accept values beyond the end value, and below the start value for InBack.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    // Four parabolas, each shifted to its own centre and lifted so that neighbours join. At t = 1
    // the last one gives 7.5625 * 0.0454545^2 + 0.984375 = 1.
    case Ease::OutBounce: {
      const float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
  }
  return t;
}

Tween& Tween::SetDelay(double seconds) {
  int64_t d = SecondsToMicros(seconds);
  if (playing_ && !running_ && !inSequence_) {
    // Still waiting at its start: move the start.
    Unplay();
    // Unplay has cancelled the timer for the old start, and Play counts the new delay from the
    // present moment, not from the first Play.
    delay_ = d;
    Play();
  } else {
    delay_ = d;
  }
  return *this;
}

void Tween::Play() {
  Engine& e = Engine::Get();
  active_ = true;
  playing_ = true;
  running_ = false;
  // Resetting the count lets a looping sequence play the same child again on each pass.
  cyclesDone_ = 0;
  e.tweens().Add(shared_from_this());
  int64_t start = e.NowMicros() + delay_;
  if (delay_ > 0) {
    auto self = shared_from_this();
    timers_.push_back(e.scheduler().At(start, Phase::TweenEnd, [self, start] { self->OnPlayStart(start); }));
  } else {
    OnPlayStart(start);
  }
}

// Stops silently: no end value is applied, and neither OnCancel nor the completion handler runs.
void Tween::Unplay() {
  for (TimerId id : timers_) Engine::Get().scheduler().Cancel(id);
  timers_.clear();
  Engine::Get().tweens().Remove(this);
  playing_ = running_ = active_ = false;
}

void Tween::OnPlayStart(int64_t start) {
  running_ = true;
  cycleStart_ = start;
  // Captured after the delay, so the animation begins from the value found at that moment rather
  // than the one at creation.
  Capture();
  ScheduleEnd(start + duration_);
}

void Tween::ScheduleEnd(int64_t at) {
  auto self = shared_from_this();
  timers_.push_back(Engine::Get().scheduler().At(at, Phase::TweenEnd, [self] { self->OnCycleEnd(); }));
}

float Tween::CycleT(int64_t now) const {
  // A zero duration counts as finished, which also avoids dividing by zero.
  float t = duration_ <= 0 ? 1.0f : static_cast<float>(now - cycleStart_) / static_cast<float>(duration_);
  t = std::clamp(t, 0.0f, 1.0f);
  // Odd cycles run backwards. A quarter of the way into the second cycle t becomes 0.75, and since
  // this happens before easing, the curve is retraced exactly.
  if (loopType_ == LoopType::Yoyo && (cyclesDone_ % 2) == 1) t = 1 - t;
  return t;
}

void Tween::Tick(int64_t now) {
  if (!running_ || !OwnerAlive()) return;
  Apply(Evaluate(ease_, CycleT(now)));
}

void Tween::OnCycleEnd() {
  if (!active_) return;
  if (!OwnerAlive()) {
    Unplay();
    return;
  }
  // A yoyo of two loops has cyclesDone_ at 1 when its second cycle ends, so it comes to rest on
  // its start value.
  bool reversed = loopType_ == LoopType::Yoyo && (cyclesDone_ % 2) == 1;
  Apply(Evaluate(ease_, reversed ? 0.0f : 1.0f));
  ++cyclesDone_;
  // With loops_ at 3 the count reaches 1 and 2 and continues, then 3 and finishes. Zero plays
  // once, as in TotalMicros.
  if (loops_ < 0 || cyclesDone_ < loops_) {
    int64_t now = Engine::Get().NowMicros();
    // Start values are not captured again, so every cycle covers the same range.
    cycleStart_ = now;
    ScheduleEnd(now + duration_);
    return;
  }
  Finish();
}

void Tween::Finish() {
  // The flags are cleared before the handler runs, so it sees an inactive tween: a Kill from
  // inside it returns at once, and a Play starts afresh.
  active_ = running_ = playing_ = false;
  timers_.clear();
  // Holds the tween alive through its handler, which may drop the last other reference.
  auto keep = shared_from_this();
  Engine::Get().tweens().Remove(this);
  if (onComplete_) onComplete_();
}

void Tween::Kill(bool complete) {
  if (!active_) return;
  for (TimerId id : timers_) Engine::Get().scheduler().Cancel(id);
  timers_.clear();
  // Lets a sequence stop its children before its own state is cleared.
  OnCancel();
  if (complete) {
    Apply(Evaluate(ease_, 1.0f));
    Finish();
  } else {
    active_ = running_ = playing_ = false;
    Engine::Get().tweens().Remove(this);
  }
}

ValueTween::ValueTween(std::function<std::vector<float>()> getter,
                       std::function<void(const std::vector<float>&)> setter, std::vector<float> to,
                       int64_t durationMicros)
    : Tween(durationMicros), getter_(std::move(getter)), setter_(std::move(setter)), to_(std::move(to)) {}

void ValueTween::Capture() {
  // The getter may hold a plain node pointer, so it is not called once the owner is gone.
  if (OwnerAlive()) from_ = getter_();
}

void ValueTween::Apply(float t) {
  // Before the first Capture from_ is empty, and the size test keeps the loop from reading past
  // it.
  if (!OwnerAlive() || from_.size() != to_.size()) return;
  now_.resize(to_.size());
  for (size_t i = 0; i < now_.size(); ++i) now_[i] = Lerp(from_[i], to_[i], t);
  setter_(now_);
}

// Sequences --------------------------------------------------------------------------------------

TweenSequence& TweenSequence::Append(TweenPtr t) {
  // Builders start a tween at once; this stops it so that the sequence's timer decides when it
  // plays.
  t->Unplay();
  t->inSequence_ = true;
  // Remembered for Join. Appending 1 s and 0.5 s, then joining 2 s, places the items at 0, 1 and 1
  // s and makes the sequence 3 s long.
  lastStart_ = duration_;
  items_.push_back({duration_, t, nullptr});
  // The length is read here once, so delay and loops must be set on a tween before it is appended;
  // later changes do not move the items after it.
  duration_ += t->TotalMicros();
  return *this;
}

TweenSequence& TweenSequence::Join(TweenPtr t) {
  t->Unplay();
  t->inSequence_ = true;
  items_.push_back({lastStart_, t, nullptr});
  duration_ = std::max(duration_, lastStart_ + t->TotalMicros());
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(double seconds) {
  // Leaves lastStart_ alone, so a Join after an interval still starts with the last appended
  // tween.
  duration_ += SecondsToMicros(seconds);
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  items_.push_back({duration_, nullptr, std::move(fn)});
  return *this;
}

// Schedules one whole pass up front: a timer for each item and one for the end.
void TweenSequence::OnPlayStart(int64_t start) {
  running_ = true;
  cycleStart_ = start;
  Engine& e = Engine::Get();
  auto self = std::static_pointer_cast<TweenSequence>(shared_from_this());
  for (size_t i = 0; i < items_.size(); ++i) {
    timers_.push_back(e.scheduler().At(start + items_[i].at, Phase::SequenceEnd, [self, i] {
      if (!self->active_ || !self->OwnerAlive()) return;
      // Looked up by index because a reference would dangle if items_ grew after scheduling.
      auto& item = self->items_[i];
      if (item.tween) item.tween->Play();
      if (item.callback) item.callback();
    }));
  }
  timers_.push_back(e.scheduler().At(start + duration_, Phase::SequenceEnd, [self] {
    if (!self->active_) return;
    if (!self->OwnerAlive()) {
      // Unplay touches only the sequence itself, so children already playing must be stopped
      // separately.
      self->OnCancel();
      self->Unplay();
      return;
    }
    ++self->cyclesDone_;
    if (self->loops_ < 0 || self->cyclesDone_ < self->loops_) {
      // The ids of the finished pass are dropped before OnPlayStart adds those of the next.
      self->timers_.clear();
      self->OnPlayStart(Engine::Get().NowMicros());
      return;
    }
    self->Finish();
  }));
}

void TweenSequence::OnCancel() {
  // Children stop where they stand, without their completion handlers. Kill returns at once for
  // those already finished or not yet started.
  for (auto& item : items_)
    if (item.tween) item.tween->Kill(false);
}

// Manager -----------------------------------------------------------------------------------------

void TweenManager::Add(const TweenPtr& t) {
  if (t->listed_) return;
  t->listed_ = true;
  active_.push_back(t);
}

// Changing only the flag keeps Update's indices valid when a tween ends while the list is being
// walked.
void TweenManager::Remove(Tween* t) { t->listed_ = false; }

void TweenManager::Update(int64_t now) {
  std::erase_if(active_, [](const TweenPtr& t) { return !t->listed_; });
  const size_t count = active_.size();  // tweens added while ticking wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    // A copy, because a setter run by Tick may start a tween and make active_ reallocate.
    TweenPtr t = active_[i];
    // An earlier tween in this same pass may have stopped this one.
    if (!t->listed_) continue;
    if (!t->OwnerAlive()) {
      t->Kill(false);
      continue;
    }
    t->Tick(now);
  }
}

void TweenManager::KillAll() {
  auto snapshot = active_;
  for (auto& t : snapshot)
    if (t->listed_) t->Kill(false);
  active_.clear();
}

void TweenManager::KillOwnedBy(Node* owner, bool complete) {
  // Completion handlers may start new tweens. Walking a copy keeps the loop valid and leaves those
  // new tweens out of this kill.
  auto snapshot = active_;
  for (auto& t : snapshot)
    if (t->listed_ && t->hasOwner_ && t->owner_.Get() == owner) t->Kill(complete);
}

// Builders ----------------------------------------------------------------------------------------

namespace {
TweenPtr Start(const std::shared_ptr<Tween>& t, Node* owner) {
  // The owner goes in first, since Play can reach Capture immediately and Capture asks whether the
  // owner is alive.
  t->SetOwner(owner);
  t->Play();
  return t;
}
std::vector<float> V3(Vec3 v) { return {v.x, v.y, v.z}; }
}  // namespace

TweenPtr DoMove(Node* node, Vec3 worldTarget, double seconds) {
  // The lambdas keep a plain pointer; node is also the owner, which Capture and Apply check before
  // calling them.
  auto t = std::make_shared<ValueTween>([node] { return V3(node->WorldPosition()); },
                                        [node](const std::vector<float>& v) {
                                          node->SetWorldPosition({v[0], v[1], v[2]});
                                        },
                                        V3(worldTarget), SecondsToMicros(seconds));
  return Start(t, node);
}

TweenPtr DoLocalMove(Node* node, Vec3 localTarget, double seconds) {
  auto t = std::make_shared<ValueTween>([node] { return V3(node->localPosition); },
                                        [node](const std::vector<float>& v) {
                                          node->localPosition = {v[0], v[1], v[2]};
                                        },
                                        V3(localTarget), SecondsToMicros(seconds));
  return Start(t, node);
}

TweenPtr DoScale(Node* node, Vec3 target, double seconds) {
  auto t = std::make_shared<ValueTween>([node] { return V3(node->localScale); },
                                        [node](const std::vector<float>& v) {
                                          node->localScale = {v[0], v[1], v[2]};
                                        },
                                        V3(target), SecondsToMicros(seconds));
  return Start(t, node);
}

TweenPtr DoScale(Node* node, float target, double seconds) {
  return DoScale(node, Vec3{target, target, target}, seconds);
}

TweenPtr DoRotate(Node* node, float degrees, double seconds) {
  auto t = std::make_shared<ValueTween>([node] { return std::vector<float>{node->localRotation}; },
                                        [node](const std::vector<float>& v) { node->localRotation = v[0]; },
                                        std::vector<float>{degrees}, SecondsToMicros(seconds));
  return Start(t, node);
}

// Only owner is watched, not target, so target must live at least as long as owner. With a null
// owner nothing stops the fade if target is destroyed.
TweenPtr DoFade(Fadeable* target, Node* owner, float alpha, double seconds) {
  auto t = std::make_shared<ValueTween>([target] { return std::vector<float>{target->GetAlpha()}; },
                                        [target](const std::vector<float>& v) { target->SetAlpha(v[0]); },
                                        std::vector<float>{alpha}, SecondsToMicros(seconds));
  return Start(t, owner);
}

TweenPtr DoValue(float from, float to, double seconds, std::function<void(float)> setter, Node* owner) {
  auto t = std::make_shared<ValueTween>([from] { return std::vector<float>{from}; },
                                        [setter](const std::vector<float>& v) { setter(v[0]); }, std::vector<float>{to},
                                        SecondsToMicros(seconds));
  return Start(t, owner);
}

std::shared_ptr<TweenSequence> MakeSequence(Node* owner) {
  auto s = std::make_shared<TweenSequence>();
  s->SetOwner(owner);
  // Start at the end of the current instant's work, so items can still be appended.
  Engine& e = Engine::Get();
  // Set by hand because Play is not called here; without active_ a Kill before the start would be
  // ignored.
  s->active_ = true;
  s->playing_ = true;
  e.tweens().Add(s);
  // If this sequence is appended to another before the timer fires, Unplay cancels it and the
  // outer sequence does the starting.
  s->timers_.push_back(e.scheduler().At(e.NowMicros(), Phase::SequenceEnd, [s] {
    if (!s->active_) return;
    s->timers_.clear();
    int64_t start = Engine::Get().NowMicros() + s->delay_;
    if (s->delay_ <= 0) {
      s->OnPlayStart(start);
      return;
    }
    s->timers_.push_back(Engine::Get().scheduler().At(start, Phase::SequenceEnd, [s, start] {
      s->timers_.clear();
      s->OnPlayStart(start);
    }));
  }));
  return s;
}

void KillTweens(Node* node, bool complete) {
  // A null node would otherwise match tweens whose owner is gone, since their reference also reads
  // as null.
  if (!node) return;
  Engine::Get().tweens().KillOwnedBy(node, complete);
}

}  // namespace rt

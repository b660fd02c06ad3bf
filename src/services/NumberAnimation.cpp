/*
 * Animates a number in a text label by linear interpolation over game time. PlayNumAnim stores the
 * range and resets the clock; Update then adds up frame times and writes the value through Show
 * until the duration is reached. Elapsed time is kept in whole microseconds, so float rounding
 * does not build up over many frames.
 */
#include "services/NumberAnimation.h"

#include <charconv>
#include <cmath>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/UIGraphic.h"

void NumberAnimation::Awake() { label = node()->GetComponent<rt::UIText>(); }

void NumberAnimation::Init(const std::string& newPrefix, const std::string& newSuffix) {
  label = node()->GetComponent<rt::UIText>();
  prefix = newPrefix;
  suffix = newSuffix;
}

// Restarting during a count replaces the old endAction without running it.
void NumberAnimation::PlayNumAnim(int start, int end, std::function<void()> endAction) {
  startNum = start;
  endNum = end;
  step = time > 0 ? static_cast<float>(end - start) / time : 0;
  elapsedTime = 0;
  elapsedMicros_ = 0;
  endCallback = std::move(endAction);
  animing = true;
}

void NumberAnimation::Show(int64_t value) {
  if (label) label->text = prefix + std::to_string(value) + suffix;
}

void NumberAnimation::Update(float deltaSeconds) {
  if (!animing) return;
  elapsedMicros_ += std::llround(static_cast<double>(deltaSeconds) * 1e6);
  elapsedTime = static_cast<float>(elapsedMicros_ / 1e6);
  const int64_t duration = rt::SecondsToMicros(time);
  if (elapsedMicros_ >= duration) {
    Show(endNum);
    // Cleared before the callback runs, so that a PlayNumAnim inside it can set it again.
    animing = false;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, elapsedTime);
    rt::LogInfo("elapsedTime:" + std::string(buf, res.ptr));
    if (endCallback) {
      // The callback may start the next count.
      auto done = std::move(endCallback);
      endCallback = nullptr;
      done();
    }
    return;
  }
  // Here elapsed is below duration, so the divisor is not zero. From 0 to 100 in 0.8 s, 0.2 s
  // gives 0.25 and shows 25.
  double progress = static_cast<double>(elapsedMicros_) / static_cast<double>(duration);
  Show(static_cast<int64_t>(std::floor(startNum + progress * (static_cast<double>(endNum) - startNum))));
}
